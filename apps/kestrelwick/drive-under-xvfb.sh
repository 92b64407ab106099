#!/usr/bin/env bash
# Drives the real field program on a virtual X display, as a surveyor would
# with the mouse and the keyboard, and keeps a screenshot of every step:
# the project manager opens the project "Site", Instrument Selection is
# left with Escape, the menu button opens the main menu, the Settings page
# is picked and left again, the map comes back, Zoom Extents and Pan are
# pressed and the map is dragged, the menu key opens the menu, and the
# program is ended through Exit.
#
#   apps/kestrelwick/drive-under-xvfb.sh [program] [screenshot folder]
#
# The program defaults to build/apps/kestrelwick/kestrelwick; the
# screenshots (NN-step.png) go to /tmp/kestrelwick-drive unless a folder is
# given. Needs Xvfb, xdotool and ImageMagick's import (setup.sh installs
# them). The program runs from a copy in a folder of its own, with a
# settings file that names its own data folder, so nothing of the build or
# of the user is touched.
set -euo pipefail

here="$(cd "$(dirname "$0")/../.." && pwd)"
program="${1:-}"
shots="${2:-/tmp/kestrelwick-drive}"
drive=drive
tools=""
# shellcheck source=apps/kestrelwick/xvfb-session.sh
source "$here/apps/kestrelwick/xvfb-session.sh"

# The recent project is offered first; no tip of the day.
printf '[SETTINGS]\r\nDataPath=%s/data/\r\nRecentProject=Site\r\nStartTips=-1\r\n' "$work" > "$work/app/Bramcot.ini"
start_session

shot project-manager
click 372 476                       # Open: the recent project
shot project-review
click 411 476                       # Continue
shot project-open 2.5
alive
xdotool key Escape                  # Instrument Selection: Cancel, no instrument
shot no-instrument
alive
click 29 668                        # the coding bar's menu button
shot main-menu
click 413 331                       # Settings
shot settings-page
click 491 476                       # back to the main page
shot main-menu-again
click 411 476                       # Map View
shot map-again
click 80 36                         # Zoom Map Extents
shot zoom-extents
click 242 36                        # Pan View
shot pan-on
xdotool mousemove $((left + 480)) $((top + 370)) mousedown 1 \
  mousemove $((left + 530)) $((top + 390)) mousemove $((left + 580)) $((top + 420)) mouseup 1
shot panned
click 242 36                        # Pan off
xdotool key h                       # the menu key
shot menu-key
alive
click 570 476                       # Exit
shot exit-question
xdotool key shift+Tab Return       # Yes (the box opens on No)
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "the program did not end after Exit" >&2
  exit 1
fi
wait "$app" && rc=0 || rc=$?
app=""
echo "program ended with $rc; screenshots in $shots:"
ls "$shots"
exit "$rc"
