#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer, UBSan) into build-fuzz/ and runs each
# from its seed corpus: one million runs by default, or for S seconds. Stops at the first crash,
# hang (1 s per input), leak, UB report or failed check, naming the harness and the input it kept.
#   tools/fuzz.sh [--runs N | --seconds S] [harness...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KC_FUZZ_BUILD_DIR:-$root/build-fuzz}

runs=1000000
seconds=
harnesses=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; seconds=; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    -h|--help) sed -n 2,5p "$0"; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) harnesses+=("$1"); shift ;;
  esac
done

bash tools/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKC_FUZZ=ON > /dev/null
cmake --build "$build" -j "${KC_FUZZ_JOBS:-$(nproc)}" --target kc_fuzz_targets

if [ ${#harnesses[@]} -eq 0 ]; then
  for seeds in tests/fuzz/corpus/*/; do
    harnesses+=("$(basename "$seeds")")
  done
fi

# The seeds stay as committed: what a run finds goes to the build folder's own corpus.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0
limit=(-runs="$runs")
label="$runs runs"
if [ -n "$seconds" ]; then
  limit=(-max_total_time="$seconds")
  label="$seconds s"
fi
mkdir -p "$build/fuzz-logs" "$build/fuzz-artifacts"
for name in "${harnesses[@]}"; do
  [ -x "$build/fuzz/$name" ] || { echo "fuzz: no harness $name in $build/fuzz" >&2; exit 2; }
done

# run_one <harness>: one harness from its corpus; prints its outcome, returns non-zero on a finding.
run_one() {
  local name=$1
  local program=$build/fuzz/$name
  local corpus=$build/fuzz-corpus/$name
  local log=$build/fuzz-logs/$name.log
  local start=$SECONDS
  mkdir -p "$corpus"
  # Not niced: the time limit is wall-clock time, and a niced harness beside other work on the
  # machine waits long enough for an input of a few milliseconds to be reported as a hang.
  if (cd "$build/fuzz-artifacts" && "$program" "${limit[@]}" -timeout=1 -detect_leaks=1 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$corpus" "$root/tests/fuzz/corpus/$name") > "$log" 2>&1; then
    echo "=== fuzz: $name passed: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') runs in $((SECONDS - start)) s"
    return 0
  fi
  local kind="a crash"
  if grep -q "ERROR: libFuzzer: timeout" "$log"; then kind="a hang (more than 1 s for one input)"
  elif grep -q "ERROR: LeakSanitizer" "$log"; then kind="a leak"
  elif grep -q "runtime error:" "$log"; then kind="undefined behaviour"
  elif grep -q "fuzz check failed" "$log"; then kind="a failed check ($(grep -m1 'fuzz check failed' "$log"))"
  elif grep -q "out-of-memory" "$log"; then kind="running out of memory"
  fi
  local artifact
  artifact=$(grep -o "Test unit written to .*" "$log" | tail -1 | sed 's/Test unit written to //')
  echo "fuzz: $name found $kind; input: ${artifact:-none kept}; log: $log" >&2
  return 1
}

# The harnesses are independent: as many run at once as there are processors (KC_FUZZ_JOBS).
echo "=== fuzz: ${#harnesses[@]} harnesses, $label each"
parallel=${KC_FUZZ_JOBS:-$(nproc)}
failures=0
running=0
for name in "${harnesses[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failures=$((failures + 1))
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failures=$((failures + 1))
  running=$((running - 1))
done
if [ "$failures" -gt 0 ]; then
  echo "fuzz: $failures harness(es) found a fault" >&2
  exit 1
fi
echo "=== fuzz: all harnesses passed"
