#!/bin/bash
# The window plays a game from its cue/bin image on a virtual X display, the sound going to SDL's
# disk audio driver: the game's "CD 2" is heard from the image's track 2 (a loud tone; tracks 3
# and 4 are quiet ones), and at half the volume when the player set the volume to 50.
#
# usage: tests/window/disc_audio.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb-run (xvfb, xauth), python3, genisoimage.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ "${1:-}" != "--inner" ]; then
  bin=${1:-$root/build/twd3}
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --inner "$bin"
fi
bin=$2
work=$(mktemp -d /tmp/twd3-disc-audio.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
"$root/scripts/make-disc" "$root/tests/scenarios/media_cd_loop/game" "$work/game.cue" \
  tone:3:440:12000 tone:3:440:3000 tone:3:440:3000 || { echo "disc_audio: FAIL: no image"; exit 1; }
# Plays the image for three seconds of sound at the card's pace and says the loudest sample.
hear() {
  rm -f "$work/heard.raw"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw "$bin" "$work/game.cue" \
    >"$work/out" 2>"$work/err" &
  pid=$!
  for _ in $(seq 60); do
    size=$(stat -c %s "$work/heard.raw" 2>/dev/null || echo 0)
    [ "$size" -gt $((44100 * 4 * 2)) ] && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  python3 - "$work/heard.raw" <<'PY' || { cat "$work/err" >&2; echo 0; }
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
print(max((abs(s) for s in samples), default=0))
PY
}
peak=$(hear)
echo "disc_audio: peak $peak"
[ "$peak" -gt 10000 ] && [ "$peak" -le 12001 ] || { echo "disc_audio: FAIL"; exit 1; }
# The player's volume setting scales the CD too.
mkdir -p "$work/config/twd3"
printf '[player]\nvolume = 50\n' >"$work/config/twd3/settings.ini"
peak=$(hear)
echo "disc_audio: peak $peak at half volume"
[ "$peak" -gt 5000 ] && [ "$peak" -le 6001 ] || { echo "disc_audio: FAIL at half volume"; exit 1; }
echo "disc_audio: ok"
