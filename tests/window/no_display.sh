#!/bin/bash
# Without a display (DISPLAY and WAYLAND_DISPLAY unset) twd3 says so in one line and ends at once
# with status 1, before it takes the single-instance lock.
#
# usage: tests/window/no_display.sh [TWD3_BINARY]   (default: build/twd3 under the repository)

set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/twd3}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
printf '*START\r\nCLICK\r\n' >"$game/0.txt"

said=$(cd "$game" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_CONFIG_HOME \
  HOME="$game" XDG_RUNTIME_DIR="$game" timeout 30 "$bin" 2>&1 >/dev/null)
status=$?
fail=0
[ "$status" = 1 ] || { echo "no_display: FAIL: exit status $status, want 1"; fail=1; }
want="twd3: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
[ "$said" = "$want" ] || { echo "no_display: FAIL: said \"$said\", want \"$want\""; fail=1; }
[ ! -e "$game/twd3.lock" ] || { echo "no_display: FAIL: the lock was taken"; fail=1; }
[ "$fail" = 0 ] && echo "no_display: ok"
exit "$fail"
