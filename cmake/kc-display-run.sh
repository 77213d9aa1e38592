#!/bin/sh
# Runs a program on an X server of its own.
# Usage: kc-display-run.sh private <WxHxD> <program> [args...]   one Xvfb screen of that size
#        kc-display-run.sh twoscreen <program> [args...]         two side-by-side screens: a nested
#          Xephyr (1920x1080 and 1366x768 as one Xinerama desktop, no RandR, so Qt sees screen 1
#          at 1920,0) inside an Xvfb
#        kc-display-run.sh lesson <program> [args...]            the two-screen display, and beside it a
#          smaller one (1280x800) named by KC_SMALL_DISPLAY, for a classroom of another screen size
# Each server picks its display number itself (-displayfd) and reports it once it accepts
# clients, so any number of these and of other test runs can start at once.
set -eu

servers=""
fdfiles=""
cleanup() {
  for pid in $servers; do kill "$pid" 2>/dev/null || true; done
  for pid in $servers; do wait "$pid" 2>/dev/null || true; done
  rm -f $fdfiles
}
trap cleanup EXIT

# start_server <command...>: starts an X server with -displayfd and sets DISPLAY to it.
start_server() {
  fdfile=$(mktemp)
  fdfiles="$fdfiles $fdfile"
  "$@" -displayfd 3 3>"$fdfile" >/dev/null 2>&1 &
  pid=$!
  servers="$pid $servers"
  n=0
  while [ ! -s "$fdfile" ]; do
    n=$((n + 1))
    if [ $n -gt 300 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "kc-display-run: $1 did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
  DISPLAY=:$(head -n1 "$fdfile" | tr -d '[:space:]')
  export DISPLAY
}

mode=$1
shift
case "$mode" in
  private)
    screen=$1
    shift
    start_server Xvfb -screen 0 "$screen" -nolisten tcp
    ;;
  twoscreen|lesson)
    if [ "$mode" = lesson ]; then
      start_server Xvfb -screen 0 1280x800x24 -nolisten tcp
      KC_SMALL_DISPLAY=$DISPLAY
      export KC_SMALL_DISPLAY
    fi
    start_server Xvfb -screen 0 3400x1200x24 -nolisten tcp
    start_server Xephyr -screen 1920x1080 -screen 1366x768 +xinerama -extension RANDR -nolisten tcp -ac
    ;;
  *)
    echo "kc-display-run: unknown mode '$mode' (private, twoscreen or lesson)" >&2
    exit 2
    ;;
esac

set +e
"$@"
status=$?
exit $status
