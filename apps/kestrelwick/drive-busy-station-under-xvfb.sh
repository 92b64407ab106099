#!/usr/bin/env bash
# Drives the real field program on a virtual X display with a busy total
# station on a pseudo-terminal: busy-station-on-pty.py answers as an Elta R
# whose first measurement (target A) keeps it busy and comes only after the
# next request (target B), which it then drops, answers late or answers at
# once (BUSY: dropped, late, queued). The program's profile (Elta R Series)
# talks to it on COM9, which the settings file's [PORTS] section names as
# the pseudo-terminal. The project "Site" is opened, the instrument
# connected, and a screenshot is kept of each step:
#   - the shot at A in the Temporary mode, whose wait runs out, and its
#     message;
#   - the shot at B, after whose request A's reading arrives: B's own
#     reading on the observation bar, or the message that the line was not
#     in step (never A's 201.010 m);
#   - the shot after it, which shows B's own reading.
#
#   apps/kestrelwick/drive-busy-station-under-xvfb.sh [program] [screenshot folder]
#
# The program defaults to build/apps/kestrelwick/kestrelwick; the
# screenshots (NN-step.png) go to /tmp/kestrelwick-busy unless a folder is
# given. Needs Xvfb, xdotool, ImageMagick's import and python3. The
# station's requests and answers are kept in the screenshot folder as
# station.log.
set -euo pipefail

here="$(cd "$(dirname "$0")/../.." && pwd)"
program="${1:-}"
shots="${2:-/tmp/kestrelwick-busy}"
drive=busy
tools=python3
# shellcheck source=apps/kestrelwick/xvfb-session.sh
source "$here/apps/kestrelwick/xvfb-session.sh"

rm -f "$shots/station.log"
start_device "$here/apps/kestrelwick/busy-station-on-pty.py" --busy "${BUSY:-dropped}" --log "$shots/station.log"

{
  printf '[SETTINGS]\r\nDataPath=%s/data/\r\nRecentProject=Site\r\nStartTips=-1\r\n' "$work"
  printf '[PORTS]\r\nCOM9=%s\r\n' "$device"
  printf '[INSTRUMENT]\r\nType=2\r\nTotalStationProfile=1\r\n'
  printf '[TOTALSTATION01]\r\nProfile=Busy Elta on a pty\r\nMake&Model=8388609\r\nPort=9\r\nBaud=1200\r\n'
  printf 'Parity=1\r\nDataBits=7\r\nStopBits=2\r\nEDMTimeOut=-1\r\nEDMDistMin=0\r\nEDMDistMax=10000\r\n'
  printf 'EDMDistStdDev=0.01\r\nToleranceHorzAngle=30\r\nToleranceVertAngle=30\r\nToleranceDistance=0.01\r\n'
} > "$work/app/Bramcot.ini"
start_session

at() { xdotool mousemove "$1" "$2" click 1; }

shot project-manager
click 372 476                       # Open: the recent project
shot project-review
click 411 476                       # Continue
shot instrument-selection 2.5
at 431 506                          # Connect
shot connected 3
alive

at 973 99                           # Select Mode
sleep 1.5
at 433 342                          # Temporary (No Store)
shot temporary-mode 1
at 973 458                          # Measure at A: the station stays busy
shot measuring-a 2
shot a-ran-out 10
at 511 506                          # OK
shot after-a 1.5
alive
at 973 458                          # Measure at B
shot measuring-b 2
shot b-result 12
at 511 506                          # OK (the message, if one stands)
shot after-b 1.5
alive
at 973 458                          # Measure at B again
shot measuring-again 2
shot again-result 12
at 511 506                          # OK (the message, if one stands)
shot after-again 1.5
alive
echo "screenshots in $shots:"
ls "$shots"
