#!/bin/bash
# With the desktop's file chooser portal on the session bus (a stand-in that answers with the
# demo's 0.txt), フォルダを開く… in the list of games asks the portal, and the folder of the file
# chosen plays.
#
# usage: tests/window/portal.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb, xauth, xdotool, dbus-daemon, python3-dbus, python3-gi.

name=portal
display_wrapper=(dbus-run-session --)
portal=
cleanup_extra() { [ -n "$portal" ] && kill "$portal" 2>/dev/null; }
fail_extra() { [ -f "$work/portal.log" ] && sed 's/^/  portal| /' "$work/portal.log"; }
. "$(dirname "$0")/lib/window_test.sh" "$@"
# The list's window as the program says it opened it (TWD3_SDL_DEBUG), as $wid. Looking for it
# by name could miss it on a loaded display.
has_window() { wid=$(sed -n 's/^picker window //p' "$work/err" | tail -1); [ -n "$wid" ]; }
shows() { grep -qxF "picker shows $1" "$work/err"; }

mkdir -p "$work/games" "$work/empty"
cp -r "$here/../../games/demo" "$work/games/demo"
# Debian's own Python, which has python3-dbus and python3-gi.
/usr/bin/python3 "$here/portal_standin.py" "$work/games/demo/0.txt" "$work/portal.log" 2>>"$work/portal.log" &
portal=$!
until_true grep -qx ready "$work/portal.log" || fail "the stand-in portal did not start"

export TWD3_SDL_DEBUG=1
(cd "$work/empty" && exec "$bin") 2>"$work/err" &
pid=$!
until_true has_window || fail "no window"
until_true shows "list of 0 games" || fail "the list is not shown"
xdotool mousemove --window "$wid" 80 406 click 1   # フォルダを開く…
until_true grep -q "^OpenFile" "$work/portal.log" || fail "the portal was not asked"
until_true grep -qs "^game	[0-9]*	folder	$work/games/demo	twd3\$" "$work/data/twd3/recent-games" ||
  fail "the folder chosen through the portal did not play"
kill -0 "$pid" 2>/dev/null || fail "the game did not go on"
echo "portal: ok"
