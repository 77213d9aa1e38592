#!/usr/bin/env bash
# Runs a whole lesson on this machine under load and faults, then checks it (tools/soak/):
# mosquitto with the shipped configuration, classroom-services, a speaker and a listener classroom
# with their canvas programs, strokes and classroom events at a steady rate, the broker killed and
# restarted, the whiteboard service refusing for 30 s, the listener's canvas program killed and
# reopened. Prints each check with its figures; exits non-zero when one fails.
# Usage: tools/soak.sh [--minutes N] [--broker-restarts N]   (default 10 minutes, 10 restarts)
# Builds what is missing first (tools/build.sh). Runs on a two-screen virtual display of its own.
# The lesson's files (logs, stores, the programs' output) are kept in build/soak/lesson/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build_dir=$(bash "$root/tools/build.sh" | tail -n 1)
lesson="$build_dir/soak/lesson"

# QtWebEngine refuses its sandbox as root.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
exec "$root/cmake/kc-display-run.sh" lesson "$build_dir/tools/soak/kcsoak" --folder "$lesson" "$@"
