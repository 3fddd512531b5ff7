#!/bin/bash
# --speak with a speech-dispatcher that takes the connection and never answers: V (off, then on
# again) leaves the window answering, the game's QUIT ends the program, and the next start is
# not refused for the single-instance lock.
#
# usage: tests/window/speech_stuck.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb-run (xvfb, xauth), xdotool, python3.

set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inner" ]; then
  bin=${1:-$here/../../build/twd3}
  bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
  [ -x "$bin" ] || { echo "speech_stuck: FAIL: no program at $bin"; exit 1; }
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --inner "$bin"
fi
bin=$2
work=$(mktemp -d /tmp/twd3-speech.XXXXXX)
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export SPEECHD_ADDRESS=unix_socket:$work/ssip
pid=
server=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ -n "${KEEP:-}" ] && { cat "$work"/*.err "$work/server.out"; }; rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "speech_stuck: FAIL: $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

python3 "$here/ssip_standin.py" "$work/ssip" --silent >"$work/server.out" 2>&1 &
server=$!
for _ in $(seq 100); do [ -S "$work/ssip" ] && break; sleep 0.1; done
[ -S "$work/ssip" ] || fail "the stand-in server did not start"

game=$work/game
mkdir -p "$game"
one=$(printf '\x88\xea')   # 一
two=$(printf '\x93\xf1')   # 二
printf '*START\r\n%s@\r\n%s@\r\nQUIT\r\n' "$one" "$two" >"$game/0.txt"

texts() { if [ -f "$1" ]; then grep -c . "$1"; else echo 0; fi; }
wait_texts() {
  local deadline=$((SECONDS + 20))
  until [ "$(texts "$1")" -ge "$2" ]; do
    [ $SECONDS -ge $deadline ] && fail "$3: the game did not reach text $2"
    kill -0 "$pid" 2>/dev/null || fail "$3: the program ended"
    sleep 0.1
  done
}
start() {
  (cd "$game" && exec "$bin" --speak --text-out "$work/$1.jsonl" . 2>"$work/$1.err") &
  pid=$!
  wait_texts "$work/$1.jsonl" 1 "$1"
  win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  [ -n "$win" ] || fail "$1: no window"
}
click() { xdotool mousemove --window "$win" 320 240 click 1; }

start stuck
# key_v WORD N: V, and the stand-in has seen WORD ("closed": the stuck connection let go;
# "connected": a new one) N times.
key_v() {
  local deadline=$((SECONDS + 10))
  xdotool mousemove --window "$win" 320 240 key v
  until [ "$(grep -c "$1" "$work/server.out")" -ge "$2" ]; do
    [ $SECONDS -ge $deadline ] && fail "V: no \"$1\" at the stand-in: the window hangs"
    sleep 0.1
  done
}
# Off: the stuck connection is let go; on: a new one, stuck as well.
key_v closed 1
key_v connected 2
click
wait_texts "$work/stuck.jsonl" 2 "after V twice"
click
deadline=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null; do
  [ $SECONDS -ge $deadline ] && fail "QUIT closed the game but the program did not end"
  sleep 0.1
done
wait "$pid" 2>/dev/null
pid=

# The lock went with it.
start again
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
echo "speech_stuck: ok"
