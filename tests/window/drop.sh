#!/bin/bash
# Games dropped from a file manager (an XDND drop): a folder dropped onto the list of games
# plays; another dropped onto the playing window asks 終了しますか, and "No" plays on, "Yes"
# plays the one dropped in the same program.
#
# usage: tests/window/drop.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb, xauth, xdotool, python3-xlib.

name=drop
. "$(dirname "$0")/lib/window_test.sh" "$@"
unset DBUS_SESSION_BUS_ADDRESS
# The window the program last said it opened (TWD3_SDL_DEBUG), as $wid: "picker window" for the
# list, "window" for a game. Looking for it by name could miss it on a loaded display.
logged_window() { wid=$(sed -n "s/^$1 //p" "$work/err" | tail -1); [ -n "$wid" ]; }
gone() { ! xdotool search --name '^twd3$' 2>/dev/null | grep -qx "$1"; }
first_game() { head -1 "$work/data/twd3/recent-games" 2>/dev/null | grep -q "	$1	"; }
drop() { /usr/bin/python3 "$here/xdnd_drop.py" "$wid" "$1" || fail "the drop of $1 did not go through"; }

mkdir -p "$work/games" "$work/empty"
cp -r "$here/../../games/demo" "$work/games/first"
cp -r "$here/../../games/demo" "$work/games/second"

export TWD3_SDL_DEBUG=1
(cd "$work/empty" && exec "$bin") 2>"$work/err" &
pid=$!
until_true logged_window "picker window" || fail "no window"
until_true grep -qxF "picker shows list of 0 games" "$work/err" || fail "the list is not shown"
drop "$work/games/first"
until_true first_game "$work/games/first" || fail "the folder dropped onto the list did not play"

list=$wid
until_true logged_window window || fail "no game window"
# The server may give the game's window the number the list's had.
[ "$wid" = "$list" ] || until_true gone "$list" || fail "the list's window stayed"
sleep 1  # the game's first page
drop "$work/games/second"
sleep 1  # the question on the screen
xdotool key --window "$wid" n
until_true grep -q "^\[ask\] .* | 終了しますか -> no" "$work/err" ||
  fail "the game did not ask before closing"
first_game "$work/games/first" || fail "\"No\" did not play on"
kill -0 "$pid" 2>/dev/null || fail "\"No\" ended the program"
drop "$work/games/second"
sleep 1
xdotool key --window "$wid" y
until_true grep -q "^\[ask\] .* | 終了しますか -> yes" "$work/err" || fail "no second question"
until_true first_game "$work/games/second" || fail "the folder dropped onto the game did not play"
kill -0 "$pid" 2>/dev/null || fail "the program ended instead of playing the game dropped"
echo "drop: ok"
