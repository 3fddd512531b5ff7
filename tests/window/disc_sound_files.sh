#!/bin/bash
# The window plays a game from a cue whose track 2 is a sound file (FLAC, Ogg Vorbis, a 22 kHz mono
# WAVE) on a virtual X display, the sound going to SDL's disk audio driver: the tone is heard at
# its level and pitch, decoded and brought to the card's 44.1 kHz stereo.
#
# usage: tests/window/disc_sound_files.sh TWD3_BINARY MAKE_DEMO_MEDIA_BINARY
# Needs: xvfb, xauth, python3, genisoimage.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/lib/heard.sh"
[ "${1:-}" != "--inner" ] && under_xvfb "$1" "$2"
bin=$2 make_media=$3
make_work disc-sound
# The data track from make-disc; the audio track the sheet names is a sound file beside it.
"$root/scripts/make-disc" "$root/tests/scenarios/media_cd_loop/game" "$work/game.cue" \
  tone:1:440:100 >/dev/null || { echo "disc_sound_files: FAIL: no image"; exit 1; }
"$make_media" --tone "$work/track02.flac" flac flac 4 441 12000 44100 &&
  "$make_media" --tone "$work/track02.ogg" libvorbis ogg 4 441 12000 44100 ||
  { echo "disc_sound_files: FAIL: no sound files"; exit 1; }
python3 - "$work/track02.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(22050)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 441 * i / 22050)))
                           for i in range(4 * 22050)))
PY
# Plays the image for two seconds of sound at the card's pace; says the loudest sample and the
# tone's rising zero crossings in one second of it.
hear() {  # SOUND_FILE
  cat >"$work/sound.cue" <<CUE
FILE "game.bin" BINARY
  TRACK 01 MODE1/2352
    INDEX 01 00:00:00
FILE "$1" WAVE
  TRACK 02 AUDIO
    INDEX 01 00:00:00
CUE
  start_heard "$work/sound.cue"
  stop_heard
  python3 - "$work/heard.raw" <<'PY' || { cat "$work/err" >&2; echo 0 0; }
import array, sys
s = array.array("h", open(sys.argv[1], "rb").read())
left = s[0::2]
start = next(i for i, v in enumerate(left) if v != 0) + 2205
second = left[start:start + 44100]
crossings = sum(1 for a, b in zip(second, second[1:]) if a < 0 <= b)
print(max(abs(v) for v in s), crossings if len(second) == 44100 else 0)
PY
}
for sound in track02.flac track02.ogg track02.wav; do
  read -r peak crossings < <(hear "$sound")
  echo "disc_sound_files: $sound: peak $peak, $crossings crossings a second"
  [ "$peak" -gt 10000 ] && [ "$peak" -le 13500 ] && [ "$crossings" -ge 436 ] &&
    [ "$crossings" -le 446 ] || { echo "disc_sound_files: FAIL on $sound"; cat "$work/err"; exit 1; }
  grep -q "does not play" "$work/err" && { echo "disc_sound_files: FAIL"; cat "$work/err"; exit 1; }
done
echo "disc_sound_files: ok"
