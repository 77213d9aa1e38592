#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages), builds and runs the tests under a virtual X display.
# Usage: tools/run-tests.sh [--sanitize[=address|thread]]
#   (none)             every test, then a short smoke run of the benchmarks (build/)
#   --sanitize[=address] every test with AddressSanitizer and UBSan (build-asan/)
#   --sanitize=thread  the tests labelled "threaded" with ThreadSanitizer (build-tsan/)
# Sanitizer runs fail on any report from a test or from a process it started; ASan and TSan
# reports are kept in <build folder>/sanitizer-logs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/tools/install-deps.sh"
build_dir=$(bash "$root/tools/build.sh" "$@" | tail -n 1)

# QtWebEngine refuses its sandbox as root; tests and CI run as root.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
# No session bus on a test display: without an address, Qt's D-Bus connection (accessibility,
# platform theme) has libdbus fork to start one, and under the sanitizers that child can hang in
# the allocator and with it the program's start.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent"

ctest_args=(--output-on-failure -j"$(nproc)")
if [ "${1:-}" = "--sanitize=thread" ]; then
  ctest_args+=(-L threaded)
fi

cd "$build_dir"
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest "${ctest_args[@]}"
