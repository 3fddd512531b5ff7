#!/bin/bash
# Start time, peak memory and idle CPU of twd3 on a page of text over a picture, side by side with
# ONScripter (Debian's onscripter package, a peer runtime for NScripter games) on the same
# picture and text, on a virtual X display. Figures go to standard output.
#
# usage: bench/start.sh [TWD3_BINARY] [RUNS]   (default: build/twd3, 5 runs)
# Needs: xvfb-run, xdotool; onscripter for the comparison (apt-get install onscripter).
#
# - window: from the program's start until its window is visible (polled every 10 ms; the same
#   measure for both programs)
# - first frame: twd3's own count from the process's start until its first picture was presented
#   (TWD3_REPORT_START)
# - peak RSS: VmHWM after 3 s, the page on the screen
# - idle CPU: user + system time over 10 s of waiting for a click, in % of one core
# - libraries: the shared libraries mapped with the page on the screen, and their files' total size
#
# Figures (medians of 5, Xvfb, a shared 2-core machine under heavy load from other builds, so
# only figures of one run compare; before = FFmpeg, FluidSynth, SDL2_mixer, libspeechd and
# libwebsockets linked and the menu's font read whole; after = loaded when first needed, font mapped):
#   run 1   before: twd3 window 1539 ms, 60.6 MB, 178 libraries (179.5 MB); onscripter 812 ms, 55.0 MB
#   run 1   after (font still read whole): twd3 950 ms, 39.8 MB, 70 (57.0 MB); onscripter 845 ms
#   run 2   before: twd3 3025 ms, 60.5 MB; onscripter 1608 ms
#   run 2   after:  twd3 1300 ms, 29.1 MB, 70 libraries (57.0 MB); onscripter 1764 ms, 55.0 MB
# On the same machine at rest (load 1.9), with the CD drive's libraries linked (libcdio, 3 more):
#   run 3   after:  twd3 194 ms, 29.7 MB, 73 libraries (57.3 MB); onscripter 338 ms, 54.8 MB

set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inner" ]; then
  bin=${1:-$here/../build/twd3}
  bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
  [ -x "$bin" ] || { echo "start: no program at $bin"; exit 1; }
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --inner "$bin" "${2:-5}"
fi
bin=$2
runs=$3
work=$(mktemp -d /tmp/twd3-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work

# The same page for both: the demo's sky and two lines of text, then a click wait.
text1=$(printf '\x82\xb1\x82\xea\x82\xcd\x83\x65\x83\x58\x83\x67\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\x81\x42')
mkdir -p "$work/twd3" "$work/peer"
cp "$here/../games/demo/sky.jpg" "$work/twd3/sky.jpg"
cp "$here/../games/demo/sky.jpg" "$work/peer/sky.jpg"
printf '*START\r\nBG "SKY.JPG"\r\nPRINT 0\r\n%s@\r\n%s\\\r\nEND\r\n' "$text1" "$text1" >"$work/twd3/0.txt"
printf '*define\r\ngame\r\n*start\r\nbg "sky.jpg",1\r\n%s@\r\n%s\\\r\nend\r\n' "$text1" "$text1" \
  >"$work/peer/0.txt"
ln -s /usr/share/fonts/opentype/ipafont-mincho/ipam.ttf "$work/peer/default.ttf" 2>/dev/null ||
  ln -s "$(fc-match -f '%{file}' 'IPAMincho')" "$work/peer/default.ttf"

now_ms() { date +%s%3N; }

# measure NAME DIR COMMAND…: one run; prints "window_ms first_ms rss_kb cpu_pct libs size_mb".
measure() {
  local dir=$1
  shift
  local start pid win="" first=-
  start=$(now_ms)
  (cd "$dir" && TWD3_REPORT_START=1 exec "$@" >"$work/out" 2>"$work/err") &
  pid=$!
  while [ -z "$win" ] && [ $(($(now_ms) - start)) -lt 10000 ]; do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -z "$win" ] && sleep 0.01
  done
  local shown=$(($(now_ms) - start))
  [ -z "$win" ] && shown=-
  sleep 3
  local line
  line=$(grep -m1 "first frame" "$work/err")
  [ -n "$line" ] && first=$(echo "$line" | awk '{print $3}')
  local rss
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  local libs
  libs=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" 2>/dev/null | sort -u |
    xargs -r stat -L -c %s | awk '{n++; s += $1} END {printf "%d %.1f", n, s / 1048576}')
  local tck u0 s0 u1 s1
  tck=$(getconf CLK_TCK)
  read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$pid/stat")
  sleep 10
  read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$pid/stat")
  local cpu
  cpu=$(awk -v t=$(((u1 + s1) - (u0 + s0))) -v h="$tck" 'BEGIN { printf "%.2f", 100 * t / h / 10 }')
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "$shown $first ${rss:-?} $cpu ${libs:-? ?}"
}

report() {
  local name=$1
  shift
  echo "$name: window ms, first frame ms, peak RSS kB, idle CPU %, libraries, their MB (a line a run)"
  local lines=""
  for _ in $(seq "$runs"); do
    local line
    line=$(measure "$@")
    echo "  $line"
    lines+="$line"$'\n'
  done
  median() { printf '%s' "$lines" | awk -v c="$1" '$c != "-" {print $c}' | sort -n |
    awk '{v[NR] = $1} END {print NR ? v[int((NR + 1) / 2)] : "-"}'; }
  echo "  median: window $(median 1) ms, peak RSS $(median 3) kB"
}

report twd3 "$work/twd3" "$bin" .
peer=$(command -v onscripter || echo /usr/games/onscripter)
if [ -x "$peer" ]; then
  report onscripter "$work/peer" "$peer" -r .
else
  echo "onscripter: not installed (apt-get install onscripter); no comparison"
fi
