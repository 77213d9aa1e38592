#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages), builds everything and runs every test under a
# virtual X display, then a short smoke run of the benchmarks.
# Usage: tools/run-tests.sh [--sanitize]   (--sanitize: ASan+UBSan build in build-asan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/tools/install-deps.sh"
build_dir=$(bash "$root/tools/build.sh" "$@" | tail -n 1)

# QtWebEngine refuses its sandbox as root; tests and CI run as root.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
if [ "${1:-}" = "--sanitize" ]; then
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

cd "$build_dir"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j"$(nproc)" || status=$?

# Benchmarks: a smoke run with few iterations (no timing is judged here).
if [ $status -eq 0 ] && [ -d "$build_dir/bench" ]; then
  for b in "$build_dir"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== smoke run: $(basename "$b")"
    "$b" --benchmark_min_time=0.01 >/dev/null || { echo "benchmark $(basename "$b") failed"; status=1; }
  done
fi
exit $status
