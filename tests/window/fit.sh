#!/bin/bash
# The window fits the screen, with and without a window manager (openbox), on a virtual X display
# of 1280x1024: F11 covers the screen with the picture enlarged twice and letterboxed (1280x960
# from y 32), a click on the enlarged picture reaches the right picture point (a slot row of the
# save menu), Alt alone brings the menu bar over the full screen, F11 again gives the window back, and --scale 3 never opens a window larger than the
# screen, and --scale fit opens a window 1.97 times the picture that resizes with bars beside the
# picture. Screenshots of both full screens go to SMOKE_OUT (default: a temporary folder).
#
# usage: tests/window/fit.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb, xauth, openbox, xdotool, imagemagick.

set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inner" ]; then
  bin=${1:-$here/../../build/twd3}
  bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
  [ -x "$bin" ] || { echo "fit: FAIL: no program at $bin"; exit 1; }
  for tool in Xvfb xauth xdotool convert import openbox; do
    command -v "$tool" >/dev/null || { echo "fit: FAIL: $tool is not installed"; exit 1; }
  done
  for wm in none openbox; do
    "$here/lib/virtual_display.sh" -s "-screen 0 1280x1024x24" "$0" --inner "$bin" "$wm" || exit 1
  done
  echo "fit: PASS"
  exit 0
fi

bin=$2
wm=$3
out=${SMOKE_OUT:-$(mktemp -d /tmp/twd3-fit.XXXXXX)}
mkdir -p "$out"
work=$(mktemp -d /tmp/twd3-fit-game.XXXXXX)
game=$work/game
mkdir -p "$game"
# A blue scene (dimmed to 183060 under the message window) and a line of text.
printf '*START\r\nBG #3060C0\r\nPRINT 0\r\n\x83\x65\x83\x58\x83\x67@\r\nEND\r\n' >"$game/0.txt"
# Settings, saves and the lock of this run alone.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "fit ($wm): FAIL: $*"
  echo "fit ($wm): screenshots and logs are in $out"
  exit 1
}
step() { echo "fit ($wm): $*"; }

pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 -format '%[hex:p{0,0}]' info: | cut -c1-6
}

if [ "$wm" = openbox ]; then
  openbox >"$out/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
fi

"$bin" "$game" >"$out/$wm.out" 2>"$out/$wm.err" &
pid=$!
pids+=("$pid")
win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
[ -n "$win" ] || fail "no window"
sleep 1
xdotool windowfocus "$win" 2>/dev/null
sleep 0.3

geometry() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # openbox reports the frame's corner; the client's own is what counts here.
  read -r X Y < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
}

step "F11: full screen"
xdotool key F11
deadline=$((SECONDS + 10))
while :; do
  geometry
  [ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ] && [ "$X" = 0 ] && [ "$Y" = 0 ] && break
  [ $SECONDS -ge $deadline ] && fail "full screen is ${WIDTH}x$HEIGHT at $X,$Y, not the screen"
  sleep 0.3
done
sleep 1
shot=$out/fullscreen-$wm.png
import -window root "$shot" || fail "no screenshot"
# Enlarged twice (1280x960), centred: black bands of 32 rows above and below.
[ "$(pixel "$shot" 640 16)" = 000000 ] || fail "no band above the picture (see $shot)"
[ "$(pixel "$shot" 640 1010)" = 000000 ] || fail "no band below the picture (see $shot)"
[ "$(pixel "$shot" 640 600)" = 183060 ] || fail "the picture does not fill the screen's width at y 600: $(pixel "$shot" 640 600) (see $shot)"
[ "$(pixel "$shot" 2 40)" = 183060 ] || fail "the picture does not start at the left edge (see $shot)"

step "a click on the enlarged save menu's first row writes 0.sav"
# The top edge brings the menu bar over the picture; File > Save opens the slot menu.
xdotool mousemove 640 0
sleep 0.5
xdotool mousemove 25 8 click 1
sleep 0.5
xdotool mousemove 55 63 click 1
sleep 0.8
# Picture point (300, 190) is screen point (600, 32 + 380).
xdotool mousemove 601 413 click 1
deadline=$((SECONDS + 10))
until [ -s "$game/0.sav" ]; do
  [ $SECONDS -ge $deadline ] && fail "no 0.sav: the click did not reach the slot row"
  sleep 0.2
done

step "Alt alone brings the menu bar over the full screen, Escape takes it away"
bar_lit() {
  import -window root "$out/alt-menu-$wm.png"
  [ "$(convert "$out/alt-menu-$wm.png" -crop 200x10+1000+4 +repage -colorspace Gray \
    -format '%[fx:int(255*mean)]' info:)" -gt 128 ]
}
xdotool mousemove 640 600
sleep 0.5
bar_lit && fail "a menu bar over the band before Alt (see $out/alt-menu-$wm.png)"
xdotool key Alt_L
deadline=$((SECONDS + 10))
until bar_lit; do
  [ $SECONDS -ge $deadline ] && fail "no menu bar after Alt (see $out/alt-menu-$wm.png)"
  sleep 0.3
