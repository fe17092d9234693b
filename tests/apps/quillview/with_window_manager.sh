#!/bin/sh
# Runs a command under a window manager on the X server of DISPLAY: starts openbox, waits
# until it manages the screen, runs the command and stops openbox again; exits with the
# command's status; what openbox says goes to standard error.
# with_window_manager.sh COMMAND [ARG...]
set -u
ready=$(mktemp -u "${TMPDIR:-/tmp}/quill_wm.XXXXXX")
openbox --startup "touch $ready" >&2 &
wm=$!
tries=0
while [ ! -e "$ready" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 400 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "with_window_manager.sh: openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
rm -f "$ready"
"$@"
status=$?
kill "$wm"
wait "$wm" 2>/dev/null
exit "$status"
