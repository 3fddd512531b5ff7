#!/bin/bash
# The movie and MIDI players (twd3-media.so beside the program, with FFmpeg and FluidSynth) are
# loaded when the game first plays a movie or a MIDI file, never at the start; SDL2_mixer when
# the sound card is first opened; MeCab and libwebsockets only when speech or the text
# socket is asked for. A copy of the program without
# the module says so in one line and plays on without the movie and the music.
#
# usage: tests/window/lazy_players.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb, xauth, xdotool.

set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inner" ]; then
  bin=${1:-$here/../../build/twd3}
  bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
  [ -x "$bin" ] || { echo "lazy_players: FAIL: no program at $bin"; exit 1; }
  exec "$here/lib/virtual_display.sh" -s "-screen 0 1024x768x24" "$0" --inner "$bin"
fi
bin=$2
work=$(mktemp -d /tmp/twd3-lazy.XXXXXX)
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "lazy_players: FAIL: $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

# A page, a click, then a MIDI tune and a movie, then a second page.
game=$work/game
mkdir -p "$game"
cp "$here/../../games/demo/"{sky.jpg,night.avi,tune.mid} "$game/"
text=$(printf '\x82\xb1\x82\xea\x82\xcd\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\x81\x42')
printf '*START\r\nBG "sky.jpg"\r\nPRINT 0\r\n%s@\r\nMEDIA MIDI\r\nMIDI "tune.mid"\r\nAVI "night.avi"\r\nWAIT 20\r\nSTOPAVI\r\nPRINT 0\r\n%s\\\r\nEND\r\n' \
  "$text" "$text" >"$game/0.txt"

# Lines of the text-out file.
texts() { if [ -f "$1" ]; then grep -c . "$1"; else echo 0; fi; }
wait_texts() {
  local file=$1 want=$2 deadline=$((SECONDS + 20))
  until [ "$(texts "$file")" -ge "$want" ]; do
    [ $SECONDS -ge $deadline ] && fail "$3: the game did not reach text $want"
    kill -0 "$pid" 2>/dev/null || fail "$3: the program ended"
    sleep 0.1
  done
}
mapped() { grep -c -- "$1" "/proc/$pid/maps"; }

# run NAME BINARY: starts the program and waits for its first page.
run() {
  rm -f "$work/$1.jsonl"
  (cd "$game" && exec "$2" --text-out "$work/$1.jsonl" . 2>"$work/$1.err") &
  pid=$!
  wait_texts "$work/$1.jsonl" 1 "$1"
}
click() {
  local win
  win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  [ -n "$win" ] || fail "$1: no window"
  xdotool mousemove --window "$win" 320 240 click 1
}
stop() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}

run loaded "$bin"
for lib in twd3-media.so libavcodec libavformat libfluidsynth libSDL2_mixer libwebsockets libmecab; do
  [ "$(mapped "$lib")" = 0 ] || fail "$lib is mapped at the start"
done
click loaded
wait_texts "$work/loaded.jsonl" 2 loaded
for lib in twd3-media.so libavcodec libfluidsynth; do
  [ "$(mapped "$lib")" != 0 ] || fail "$lib is not mapped once a movie and MIDI played"
done
stop
grep -q "could not be loaded" "$work/loaded.err" && fail "the module did not load"

# The same program alone in a folder: the line, and the game goes on.
mkdir "$work/bare"
cp "$bin" "$work/bare/twd3"
run bare "$work/bare/twd3"
click bare
wait_texts "$work/bare.jsonl" 2 bare
kill -0 "$pid" 2>/dev/null || fail "bare: the program ended"
stop
want="twd3: the media players $work/bare/twd3-media.so could not be loaded ("
[ "$(grep -cF -- "$want" "$work/bare.err")" = 1 ] || fail "bare: no one line \"$want…\""
grep -F -- "$want" "$work/bare.err" | grep -qF "twd3-media.so: cannot open shared object file" ||
  fail "bare: the line does not give dlerror()"
echo "lazy_players: ok"
