#!/bin/bash
# `cmake --install` of a build under a prefix: the programs and the players' module, the demo
# game, a desktop entry and metainfo that their validators accept, the icons, manual pages that
# man reads without a warning; the installed programs then play: the headless one the demo, the
# window one (on a virtual display) offering the installed demo in its list of games.
#
# usage: tests/install/install_tree.sh BUILD_DIR SOURCE_DIR
# Needs: desktop-file-utils, appstream, man-db, xvfb, xauth.
set -u
build=$1 source=$2
work=$(mktemp -d /tmp/twd3-install.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "install_tree: FAIL: $*"
  exit 1
}
prefix=$work/root/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(tail -3 "$work/install.log")"

files=(
  bin/twd3 lib/twd3/twd3-media.so bin/twd3-headless bin/twd3-check bin/twd3-scp
  share/twd3/games/demo/0.txt share/applications/twd3.desktop
  share/icons/hicolor/scalable/apps/twd3.svg share/icons/hicolor/48x48/apps/twd3.png
  share/icons/hicolor/256x256/apps/twd3.png
  share/man/man1/twd3.1.gz share/man/man1/twd3-headless.1.gz share/man/man1/twd3-check.1.gz
  share/man/man1/twd3-scp.1.gz share/doc/twd3/changelog.gz share/doc/twd3/copyright
)
for f in "${files[@]}"; do [ -s "$prefix/$f" ] || fail "no $f"; done
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null | head -1)
[ -n "$metainfo" ] || fail "no metainfo"

desktop-file-validate "$prefix/share/applications/twd3.desktop" >"$work/desktop.log" 2>&1 ||
  fail "desktop entry: $(cat "$work/desktop.log")"
appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 ||
  fail "metainfo: $(cat "$work/metainfo.log")"
for page in "$prefix"/share/man/man1/*.1.gz; do
  said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$said" ] || fail "$(basename "$page"): $said"
  LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q -- "--version" ||
    fail "$(basename "$page") has no options"
done

# The installed programs find what they need in the tree they were installed in.
"$prefix/bin/twd3-check" "$prefix/share/twd3/games/demo" >"$work/check.log" 2>&1 ||
  fail "twd3-check on the demo"
. "$source/tests/install/installed_play.sh"
installed_play
echo "install_tree: ok"
