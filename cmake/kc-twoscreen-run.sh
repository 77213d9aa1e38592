#!/bin/sh
# Runs a program on two side-by-side screens: a nested Xephyr server (1920x1080 and 1366x768 as
# one Xinerama desktop, no RandR, so Qt sees screen 1 at 1920,0) inside a virtual X display of
# its own. Usage: kc-twoscreen-run.sh <program> [args...]
set -eu
if [ -z "${KC_TWOSCREEN_INNER:-}" ]; then
  KC_TWOSCREEN_INNER=1 exec xvfb-run -a -s "-screen 0 3400x1200x24" "$0" "$@"
fi

fdfile=$(mktemp)
exec 3>"$fdfile"
# -displayfd: the server picks a free display number and writes it once it accepts clients.
Xephyr -displayfd 3 -screen 1920x1080 -screen 1366x768 +xinerama -extension RANDR -nolisten tcp -ac \
  >/dev/null 2>&1 &
xephyr=$!
trap 'kill $xephyr 2>/dev/null; wait $xephyr 2>/dev/null; rm -f "$fdfile"' EXIT
n=0
while [ ! -s "$fdfile" ]; do
  n=$((n + 1))
  if [ $n -gt 100 ] || ! kill -0 $xephyr 2>/dev/null; then
    echo "kc-twoscreen-run: Xephyr did not start" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(head -n1 "$fdfile" | tr -d '[:space:]')
export DISPLAY
set +e
"$@"
status=$?
exit $status
