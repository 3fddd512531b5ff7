#!/usr/bin/env bash
# The demo game as a disc image made by scripts/make-demo-disc, played headless from the cue, from a
# folder that holds only the image, and from the folder itself: the same output, the same media
# commands (but the movie's open, which names the file below the image's path, read from it in
# place). Bad images end with a message naming the file and status 2.
# usage: demo_disc.sh TWD3_HEADLESS TWD3_CHECK SOURCE_DIR
set -euo pipefail
headless=$1 check=$2 root=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT
export XDG_DATA_HOME=$tmp/data HOME=$tmp/home
"$root/scripts/make-demo-disc" "$tmp/disc" >/dev/null
mkdir -p "$tmp/only" && cp "$tmp/disc/demo.cue" "$tmp/disc/demo.bin" "$tmp/only/"
cp -r "$root/games/demo" "$tmp/folder"

"$check" "$tmp/disc/demo.cue"
"$check" "$tmp/only"

events="$tmp/events"
# Through the pictures, the sound and the movie and back to the top.
{
  echo state
  for _ in $(seq 14); do printf '%s\n' 'click 10 10' 'advance 3000' state; done
  printf '%s\n' 'media-end myavi' 'advance 3000' state close state
} >"$events"
run() {  # GAME NAME
  "$headless" --limit 60000 --events "$events" --mci-log "$tmp/$2.mci" "$1" >"$tmp/$2.out" \
    2>"$tmp/$2.err" || true
}
run "$tmp/folder" folder
run "$tmp/disc/demo.cue" cue
run "$tmp/only" only
# The movie is named by where it plays from, the MIDI copy by the run's temporary folder; everything
# else is alike.
strip() { sed -e 's/^open .* type avivideo/open MOVIE type avivideo/; s#twd3-[A-Za-z0-9]\{6\}#TEMP#g' "$1"; }
diff "$tmp/folder.out" "$tmp/cue.out"
diff "$tmp/folder.out" "$tmp/only.out"
diff <(strip "$tmp/folder.mci") <(strip "$tmp/cue.mci")
grep -q "play myavi" "$tmp/cue.mci"
# The movie is named on the disc, not as a copy: nothing is extracted to play it.
grep -qF "open $tmp/disc/demo.cue\night.avi type avivideo" "$tmp/cue.mci"
grep -qF "open $tmp/only/demo.cue\night.avi type avivideo" "$tmp/only.mci"
if grep -q "movie" "$tmp/cue.err" "$tmp/only.err"; then
  echo "the movie on the disc was refused:"
  cat "$tmp/cue.err"
  exit 1
fi
[ -s "$tmp/cue.out" ]

# A game playing CD music from its image: the same commands and answers as from track files
# (tests/scenarios/media_cd_loop), the disc's tracks 2 to 4 made as tones.
loop=$root/tests/scenarios/media_cd_loop
mkdir -p "$tmp/loop"
"$root/scripts/make-disc" "$loop/game" "$tmp/loop/loop.cue" tone:1:440:4000 tone:1:550:4000 \
  tone:1:660:4000
"$headless" --events "$loop/events" --mci-log "$tmp/loop.mci" "$tmp/loop/loop.cue" >"$tmp/loop.out"
diff "$loop/expected" "$tmp/loop.out"
diff "$loop/mci.expected" "$tmp/loop.mci"

# Plain ISO 9660 names are upper case by rule: no name is found "only by ignoring case" on such a
# disc, as it is on a Rock Ridge one whose file is spelled otherwise.
genisoimage -quiet -o "$tmp/plain.iso" "$tmp/folder"
"$check" "$tmp/plain.iso" >"$tmp/plain.check" 2>&1
if grep -q "ignoring case" "$tmp/plain.check"; then cat "$tmp/plain.check"; exit 1; fi
mv "$tmp/folder/tune.mid" "$tmp/folder/Tune.MID"
genisoimage -quiet -R -o "$tmp/rock.iso" "$tmp/folder"
"$check" "$tmp/rock.iso" >"$tmp/rock.check" 2>&1 || true
grep -q '"tune.mid" is found only by ignoring case: the file is "Tune.MID"' "$tmp/rock.check" ||
  { cat "$tmp/rock.check"; exit 1; }

# A disc whose 0.txt cannot be read (its record points past the end of the disc) says so, not that
# *START is missing.
python3 - "$tmp/rock.iso" "$tmp/unreadable.iso" <<'PY'
import struct, sys
iso = bytearray(open(sys.argv[1], 'rb').read())
root = struct.unpack_from('<I', iso, 16 * 2048 + 156 + 2)[0] * 2048
at = iso.index(b'0.TXT;1', root) - 33
struct.pack_into('<I', iso, at + 2, 0x7fffff)
struct.pack_into('>I', iso, at + 6, 0x7fffff)
open(sys.argv[2], 'wb').write(iso)
PY
"$headless" --limit 1000 "$tmp/unreadable.iso" >"$tmp/unreadable.out" 2>"$tmp/unreadable.err" || true
grep -qx '\[box\] twd3 | シナリオファイル0.txtを読み込めません' "$tmp/unreadable.out" ||
  { cat "$tmp/unreadable.out" "$tmp/unreadable.err"; exit 1; }
# The C library's words for EIO: glibc's, or musl's in the web build.
grep -Eq 'cannot read 0.txt: (Input/output|I/O) error' "$tmp/unreadable.err" ||
  { cat "$tmp/unreadable.err"; exit 1; }

# Bad images: the file and the fault named, status 2, as for a missing game folder.
head -c 100000 "$tmp/disc/demo.bin" >"$tmp/cut.bin"
sed 's/demo.bin/cut.bin/' "$tmp/disc/demo.cue" >"$tmp/cut.cue"
sed 's/demo.bin/gone.bin/' "$tmp/disc/demo.cue" >"$tmp/gone.cue"
for bad in cut.cue gone.cue; do
  for program in "$headless" "$check"; do
    status=0
    "$program" "$tmp/$bad" >/dev/null 2>"$tmp/bad.err" </dev/null || status=$?
    [ "$status" -eq 2 ] || { echo "$program $bad: status $status"; cat "$tmp/bad.err"; exit 1; }
    grep -q "$bad" "$tmp/bad.err" || { echo "$program $bad:"; cat "$tmp/bad.err"; exit 1; }
  done
done
echo ok
