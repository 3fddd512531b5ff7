#!/bin/bash
# Runs a command on a virtual X display of its own, as xvfb-run does, but the server picks a free
# display number itself (-displayfd): tests started side by side never race for one, as
# xvfb-run -a's look at the lock files lets them (one of the two servers then fails to start).
# An auth cookie keeps other users' programs off the display.
#
# usage: virtual_display.sh [-s "SERVER ARGS"] COMMAND [ARGS...]   (default: a 1280x1024 screen)
# Needs: xvfb, xauth.
set -u
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = -s ]; then
  server_args=$2
  shift 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/twd3-display.XXXXXX") || exit 1
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
auth=$dir/Xauthority
cookie=$(mcookie)
: >"$auth"
# The server takes every cookie in its file, whatever display the entry names; clients look for
# the entry of their display, added once its number is known.
xauth -q -f "$auth" add :0 . "$cookie" || exit 1
mkfifo "$dir/number" || exit 1
# -noreset: a server resets when its last client leaves, and refuses the next one meanwhile (a
# test that opens a second connection after closing its first then failed to connect).
# shellcheck disable=SC2086  # the server's arguments are words
Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -noreset $server_args 3>"$dir/number" 2>"$dir/log" &
server=$!
if ! read -r -t 30 number <"$dir/number" || [ -z "$number" ]; then
  echo "virtual_display: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$number" . "$cookie" || exit 1
DISPLAY=:$number XAUTHORITY=$auth "$@"
