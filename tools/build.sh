#!/usr/bin/env bash
# Configures and builds everything into a build folder (default: build, or build-asan with
# --sanitize). Usage: tools/build.sh [--sanitize] [extra cmake -D options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build_dir="$root/build-asan"
  cmake_args+=(-DKC_SANITIZE=ON)
fi
cmake -S "$root" -B "$build_dir" "${cmake_args[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
echo "$build_dir"
