#!/usr/bin/env bash
# Configures and builds into a build folder and prints the folder's path on the last line.
# Usage: tools/build.sh [--sanitize[=address|thread]] [extra cmake -D options]
#   (none)             everything, in build/
#   --sanitize[=address] everything but the benchmarks with AddressSanitizer and UBSan, in build-asan/
#   --sanitize=thread  the tests labelled "threaded" and what they start, with ThreadSanitizer, in build-tsan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
targets=()
case "${1:-}" in
  --sanitize|--sanitize=address)
    shift
    build_dir="$root/build-asan"
    cmake_args+=(-DKC_SANITIZE=address -DKC_BUILD_BENCH=OFF)
    ;;
  --sanitize=thread)
    shift
    build_dir="$root/build-tsan"
    cmake_args+=(-DKC_SANITIZE=thread -DKC_BUILD_BENCH=OFF)
    targets=(--target kc_threaded_tests)
    ;;
  --sanitize=*)
    echo "build.sh: unknown sanitizer '${1#--sanitize=}' (address or thread)" >&2
    exit 2
    ;;
esac
cmake -S "$root" -B "$build_dir" "${cmake_args[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
echo "$build_dir"
