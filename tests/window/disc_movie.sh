#!/bin/bash
# The window plays the demo's movie from a cue/bin image on a virtual X display, the sound going to
# SDL's disk audio driver: the movie's sound is heard, nothing is refused, and nothing is written
# to the program's temporary folder (the movie is read from the image in place).
#
# usage: tests/window/disc_movie.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb, xauth, python3, genisoimage.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib/heard.sh"
[ "${1:-}" != "--inner" ] && under_xvfb "${1:-$root/build/twd3}"
bin=$2
make_work disc-movie
export TMPDIR=$work/tmp
mkdir -p "$work/game" "$TMPDIR"
cp "$root/games/demo/night.avi" "$work/game/"
printf '*START\r\nAVI "night.avi"\r\nWAIT 42\r\nSTOPAVI\r\nCLICK\r\n' >"$work/game/0.txt"
"$root/scripts/make-disc" "$work/game" "$work/movie.cue" tone:1:440:100 >/dev/null ||
  { echo "disc_movie: FAIL: no image"; exit 1; }
rm -rf "$work/game"
HEARD_TRIES=80 start_heard "$work/movie.cue"
# While the movie plays: the temporary folder holds its marker and nothing else.
written=$(find "$TMPDIR" -type f ! -name '.twd3-*' | wc -l)
listing=$(find "$TMPDIR")
stop_heard
peak=$(peak_heard)
echo "disc_movie: peak $peak, $written files written to the temporary folder"
if [ "$peak" -lt 1000 ] || [ "$written" -ne 0 ] || grep -q "the movie\|cannot read" "$work/err"; then
  echo "disc_movie: FAIL"
  echo "$listing"
  cat "$work/err"
  exit 1
fi
echo "disc_movie: ok"
