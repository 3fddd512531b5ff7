#!/usr/bin/python3
"""twd3-headless's --text-out into pipes: one nobody reads is refused at once, and a reader that
goes away ends the stream with one warning while the route plays on (no SIGPIPE, status 141).

usage: pipes.py TWD3_HEADLESS SOURCE_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile

headless, source = sys.argv[1], sys.argv[2]
# A copy: the game writes what was read beside itself.
game = os.path.join(tempfile.mkdtemp(), "game")
shutil.copytree(os.path.join(source, "tests", "scenarios", "text_out", "game"), game)
route = open(os.path.join(source, "tests", "scenarios", "text_out", "events")).read()
failures = []


def expect(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")


with tempfile.TemporaryDirectory() as folder:
    # A FIFO with no reader: said at once and bad usage's status, never a silent wait.
    fifo = os.path.join(folder, "fifo")
    os.mkfifo(fifo)
    try:
        run = subprocess.run([headless, "--text-out", fifo, game], capture_output=True,
                             text=True, timeout=60)
        expect("fifo status", run.returncode == 2, run.returncode)
        expect("fifo reason", "nobody reads" in run.stderr, run.stderr)
    except subprocess.TimeoutExpired:
        expect("fifo", False, "the runner waited for a reader")

# A reader that takes the first line and goes; the route goes on after it has gone.
read_end, write_end = os.pipe()
runner = subprocess.Popen([headless, "--events", "-", "--text-out", f"/dev/fd/{write_end}", game],
                          stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, pass_fds=(write_end,), text=True)
os.close(write_end)
# The runner starts the game at its first event line.
runner.stdin.write("tick\n")
runner.stdin.flush()
with os.fdopen(read_end, "rb") as reader:
    first = reader.readline()
expect("first line", first.startswith(b'{"event":"caption"'), first)
try:
    _, errors = runner.communicate(route, timeout=60)
    expect("status", runner.returncode == 0, f"{runner.returncode} {errors}")
    expect("one warning", errors.count("stopped: its reader went away") == 1, errors)
except subprocess.TimeoutExpired:
    runner.kill()
    expect("reader gone", False, "the runner did not end")

shutil.rmtree(os.path.dirname(game), ignore_errors=True)
for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
