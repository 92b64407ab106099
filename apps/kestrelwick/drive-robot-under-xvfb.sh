#!/usr/bin/env bash
# Drives the real field program on a virtual X display with a robotic total
# station on a pseudo-terminal: geocom-robot-on-pty.py answers as a GeoCOM
# robot whose turns and measurements never answer, the program's profile
# (TPS Robot, GeoCOM) talks to it on COM8, which the settings file's [PORTS]
# section names as the pseudo-terminal. The project "Site" is opened, the
# instrument connected (the level dialog is closed), and a screenshot is
# kept of each step of the two waits a crew meets:
#   - Set Angle's Move Absolute to 90°: the turn's wait window two seconds
#     in over Set Angle, Set Angle's own Cancel tapped and Escape pressed
#     during the wait, the message that the wait was cancelled, and Set
#     Angle still open after its OK; then the same turn left to run out its
#     30 s with a tap where the message will stand, the message, Set Angle
#     after it;
#   - a shot in the Temporary mode whose distance never comes: its wait
#     window two seconds in, the mode button tapped during the wait, then
#     the wait's Cancel, the failure message, and the map with no window
#     left over and no mode menu.
#
#   apps/kestrelwick/drive-robot-under-xvfb.sh [program] [screenshot folder]
#
# The program defaults to build/apps/kestrelwick/kestrelwick; the
# screenshots (NN-step.png) go to /tmp/kestrelwick-robot unless a folder is
# given. Needs Xvfb, xdotool, ImageMagick's import and python3. The robot's
# requests and answers are kept in the screenshot folder as robot.log.
set -euo pipefail

here="$(cd "$(dirname "$0")/../.." && pwd)"
program="${1:-}"
shots="${2:-/tmp/kestrelwick-robot}"
drive=robot
tools=python3
# shellcheck source=apps/kestrelwick/xvfb-session.sh
source "$here/apps/kestrelwick/xvfb-session.sh"

rm -f "$shots/robot.log"
start_device "$here/apps/kestrelwick/geocom-robot-on-pty.py" --hold-turn --hold-distance --log "$shots/robot.log"

# The recent project is offered first; no tip of the day. The total
# station profile talks GeoCOM on COM8, the pseudo-terminal.
{
  printf '[SETTINGS]\r\nDataPath=%s/data/\r\nRecentProject=Site\r\nStartTips=-1\r\n' "$work"
  printf '[PORTS]\r\nCOM8=%s\r\n' "$device"
  printf '[INSTRUMENT]\r\nType=2\r\nTotalStationProfile=1\r\n'
  printf '[TOTALSTATION01]\r\nProfile=Robot on a pty\r\nMake&Model=65537\r\nPort=8\r\nBaud=19200\r\n'
  printf 'Parity=0\r\nDataBits=8\r\nStopBits=1\r\nEDMTimeOut=-1\r\nEDMDistMin=0\r\nEDMDistMax=10000\r\n'
  printf 'EDMDistStdDev=0.01\r\nToleranceHorzAngle=30\r\nToleranceVertAngle=30\r\nToleranceDistance=0.01\r\n'
} > "$work/app/Bramcot.ini"
start_session

# The dialogs stand in the screen's middle: their positions are the
# screen's, as in drive-receiver-under-xvfb.sh.
at() { xdotool mousemove "$1" "$2" click 1; }

shot project-manager
click 372 476                       # Open: the recent project
shot project-review
click 411 476                       # Continue
shot instrument-selection 2.5
at 431 506                          # Connect
shot connecting 2
shot level-dialog 6
at 511 506                          # the level dialog's Cancel
shot connected 2
alive

# Set Angle: the instrument bar's settings, the menu's last row.
at 987 98
sleep 1.5
for _ in 1 2 3 4 5; do at 660 478; done  # scrolled to its end
shot instrument-settings 1
at 429 470                          # Rotate Instrument
shot set-angle
at 471 319                          # Horz Angle
xdotool type 90
at 414 377                          # Move Absolute
shot turn-waiting 2
at 511 506                          # Set Angle's Cancel, under the wait
xdotool key Escape                  # ends the wait
shot turn-cancelled 1
at 511 506                          # the message's OK
shot set-angle-after-cancel 1.5
alive
at 414 377                          # Move Absolute again, left to run out
shot turn-waiting-again 2
at 511 506                          # where the message's OK will stand
shot turn-ran-out 30
shot turn-message-stays 2
at 511 506                          # OK
shot set-angle-after-failure 1.5
at 511 506                          # Set Angle's Cancel
shot set-angle-closed 1
alive

# A shot whose distance never comes, in the Temporary mode.
at 973 132                          # Select Mode
sleep 1.5
at 433 342                          # Temporary (No Store)
shot temporary-mode 1
at 973 476                          # Measure
shot measuring 2
at 973 132                          # the mode button, during the wait
at 509 420                          # the wait's Cancel
shot measure-cancelled 1.5
at 511 506                          # OK
shot after-measure 1.5
alive
${DRIVE_STEPS:-true}
alive
echo "screenshots in $shots:"
ls "$shots"
