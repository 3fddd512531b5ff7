#!/bin/bash
# Started without a game in a folder without one, twd3 shows its list of games; a game that is
# gone is taken off it; the chooser drawn in the window walks from the last folder into the
# demo's and plays it, which puts the demo first in the list. A game that cannot be opened is told in a box over the list instead.
#
# usage: tests/window/picker.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb, xauth, xdotool.

name=picker
. "$(dirname "$0")/lib/window_test.sh" "$@"
# No session bus: the chooser drawn in the window (tests/window/portal.sh has the portal).
unset DBUS_SESSION_BUS_ADDRESS
# The list's window as the program says it opened it (TWD3_SDL_DEBUG), as $wid. Looking for it
# by name could miss it on a loaded display.
has_window() { wid=$(sed -n 's/^picker window //p' "$work/err" | tail -1); [ -n "$wid" ]; }
shows() { grep -qxF "picker shows $1" "$work/err"; }
click() {  # x y, in the window; then what the picker must show
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  until_true shows "$3" || fail "after the click at $1 $2 the picker does not show $3"
}

mkdir -p "$work/games" "$work/empty" "$work/data/twd3"
cp -r "$here/../../games/demo" "$work/games/demo"
printf 'game\t5\tfolder\t%s\tgone\nfolder\t%s\n' "$work/gone" "$work/games" \
  >"$work/data/twd3/recent-games"

export TWD3_SDL_DEBUG=1
(cd "$work/empty" && exec "$bin") 2>"$work/err" &
pid=$!
until_true has_window || fail "no window"
until_true shows "list of 1 games" || fail "the list is not shown"
click 575 83 "list of 0 games"                   # 削除 beside the game that is gone
grep -q "	gone$" "$work/data/twd3/recent-games" && fail "the game removed is still in the file"
click 80 406 "folder chooser $work/games"        # フォルダを開く…
click 40 99 "folder chooser $work/games/demo"    # demo/
xdotool mousemove --window "$wid" 90 450 click 1   # このフォルダで遊ぶ
until_true grep -q "^game	[0-9]*	folder	$work/games/demo	twd3\$" "$work/data/twd3/recent-games" ||
  fail "the demo was not started from the chooser: $(cat "$work/data/twd3/recent-games")"
grep -q "^folder	$work/games/demo\$" "$work/data/twd3/recent-games" ||
  fail "the chooser's last folder was not kept"
kill -0 "$pid" 2>/dev/null || fail "the game did not go on"
kill "$pid"; wait "$pid" 2>/dev/null; pid=

# A missing game: a box over the list, then the list; closing it ends the program.
(cd "$work/empty" && exec "$bin" "$work/missing") 2>"$work/err" &
pid=$!
until_true has_window || fail "no window for a missing game"
until_true shows "list of 1 games under a box" || fail "no box over the list"
[ -n "${PICKER_SHOT:-}" ] && import -window "$wid" "$PICKER_SHOT"
xdotool key --window "$wid" Return
until_true shows "list of 1 games" || fail "Enter did not answer the box"
python3 "$here/wm_close.py" "$wid" || fail "cannot send the close request"
until_true sh -c "! kill -0 $pid 2>/dev/null" || fail "closing the list did not end the program"
wait "$pid"; status=$?
pid=
[ "$status" = 0 ] || fail "closing the list ended with status $status"
echo "picker: ok"
