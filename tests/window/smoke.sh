#!/bin/bash
# Plays the small game in tests/window/game in the real window on a virtual X display: the text
# appears, clicks and Space turn it on, the File menu's save and load open the slot menu in the
# picture, the game loops through END, Page Up shows the backlog, auto mode and a held Ctrl pass
# the click waits by themselves, a second copy is refused, and the close box asks before
# the program ends. Then tests/window/pages, two pages: F5 keeps a quick save, R goes back a
# page, F9 loads the quick save. (The gamepad is driven in window_tests, on SDL's virtual one.)
#
# usage: tests/window/smoke.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# SMOKE_OUT=DIR keeps the screenshots and logs there; SMOKE_CPU=1 also reports the program's
# CPU use over 10 s of waiting for a click.
# Needs: xvfb, xauth, xdotool, imagemagick, python3.

set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inner" ]; then
  bin=${1:-$here/../../build/twd3}
  bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
  if [ ! -x "$bin" ]; then
    echo "smoke: FAIL: no program at $bin (build the twd3 target first)"
    exit 1
  fi
  for tool in Xvfb xauth xdotool convert import python3; do
    if ! command -v "$tool" >/dev/null; then
      echo "smoke: FAIL: $tool is not installed"
      exit 1
    fi
  done
  exec "$here/lib/virtual_display.sh" -s "-screen 0 1024x768x24" "$0" --inner "$bin"
fi

