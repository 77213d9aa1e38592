#!/usr/bin/env bash
# Runs every benchmark of the build in one go and prints one line per goal: the figure, its goal,
# and whether it holds. The full output of each benchmark is kept in build/bench/results/.
# Usage: tools/bench.sh [--min-time S] [--scale]
#   --min-time S  Google Benchmark's minimum time per benchmark (default 0.5; 0.01 for a smoke run)
#   --scale       also runs the many-classrooms load benchmark (bench_scale), which takes minutes
# Builds what is missing first (tools/build.sh). Runs on a virtual display when none is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

min_time=0.5
scale=0
while [ $# -gt 0 ]; do
  case "$1" in
    --min-time) min_time=$2; shift 2 ;;
    --scale) scale=1; shift ;;
    *) echo "bench.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

if [ -z "${DISPLAY:-}" ] && [ -z "${KC_BENCH_INNER:-}" ]; then
  KC_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --min-time "$min_time" \
    $([ $scale = 1 ] && echo --scale)
fi

build_dir=$(bash "$root/tools/build.sh" | tail -n 1)
bench_dir="$build_dir/bench"
results="$bench_dir/results"
rm -rf "$results"
mkdir -p "$results"

failed=()
for program in "$bench_dir"/bench_*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  name=$(basename "$program")
  # The load benchmark runs only with --scale; its workers are started by it.
  case "$name" in
    bench_scale | *_worker) continue ;;
  esac
  echo "== $name" >&2
  if ! "$program" --benchmark_min_time="$min_time" --benchmark_out="$results/$name.json" \
      --benchmark_out_format=json > "$results/$name.txt" 2>"$results/$name.log"; then
    failed+=("$name")
  fi
done
if [ $scale = 1 ] && [ -x "$bench_dir/bench_scale" ]; then
  echo "== bench_scale" >&2
  "$bench_dir/bench_scale" > "$results/bench_scale.txt" 2>"$results/bench_scale.log" || failed+=(bench_scale)
  cat "$results/bench_scale.txt"
fi

status=0
python3 - "$results" <<'EOF' || status=$?
import json, os, re, sys

results = sys.argv[1]

def ratio_line(program, label):
    """The figure a benchmark printed as "label: figure"."""
    try:
        with open(os.path.join(results, program + ".txt")) as text:
            for line in text:
                if line.startswith(label):
                    return float(line.rsplit(":", 1)[1])
    except (OSError, ValueError):
        pass
    return None

def counter(program, benchmark, name):
    """A counter of one benchmark from the benchmark's JSON output."""
    try:
        with open(os.path.join(results, program + ".json")) as data:
            for run in json.load(data).get("benchmarks", []):
                if run.get("name", "").startswith(benchmark) and not run.get("error_occurred"):
                    return float(run[name])
    except (OSError, ValueError, KeyError):
        pass
    return None

def inverse(value):
    return None if not value else 1.0 / value

# (what, figure, comparison, goal): rates are turned into time multiples where the goal is one.
goals = [
    ("booth conversion / MJPGToI420 alone",
     ratio_line("bench_booth", "convert MJPG 1920x1080 -> 640x360, rotation 0 / MJPGToI420 alone"), "<=", 1.15),
    # Against copying the same five users' pictures: one picture copied over and over stays in
    # the cache, which five 1080p pictures a frame do not.
    ("frame fan-out, the classroom's own part / memcpy of the same pictures",
     counter("bench_engine_frames", "BM_ObserverToReceivers", "ratio_same_bytes"), "<=", 1.5),
    ("IM round trip / bare libmosquitto (time)",
     inverse(ratio_line("bench_events", "IM client / bare libmosquitto")), "<=", 2.0),
    ("stroke batching first-command latency (median) / bare wake-up",
     ratio_line("bench_strokesync", "first command, median post to hand-over / bare wake-up"), "<=", 1.5),
    ("replay / floor (time per point)",
     ratio_line("bench_strokesync", "replay on a canvas / floor"), "<=", 2.0),
]
for delay in ("no service delay", "10 ms service delay", "100 ms service delay"):
    goals.append(("relay batching / one HTTP round trip per batch, %s (messages per second)" % delay,
                  ratio_line("bench_relay", "relay / one round trip per stroke batch, " + delay), ">", 1.0))

missing = 0
for what, figure, comparison, goal in goals:
    if figure is None:
        print("%-8s goal %s %-5g  not measured  %s" % ("-", comparison, goal, what))
        missing += 1
        continue
    holds = figure <= goal if comparison == "<=" else figure > goal
    print("%-8.3f goal %s %-5g  %-12s  %s" % (figure, comparison, goal, "holds" if holds else "does not hold", what))
sys.exit(1 if missing else 0)
EOF
if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmarks that failed: ${failed[*]} (see $results/<name>.log)" >&2
  exit 1
fi
exit $status
