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
# Every QtTest executable and a smoke run of each benchmark (few iterations, no timing judged).
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j"$(nproc)"
