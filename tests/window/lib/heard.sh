# Sourced by the window tests that listen to the program on SDL's disk audio driver under a
# virtual X display. Set `root` (the repository) before sourcing, then:
#   under_xvfb ARGS...  runs the calling script again on a virtual display (virtual_display.sh) as "$0 --inner ARGS..."
#   make_work NAME      $work: a private folder holding the XDG folders, removed at exit together
#                       with a program still running
#   start_heard ARGS... starts "$bin" ARGS... with its sound in $work/heard.raw and its output in
#                       $work/out and $work/err; returns once two seconds were heard or
#                       ${HEARD_TRIES:-60} tenths of a second passed
#   stop_heard          ends it
#   peak_heard          prints the loudest sample heard (0 when nothing was)

under_xvfb() {
  exec "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh" -s "-screen 0 1024x768x24" "$0" --inner "$@"
}

pid=
make_work() {
  work=$(mktemp -d "/tmp/twd3-$1.XXXXXX")
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
}

start_heard() {
  rm -f "$work/heard.raw"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw "$bin" "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  local size
  for _ in $(seq "${HEARD_TRIES:-60}"); do
    size=$(stat -c %s "$work/heard.raw" 2>/dev/null || echo 0)
    [ "$size" -gt $((44100 * 4 * 2)) ] && break
    sleep 0.1
  done
}

stop_heard() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}

peak_heard() {
  python3 - "$work/heard.raw" <<'PY'
import array, os, sys
path = sys.argv[1]
samples = array.array("h", open(path, "rb").read() if os.path.exists(path) else b"")
print(max((abs(s) for s in samples), default=0))
PY
}