bin=$2
out=${SMOKE_OUT:-$(mktemp -d /tmp/twd3-smoke.XXXXXX)}
mkdir -p "$out"
work=$(mktemp -d /tmp/twd3-smoke-game.XXXXXX)
game=$work/game
cp -r "$here/game" "$game"
# A cursor of our own in the game folder: a 32x32 two-colour arrow with its hotspot at the tip.
python3 - "$game/twd3.cur" <<'PY'
import struct, sys
rows_xor, rows_and = [], []
for y in range(32):  # bottom-up rows
    top = 31 - y
    xor = and_ = 0
    for x in range(32):
        inside = x <= top // 2 and top < 24
        edge = inside and (x == 0 or x == top // 2 or top == 23)
        if not inside:
            and_ |= 1 << (31 - x)
        elif not edge:
            xor |= 1 << (31 - x)
    rows_xor.append(struct.pack('>I', xor))
    rows_and.append(struct.pack('>I', and_))
dib = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
dib += struct.pack('<II', 0x000000, 0xFFFFFF) + b''.join(rows_xor) + b''.join(rows_and)
cur = struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', 32, 32, 2, 0, 0, 0, len(dib), 22)
open(sys.argv[1], 'wb').write(cur + dib)
PY
# A lock folder of our own, so a copy of the program running on this machine does not interfere.
export XDG_RUNTIME_DIR=$work
# Settings and saves of this run alone, never the player's.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "smoke: FAIL: $*"
  echo "smoke: screenshots and logs are in $out"
  for f in "$out"/*.err; do
    [ -s "$f" ] && { echo "--- $f"; cat "$f"; }
  done
  exit 1
}
step() { echo "smoke: $*"; }

# Brightest grey level (0..255) in a rectangle of a screenshot.
region_max() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -colorspace Gray \
    -format '%[fx:int(255*maxima)]' info:
}

shot_n=0
shot() {
  shot_n=$((shot_n + 1))
  last_shot=$out/$(printf '%02d' $shot_n)-$1.png
  import -window root "$last_shot" 2>/dev/null || fail "cannot take a screenshot"
}

# Client rows of the message text: row r spans y = 16 + 33r .. +32, the text x = 12 .. 620.
row_max() { region_max "$last_shot" $((cx + 12)) $((cy + 16 + 33 * $1)) 608 32; }

# Waits until the screen shows row 0 lit or dark ($1) and row 1 lit or dark ($2).
expect_rows() {
  local name=$1 want0=$2 want1=$3 deadline=$((SECONDS + 10)) r0 r1
  while :; do
    shot "$name"
    r0=$(row_max 0)
    r1=$(row_max 1)
    ok=1
    [ "$want0" = lit ] && [ "$r0" -lt 128 ] && ok=0
    [ "$want0" = dark ] && [ "$r0" -gt 40 ] && ok=0
    [ "$want1" = lit ] && [ "$r1" -lt 128 ] && ok=0
    [ "$want1" = dark ] && [ "$r1" -gt 40 ] && ok=0
    [ $ok = 1 ] && return 0
    [ $SECONDS -ge $deadline ] && fail "$name: expected row 0 $want0 and row 1 $want1, found" \
      "brightness $r0 and $r1 (see $last_shot)"
    sleep 0.3
  done
}

# Waits for a line on a program's standard error.
expect_err() {
  local file=$1 text=$2 deadline=$((SECONDS + 10))
  until grep -qF -- "$text" "$file"; do
    [ $SECONDS -ge $deadline ] && fail "no line \"$text\" in $file"
    sleep 0.2
  done
}

# The File menu's entries: 1 load, 2 save.
file_item() {
  xdotool mousemove $((X + 25)) $((Y + bar / 2)) click 1
  sleep 0.4
  xdotool mousemove $((X + 55)) $((Y + bar - 3 + 23 * $1)) click 1
  sleep 0.5
}

# Waits until the slot menu is drawn: the page's text gone from row 0, the title lit.
expect_slot_menu() {
  local name=$1 deadline=$((SECONDS + 10))
  while :; do
    shot "$name"
    [ "$(row_max 0)" -lt 40 ] && [ "$(region_max "$last_shot" $((cx + 250)) $((cy + 160)) 140 24)" -gt 200 ] && return 0
    [ $SECONDS -ge $deadline ] && fail "$name: no slot menu in the picture (see $last_shot)"
    sleep 0.3
  done
}

# The settings popup, the bar's last entry, found by where the bar's text ends; entry 1 is auto.
settings_item() {
  local box w x
  shot menu-bar
  box=$(convert "$last_shot" -crop "${WIDTH}x$((bar - 4))+$X+$((Y + 2))" +repage -colorspace Gray \
    -negate -threshold 60% -format '%@' info:)
  w=${box%%x*}
  x=${box#*+}
  x=${x%%+*}
  [ -n "$w" ] && [ "$w" -gt 0 ] || fail "no text in the menu bar (see $last_shot)"
  xdotool mousemove $((X + x + w - 12)) $((Y + bar / 2)) click 1
  sleep 0.4
  xdotool mousemove $((X + x + w - 12)) $((Y + bar - 3 + 23 * $1)) click 1
  sleep 0.5
}

# The rows now, as "r0 r1" with each lit or dark.
rows_now() {
  shot "$1"
  local r0 r1
  r0=$(row_max 0)
  r1=$(row_max 1)
  echo "$([ "$r0" -ge 128 ] && echo lit || echo dark) $([ "$r1" -ge 128 ] && echo lit || echo dark)"
}

window_of() {
  local w
  w=$(timeout 10 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1)
  [ -n "$w" ] || fail "no window from process $1"
  echo "$w"
}

step "starting $bin on $game"
"$bin" "$game" >"$out/twd3.out" 2>"$out/twd3.err" &
pid=$!
pids+=("$pid")
win=$(window_of $pid)
eval "$(xdotool getwindowgeometry --shell "$win")"
bar=$((HEIGHT - 480))
[ "$WIDTH" = 640 ] || fail "window is $WIDTH pixels wide, not 640"
[ $bar -gt 8 ] && [ $bar -lt 40 ] || fail "window is $HEIGHT high: no menu bar above 480 rows"
cx=$X
cy=$((Y + bar))
title=$(xdotool getwindowname "$win")
[ "$title" = "スモーク" ] || fail "caption is \"$title\", not the one twd3.def gives"
step "window $WIDTH x $HEIGHT at $X,$Y; picture at $cx,$cy; caption $title"
grep -q "twd3.cur" "$out/twd3.err" && fail "the game's cursor was not taken: $(cat "$out/twd3.err")"

expect_rows first-line lit dark
menu=$(region_max "$last_shot" $((X + 2)) $((Y + 2)) 600 $((bar - 4)))
[ "$menu" -gt 150 ] || fail "no menu bar drawn above the picture (see $last_shot)"

if [ "${SMOKE_CPU:-0}" = 1 ]; then
  tck=$(getconf CLK_TCK)
  read -r u0 s0 < <(awk '{print $14, $15}' /proc/$pid/stat)
  sleep 10
  read -r u1 s1 < <(awk '{print $14, $15}' /proc/$pid/stat)
  step "CPU while waiting for a click: $(awk -v t=$(((u1 + s1) - (u0 + s0))) -v h="$tck" \
    'BEGIN { printf "%.2f", 100 * t / h / 10 }')% of one core over 10 s"
fi

step "File > Save: the slot menu; a click on its first row writes 0.sav and closes it"
file_item 2
expect_slot_menu save-menu
xdotool mousemove $((cx + 300)) $((cy + 190)) click 1
deadline=$((SECONDS + 10))
until [ -s "$game/0.sav" ]; do
  [ $SECONDS -ge $deadline ] && fail "no 0.sav after a click on the save menu's first row"
  sleep 0.2
done
expect_rows saved lit dark

step "File > Load, right button: the menu closes and the page comes back"
file_item 1
expect_slot_menu load-menu
xdotool click 3
expect_rows menu-closed lit dark

step "click: the second line"
xdotool mousemove $((cx + 320)) $((cy + 240)) click 1
expect_rows second-line lit lit

step "click: the page turns, END starts the game again"
xdotool click 1
expect_rows restarted lit dark

step "Page Up: the page before, both lines, over the darkened scene; Escape returns"
xdotool key Prior
expect_rows backlog lit lit
xdotool key Escape
expect_rows backlog-closed lit dark

step "Space answers the click wait"
xdotool key space
expect_rows space lit lit

step "File > Load, first row: the game saved at its start plays again"
file_item 1
expect_slot_menu load-menu-again
xdotool mousemove $((cx + 300)) $((cy + 190)) click 1
expect_rows loaded lit dark

step "Settings > Auto mode: the click wait passes by itself; the same entry turns it off"
settings_item 1
expect_rows auto lit lit
settings_item 1
# Wherever auto mode was left, the game now stays there.
sleep 0.5
still=$(rows_now auto-off)
sleep 2.5
[ "$(rows_now auto-off-later)" = "$still" ] || fail "the game moved on after auto mode was off (see $last_shot)"

step "Ctrl held: click waits pass by themselves until it is let go"
xdotool mousemove $((cx + 320)) $((cy + 240))
xdotool windowfocus "$win" 2>/dev/null
sleep 0.2
xdotool keydown Control_L
deadline=$((SECONDS + 20))
pressed_again=0
changes=0
last=$still
# Two changes of the page between looks: two waits passed. (Each look takes a second or more on a
# loaded machine, and the pages go by in a fraction of that: waiting for one page in particular
# to come round again would be luck.)
while :; do
  now=$(rows_now ctrl)
  [ "$now" != "$last" ] && changes=$((changes + 1))
  last=$now
  [ $changes -ge 2 ] && break
  # A press the window missed (its focus still settling) is made again, once.
  if [ $changes = 0 ] && [ $pressed_again = 0 ] && [ $SECONDS -ge $((deadline - 10)) ]; then
    pressed_again=1
    xdotool keyup Control_L
    xdotool windowfocus "$win" 2>/dev/null
    xdotool keydown Control_L
  fi
  if [ $SECONDS -ge $deadline ]; then
    xdotool keyup Control_L
    fail "Ctrl did not pass the click waits (rows stay $now; see $last_shot)"
  fi
  sleep 0.1
done
xdotool keyup Control_L
sleep 0.5
held=$(rows_now ctrl-up)
sleep 2
[ "$(rows_now ctrl-up-later)" = "$held" ] || fail "the game went on after Ctrl was let go (see $last_shot)"

step "a second copy is refused"
"$bin" "$game" >"$out/second.out" 2>"$out/second.err" &
second=$!
pids+=("$second")
expect_err "$out/second.err" "[box] twd3 | 同時に二つ実行しないでください"
box=$(window_of $second)
shot second-copy
xdotool windowfocus "$box" 2>/dev/null
xdotool key Return
for _ in $(seq 50); do kill -0 $second 2>/dev/null || break; sleep 0.1; done
kill -0 $second 2>/dev/null && fail "the refused copy did not end after its box was answered"
wait $second

step "close box, answered No"
xdotool mousemove $((cx + 320)) $((cy + 240))
python3 "$here/wm_close.py" "$win" || fail "cannot send the close request"
deadline=$((SECONDS + 10))
while :; do
  shot question
  [ "$(region_max "$last_shot" $((cx + 300)) $((cy + 230)) 40 20)" -gt 200 ] && break
  [ $SECONDS -ge $deadline ] && fail "no question box in the window after the close request"
  sleep 0.3
done
# The refused copy's box had the keyboard; give it back to the game's window.
xdotool windowfocus "$win" 2>/dev/null
xdotool key n
expect_err "$out/twd3.err" "[ask] twd3 | 終了しますか -> no"
kill -0 $pid 2>/dev/null || fail "the program ended although the question was answered No"

step "close box, answered Yes"
python3 "$here/wm_close.py" "$win" || fail "cannot send the close request"
sleep 1
xdotool windowfocus "$win" 2>/dev/null
xdotool key y
expect_err "$out/twd3.err" "[ask] twd3 | 終了しますか -> yes"
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program is still running after Yes"
wait $pid
status=$?
[ $status = 0 ] || fail "the program ended with status $status"

step "two pages: F5 saves the quick slot, R goes back a page, F9 loads the quick slot"
cp -r "$here/pages" "$work/pages"
"$bin" "$work/pages" >"$out/pages.out" 2>"$out/pages.err" &
pid=$!
pids+=("$pid")
win=$(window_of $pid)
eval "$(xdotool getwindowgeometry --shell "$win")"
cx=$X
cy=$((Y + HEIGHT - 480))
expect_rows pages-first lit dark
xdotool mousemove $((cx + 320)) $((cy + 240)) click 1
expect_rows pages-first-page lit lit
xdotool click 1
expect_rows pages-second-page lit dark
xdotool windowfocus "$win" 2>/dev/null
xdotool key F5
deadline=$((SECONDS + 10))
until [ -s "$work/pages/quick.sav" ]; do
  [ $SECONDS -ge $deadline ] && fail "no quick.sav after F5"
  sleep 0.2
done
# Back on the first page, its first line: a click shows its second, which the second page lacks.
xdotool key r
sleep 0.5
xdotool click 1
expect_rows pages-rolled-back lit lit
xdotool key F9
expect_rows pages-quick-loaded lit dark
kill "$pid"
wait "$pid" 2>/dev/null

step "PASS"
