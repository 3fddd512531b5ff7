# Sourced by the install tests, which set `prefix`, `work` and `source` and define `fail`:
# installed_play plays the installed demo with the installed twd3-headless, then starts the
# installed twd3 on a virtual display in a folder with no game and waits until its list of games
# offers the demo. The window program is left running as $pid, for the caller to end.
installed_play() {
  local demo=$prefix/share/twd3/games/demo
  export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
  "$prefix/bin/twd3-headless" --limit 20000 "$demo" >"$work/headless.log" 2>&1 ||
    fail "the installed twd3-headless on the demo: $(tail -3 "$work/headless.log")"
  mkdir "$work/empty"
  cat >"$work/window.sh" <<INNER
cd "$work/empty" && TWD3_SDL_DEBUG=1 exec "$prefix/bin/twd3" 2>"$work/window.log"
INNER
  "$source/tests/window/lib/virtual_display.sh" bash "$work/window.sh" &
  pid=$!
  for _ in $(seq 300); do
    grep -qx "picker shows list of 1 games" "$work/window.log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the installed twd3 does not offer the demo: $(cat "$work/window.log" 2>/dev/null)"
}
