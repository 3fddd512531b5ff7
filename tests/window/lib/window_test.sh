# Sourced by the window tests that drive the program on a virtual display of their own:
#   name=NAME; . "$(dirname "$0")/lib/window_test.sh" "$@"
# The first time, it runs the calling script again on a virtual display, as "$0 --inner BINARY"
# (BINARY: $1, default build/twd3 under the repository), through `display_wrapper` (an array:
# a command to put between them, e.g. dbus-run-session --) when the test sets one. Inside, it
# gives the test:
#   here, bin       the test's folder and the program
#   work            a private folder holding the XDG folders, removed at exit together with the
#                   program still running as $pid (and whatever `cleanup_extra` ends)
#   fail MESSAGE    says the test failed, with the program's standard error ($work/err) and what
#                   `fail_extra` shows, and ends
#   until_true CMD  waits up to 30 s for CMD to succeed
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != "--inner" ]; then
  bin=${1:-$here/../../build/twd3}
  bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
  [ -x "$bin" ] || { echo "$name: FAIL: no program at $bin"; exit 1; }
  exec "$here/lib/virtual_display.sh" -s "-screen 0 1024x768x24" \
    ${display_wrapper[@]+"${display_wrapper[@]}"} "$0" --inner "$bin"
fi
bin=$2
work=$(mktemp -d "/tmp/twd3-$name.XXXXXX")
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  declare -F cleanup_extra >/dev/null && cleanup_extra
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$name: FAIL: $*"
  [ -f "$work/err" ] && sed 's/^/  | /' "$work/err"
  declare -F fail_extra >/dev/null && fail_extra
  exit 1
}
until_true() {
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  return 1
}
