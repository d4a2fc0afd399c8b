#!/usr/bin/env bash
# Runs a command on an X display of its own, of the given size, started here and stopped after:
#   own_display.sh 1024x600 COMMAND...
# Tests that press real keys need it: keys go to the window that has the focus, and the windows
# of other tests on a shared display could take it.
set -euo pipefail
size=$1
shift
number=$(mktemp)
Xvfb -displayfd 5 -screen 0 "${size}x24" -nolisten tcp 5>"$number" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$number"' EXIT
for _ in $(seq 100); do
  [ -s "$number" ] && break
  sleep 0.1
done
if [ ! -s "$number" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
display=":$(head -n1 "$number")"
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display POTHIVAN_OWN_DISPLAY=1 "$@"
