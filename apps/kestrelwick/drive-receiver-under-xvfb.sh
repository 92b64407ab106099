#!/usr/bin/env bash
# Drives the real field program on a virtual X display with a receiver on a
# pseudo-terminal: nmea-on-pty.py plays a receiver's log at its baud pace,
# the program's rover profile (generic NMEA) reads it on COM7, which the
# settings file's [PORTS] section names as the pseudo-terminal. The project
# "Site" is opened, Instrument Selection connects the GPS Rover, World
# Mercator's group is chosen in Coordinate System Settings (a projected
# system for a log from anywhere), and a screenshot is kept of each step:
# the instrument bar with its count of satellites in use, the Satellite
# Plot, GPS Measurement (its first tolerance set takes an autonomous fix of
# five satellites) and the point it stores, in the Store Point dialog.
#
#   apps/kestrelwick/drive-receiver-under-xvfb.sh LOG [program] [screenshot folder] [baud]
#
# The program defaults to build/apps/kestrelwick/kestrelwick; the
# screenshots (NN-step.png) go to /tmp/kestrelwick-receiver unless a folder
# is given; the baud rate defaults to 9600. Needs Xvfb, xdotool,
# ImageMagick's import and python3. The logs of each structure are the
# satellites-*.log excerpts in testdata/gnss.
set -euo pipefail

here="$(cd "$(dirname "$0")/../.." && pwd)"
log="${1:?a receiver log}"
program="${2:-}"
shots="${3:-/tmp/kestrelwick-receiver}"
baud="${4:-9600}"
drive=receiver
tools=python3
# shellcheck source=apps/kestrelwick/xvfb-session.sh
source "$here/apps/kestrelwick/xvfb-session.sh"

# The coordinate systems and the geoid the measurement needs, and the
# shipped feature list.
for extra in mapping lf.qcf stdlf.cls msgfile.qlb; do
  [ -e "$(dirname "$program")/$extra" ] && cp -r "$(dirname "$program")/$extra" "$work/app/"
done

start_device "$here/apps/kestrelwick/nmea-on-pty.py" "$log" --baud "$baud"

# The recent project is offered first; no tip of the day. The rover
# profile reads NMEA on COM7, the pseudo-terminal.
{
  printf '[SETTINGS]\r\nDataPath=%s/data/\r\nRecentProject=Site\r\nStartTips=-1\r\n' "$work"
  printf '[PORTS]\r\nCOM7=%s\r\n' "$device"
  printf '[INSTRUMENT]\r\nType=4\r\nGNSSProfileRov=1\r\n'
  printf '[GNSS01]\r\nGNSSProfile=Receiver on a pty\r\nGNSSModel=NMEA\r\nGNSSMode=4\r\nPort=7\r\nBaud=%s\r\n' "$baud"
  printf 'Parity=0\r\nDataBits=8\r\nStopBits=1\r\nFlow=0\r\n'
  # The first tolerance set takes an autonomous fix, with or without a
  # correction link, and a receiver that sends no error estimates (GST).
  printf 'Tolerance=0\r\nTolerance1Solution=8\r\nTolerance1Observations=5\r\nTolerance1SVs=5\r\nTolerance1PDOP=4\r\nTolerance1StdDevHorz=100\r\nTolerance1StdDevVert=100\r\n'
} > "$work/app/Bramcot.ini"
start_session

shot project-manager
click 372 476                       # Open: the recent project
shot project-review
click 411 476                       # Continue
shot instrument-selection 2.5
alive
xdotool mousemove 431 506 click 1  # Connect (the dialog stands in the screen's middle)
shot coordinate-system-asked 3
xdotool mousemove 511 506 click 1  # Continue
# World Mercator (EPSG:3395, group "World between 80S and 84N"), a
# projected system for a log from anywhere: the fifth group from the end.
xdotool key End Up Up Up Up
shot coordinate-system-chosen
xdotool mousemove 431 506 click 1  # OK
shot connected 6
alive
xdotool mousemove 958 131 click 1  # the instrument bar's satellites: Satellite Plot
shot satellite-plot 3
xdotool key Escape
shot plot-closed
xdotool mousemove 973 168 click 1  # GPS Measurement
shot gps-measurement 8
alive
xdotool mousemove 431 506 click 1  # Store Pnt: the Store Point dialog
shot store-point 3
xdotool mousemove 431 506 click 1  # Store Pnt
shot stored 3
alive
${DRIVE_STEPS:-true}
alive
echo "screenshots in $shots:"
ls "$shots"
