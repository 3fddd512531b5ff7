#!/bin/bash
# The Debian package of a build (cpack -G DEB, as scripts/package makes it): its dependencies
# found by dpkg-shlibdeps, installed by dpkg into an empty root of its own, the installed
# programs playing from there (the headless one the demo; the window one, on a virtual display,
# offering the demo in its list), then purged, leaving nothing behind.
#
# usage: tests/install/package.sh BUILD_DIR SOURCE_DIR
# Needs: dpkg-dev, xvfb, xauth; root (dpkg's database of the empty root), else it is skipped.
set -u
build=$1 source=$2
[ "$(id -u)" -eq 0 ] || { echo "package: skipped (needs root)"; exit 77; }
work=$(mktemp -d /tmp/twd3-package.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package: FAIL: $*"
  exit 1
}
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/out/twd3_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package made"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libavcodec libfluidsynth fonts-ipafont-gothic; do
  [[ $depends == *$lib* ]] || fail "Depends lacks $lib: $depends"
done

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The empty root has no libraries of its own: the programs run on this machine's.
dpkg=(dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null)
"${dpkg[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(tail -5 "$work/dpkg.log")"
prefix=$root/usr
[ -x "$prefix/bin/twd3" ] && [ -f "$prefix/lib/twd3/twd3-media.so" ] || fail "the programs are not in place"
. "$source/tests/install/installed_play.sh"
installed_play
kill "$pid"; wait "$pid" 2>/dev/null; pid=

"${dpkg[@]}" --purge twd3 >"$work/purge.log" 2>&1 || fail "dpkg --purge: $(tail -5 "$work/purge.log")"
left=$(find "$root" -path "$root/var" -prune -o -type f -print | head -5)
[ -z "$left" ] || fail "the purge left $left"
echo "package: ok"
