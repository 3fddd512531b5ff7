#!/bin/bash
# The window plays the demo's movie from a cue/bin image on a virtual X display, the sound going to
# SDL's disk audio driver: the movie's sound is heard, nothing is refused, and nothing is written
# to the program's temporary folder (the movie is read from the image in place).
#
# usage: tests/window/disc_movie.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb-run (xvfb, xauth), python3, genisoimage.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ "${1:-}" != "--inner" ]; then
  bin=${1:-$root/build/twd3}
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --inner "$bin"
fi
bin=$2
work=$(mktemp -d /tmp/twd3-disc-movie.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export TMPDIR=$work/tmp
mkdir -p "$work/game" "$TMPDIR"
cp "$root/games/demo/night.avi" "$work/game/"
printf '*START\r\nAVI "night.avi"\r\nWAIT 42\r\nSTOPAVI\r\nCLICK\r\n' >"$work/game/0.txt"
"$root/scripts/make-disc" "$work/game" "$work/movie.cue" tone:1:440:100 >/dev/null ||
  { echo "disc_movie: FAIL: no image"; exit 1; }
rm -rf "$work/game"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw "$bin" "$work/movie.cue" \
  >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 80); do
  size=$(stat -c %s "$work/heard.raw" 2>/dev/null || echo 0)
  [ "$size" -gt $((44100 * 4 * 2)) ] && break
  sleep 0.1
done
# While the movie plays: the temporary folder holds its marker and nothing else.
written=$(find "$TMPDIR" -type f ! -name '.twd3-*' | wc -l)
listing=$(find "$TMPDIR")
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=
peak=$(python3 - "$work/heard.raw" <<'PY'
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
print(max((abs(s) for s in samples), default=0))
PY
)
echo "disc_movie: peak $peak, $written files written to the temporary folder"
if [ "$peak" -lt 1000 ] || [ "$written" -ne 0 ] || grep -q "the movie\|cannot read" "$work/err"; then
  echo "disc_movie: FAIL"
  echo "$listing"
  cat "$work/err"
  exit 1
fi
echo "disc_movie: ok"
