# The virtual display and the program of the Xvfb drives, sourced by
# drive-under-xvfb.sh and drive-receiver-under-xvfb.sh once they have set
# $work (the program's copy in $work/app, removed at the end) and $shots.
# Starts Xvfb on a free display and the program in its desktop layout, and
# gives the steps' helpers: shot NAME [seconds], click X Y (inside the main
# window), alive. Processes named in $also_stop end with the drive.

display=":$(( 70 + RANDOM % 200 ))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  for pid in ${also_stop:-}; do kill "$pid" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$work/app/kestrelwick" -desktop >"$work/program.log" 2>&1 &
app=$!
window="$(xdotool search --sync --name Kestrelwick | head -n1)"
sleep 2
# Every position given to click is inside the main window (desktop layout,
# 800 x 600 and more): its top left corner on the screen is added.
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X
top=$Y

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
