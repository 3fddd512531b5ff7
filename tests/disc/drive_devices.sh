#!/usr/bin/env bash
# A device given as the game that is no CD drive, or no device at all: one line naming it and
# what is wrong, status 2, from the runner and the checker alike.
# usage: drive_devices.sh TWD3_HEADLESS TWD3_CHECK
set -euo pipefail
headless=$1 check=$2
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for case in "/dev/null|/dev/null: not a CD drive" \
            "/dev/twd3-no-such-drive|no game folder or disc image /dev/twd3-no-such-drive"; do
  device=${case%%|*} message=${case#*|}
  for program in "$headless" "$check"; do
    status=0
    "$program" "$device" >/dev/null 2>"$err" </dev/null || status=$?
    [ "$status" -eq 2 ] || { echo "$program $device: status $status"; cat "$err"; exit 1; }
    [ "$(wc -l <"$err")" -eq 1 ] && grep -qF "$message" "$err" ||
      { echo "$program $device:"; cat "$err"; exit 1; }
  done
done
echo ok
