#!/bin/bash
# The window plays a game from its cue/bin image on a virtual X display, the sound going to SDL's
# disk audio driver: the game's "CD 2" is heard from the image's track 2 (a loud tone; tracks 3
# and 4 are quiet ones), and at half the volume when the player set the volume to 50.
#
# usage: tests/window/disc_audio.sh [TWD3_BINARY]   (default: build/twd3 under the repository)
# Needs: xvfb, xauth, python3, genisoimage.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib/heard.sh"
[ "${1:-}" != "--inner" ] && under_xvfb "${1:-$root/build/twd3}"
bin=$2
make_work disc-audio
"$root/scripts/make-disc" "$root/tests/scenarios/media_cd_loop/game" "$work/game.cue" \
  tone:3:440:12000 tone:3:440:3000 tone:3:440:3000 || { echo "disc_audio: FAIL: no image"; exit 1; }
# Plays the image for three seconds of sound at the card's pace and says the loudest sample.
hear() {
  start_heard "$work/game.cue"
  stop_heard
  peak_heard || { cat "$work/err" >&2; echo 0; }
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
