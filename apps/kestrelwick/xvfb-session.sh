# shellcheck shell=bash
# What the Xvfb drives share, sourced by drive-under-xvfb.sh and
# drive-receiver-under-xvfb.sh once they have set $here (the source tree),
# $program (empty: the build's), $shots (the screenshot folder), $drive (a
# name for the work folder) and $tools (what they need beyond Xvfb, xdotool
# and ImageMagick's import).
#
# Sourcing it checks the program and the tools, makes the work folder
# $work with the program's copy in $work/app and the project "Site" in the
# data folder $work/data, and empties $shots; $work is removed at the end,
# and processes named in $also_stop end with the drive. The drive then
# writes the settings file $work/app/Bramcot.ini and calls start_session,
# which starts Xvfb on a free display and the program in its desktop
# layout. A device script on a pseudo-terminal starts with start_device
# SCRIPT ARGS... (run by python3, stopped with the drive), which leaves
# the device path it prints in $device. The steps' helpers: shot NAME
# [seconds], click X Y (inside the main window), alive.

: "${here:?}" "${shots:?}" "${drive:?}"
program="${program:-$here/build/apps/kestrelwick/kestrelwick}"
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }
for tool in Xvfb xdotool import ${tools:-}; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (./setup.sh installs it)" >&2; exit 2; }
done

work="$(mktemp -d "/tmp/kw-$drive-XXXXXX")"
xvfb=""
app=""
cleanup() {
  for pid in $app ${also_stop:-} $xvfb; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/app" "$work/data/Site" "$shots"
rm -f "$shots"/*.png
cp "$program" "$work/app/kestrelwick"
printf '[FILES]\r\n' > "$work/data/Site/Site.ini"

start_device() {
  python3 "$@" >"$work/pty" 2>"$work/pty.log" &
  also_stop=$!
  for _ in $(seq 100); do [ -s "$work/pty" ] && break; sleep 0.1; done
  device="$(head -n1 "$work/pty")"
  [ -n "$device" ] || { echo "no pseudo-terminal: $(cat "$work/pty.log")" >&2; exit 1; }
}

start_session() {
  display=":$(( 70 + RANDOM % 200 ))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  export DISPLAY="$display"
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

  "$work/app/kestrelwick" -desktop >"$work/program.log" 2>&1 &
  app=$!
  window="$(xdotool search --sync --name Kestrelwick | head -n1)"
  sleep 2
  # Every position given to click is inside the main window (desktop
  # layout, 800 x 600 and more): its top left corner on the screen is added.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  left=$X
  top=$Y
}

step=0
shot() {
  step=$((step + 1))
  sleep "${2:-1.5}"
  import -window root "$(printf '%s/%02d-%s.png' "$shots" "$step" "$1")"
}
click() {
  xdotool mousemove $((left + $1)) $((top + $2)) click 1
}
alive() {
  kill -0 "$app" 2>/dev/null || { echo "the program ended at step $step: $(cat "$work/program.log")" >&2; exit 1; }
}