done
xdotool key Escape
deadline=$((SECONDS + 10))
while bar_lit; do
  [ $SECONDS -ge $deadline ] && fail "the menu bar stays after Escape (see $out/alt-menu-$wm.png)"
  sleep 0.3
done

geometry
[ "$WIDTH" = 1280 ] || fail "full screen ended before F11 (${WIDTH}x$HEIGHT)"
step "F11 again: the window comes back"
xdotool key F11
deadline=$((SECONDS + 10))
while :; do
  geometry
  [ "$WIDTH" = 640 ] && [ "$HEIGHT" -gt 480 ] && [ "$HEIGHT" -lt 520 ] && break
  [ $SECONDS -ge $deadline ] && fail "window mode is ${WIDTH}x$HEIGHT"
  sleep 0.3
done
sleep 1
geometry
[ "$WIDTH" = 640 ] || fail "window mode did not last (${WIDTH}x$HEIGHT)"
grep -q "full_screen = no" "$XDG_CONFIG_HOME/twd3/settings.ini" ||
  fail "settings.ini does not say window mode: $(cat "$XDG_CONFIG_HOME/twd3/settings.ini")"
step "F12: a PNG of the picture in the pictures folder that user-dirs.dirs names"
mkdir -p "$work/pictures" "$XDG_CONFIG_HOME"
printf 'XDG_PICTURES_DIR="%s"\n' "$work/pictures" >"$XDG_CONFIG_HOME/user-dirs.dirs"
xdotool key F12
deadline=$((SECONDS + 10))
until ls "$work/pictures"/game-*.png >/dev/null 2>&1; do
  [ $SECONDS -ge $deadline ] && fail "no screenshot in $work/pictures: $(cat "$out/$wm.err")"
  sleep 0.2
done
picture=$(ls "$work/pictures"/game-*.png | head -1)
[ "$(identify -format '%wx%h' "$picture")" = 640x480 ] || fail "the screenshot is not 640x480"
[ "$(pixel "$picture" 320 300)" = 183060 ] || fail "the screenshot is not the picture"
step "F10, Down, Enter: File > Save from the keyboard opens the slot menu"
xdotool key F10
sleep 0.5
xdotool key Down
sleep 0.3
xdotool key Return
geometry
deadline=$((SECONDS + 10))
while :; do
  import -window root "$out/keyboard-menu-$wm.png"
  # The slot menu's title, light yellow at picture point (250, 160).
  bright=$(convert "$out/keyboard-menu-$wm.png" -crop "140x24+$((X + 250))+$((Y + HEIGHT - 320))" \
    +repage -colorspace Gray -format '%[fx:int(255*maxima)]' info:)
  [ "$bright" -gt 200 ] && break
  [ $SECONDS -ge $deadline ] && fail "no slot menu after F10 (see $out/keyboard-menu-$wm.png)"
  sleep 0.3
done
kill "$pid"
wait "$pid" 2>/dev/null

step "--scale 3 opens no window larger than the screen"
"$bin" --scale 3 "$game" >"$out/$wm-scale.out" 2>"$out/$wm-scale.err" &
pid=$!
pids+=("$pid")
win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
[ -n "$win" ] || fail "no window with --scale 3"
sleep 1
geometry
[ "$WIDTH" -le 1280 ] && [ "$HEIGHT" -le 1024 ] || fail "--scale 3 gave ${WIDTH}x$HEIGHT"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
  fail "--scale 3 put the window at $X,$Y (${WIDTH}x$HEIGHT), off the screen"
kill "$pid"
wait "$pid" 2>/dev/null

step "--scale fit takes the largest zoom that fits, a fraction (1.97 here); the window resizes"
"$bin" --scale fit "$game" >"$out/$wm-fit.out" 2>"$out/$wm-fit.err" &
pid=$!
pids+=("$pid")
win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
[ -n "$win" ] || fail "no window with --scale fit"
sleep 1
geometry
[ "$WIDTH" = 1261 ] || fail "--scale fit gave ${WIDTH}x$HEIGHT, not 1261 wide"
# Wider than the picture's shape: black bars left and right, the picture centred in between.
xdotool windowsize "$win" 1000 600
deadline=$((SECONDS + 10))
while :; do
  geometry
  [ "$WIDTH" = 1000 ] && [ "$HEIGHT" = 600 ] && break
  [ $SECONDS -ge $deadline ] && fail "the window did not resize (${WIDTH}x$HEIGHT)"
  sleep 0.3
done
sleep 1
shot=$out/resized-$wm.png
import -window "$win" "$shot" || fail "no screenshot"
[ "$(pixel "$shot" 20 400)" = 000000 ] || fail "no bar left of the picture (see $shot)"
[ "$(pixel "$shot" 980 400)" = 000000 ] || fail "no bar right of the picture (see $shot)"
[ "$(pixel "$shot" 500 400)" = 183060 ] || fail "the picture is not in the middle (see $shot)"
step "PASS"
