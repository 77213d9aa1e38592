#!/usr/bin/env bash
# Runs the classroom system locally: installs the Debian packages, builds, starts the back-end
# stand-in (classroom-services) on loopback with a demo school, an enrolled demo classroom
# device and courses, then the classroom program on the user's display.
# Without a display it runs on a virtual one and saves screenshots of what the program shows.
#
# Usage: tools/run-demo.sh [--listener] [--seconds N]
#   --listener   also start a listener classroom (a second classroom program with its own roots)
#   --seconds N  stop after N seconds (default: run until the program ends; 30 without a display)
# Environment: KC_DEMO_DIR (default build/demo), KC_DEMO_PORT (back end, default 18080),
#              KC_DEMO_MQTT_PORT (broker, default 1883)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

with_listener=0
seconds=""
inner=0
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --listener) with_listener=1 ;;
    --seconds) shift; seconds="$1" ;;
    --inner) inner=1 ;;   # already set up, running on the virtual display

    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

if [ $inner -eq 0 ]; then
  bash "$root/tools/install-deps.sh"
  bash "$root/tools/build.sh" >/dev/null
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "no display: running on a virtual one"
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --inner "${args[@]}"
  fi
fi
build_dir="$root/build"
bin="$build_dir/bin"

demo_dir=${KC_DEMO_DIR:-$build_dir/demo}
port=${KC_DEMO_PORT:-18080}
shots="$demo_dir/screenshots"
mkdir -p "$demo_dir" "$shots"

# The programs read version.ini beside themselves; point its back end at our port.
sed -i "s|^ssHost=.*|ssHost=http://127.0.0.1:$port|" "$bin/version.ini"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# The MQTT broker of the IM layer and the whiteboard relay, on loopback.
mqtt_port=${KC_DEMO_MQTT_PORT:-1883}
if (exec 3<>"/dev/tcp/127.0.0.1/$mqtt_port") 2>/dev/null; then
  echo "broker: using the one already listening on 127.0.0.1:$mqtt_port"
else
  sed "s/^listener .*/listener $mqtt_port 127.0.0.1/" "$bin/mosquitto.conf" > "$demo_dir/mosquitto.conf"
  /usr/sbin/mosquitto -c "$demo_dir/mosquitto.conf" > "$demo_dir/mosquitto.log" 2>&1 &
  pids+=($!)
  echo "broker: mosquitto on 127.0.0.1:$mqtt_port (log: $demo_dir/mosquitto.log)"
fi

"$bin/classroom-services" --port "$port" --mqtt-port "$mqtt_port" --data "$bin/classroom-services-demo-data.json" \
  --record "$demo_dir/requests.jsonl" > "$demo_dir/classroom-services.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do grep -q "listening on" "$demo_dir/classroom-services.log" && break; sleep 0.1; done
grep -q "listening on" "$demo_dir/classroom-services.log" || { echo "classroom-services did not start:"; cat "$demo_dir/classroom-services.log"; exit 1; }
echo "back end: http://127.0.0.1:$port (log: $demo_dir/classroom-services.log)"

# One classroom = its own program-data, desktop and runtime roots, with an enrolled device.
start_classroom() {
  local name=$1 device=$2
  local dir="$demo_dir/$name"
  mkdir -p "$dir/data/VaronClassDeviceInfo" "$dir/desktop" "$dir/run"
  chmod 700 "$dir/run"
  printf '[deviceInfo]\ndeviceId=%s\n' "$device" > "$dir/data/VaronClassDeviceInfo/deviceInfo.ini"
  chmod 600 "$dir/data/VaronClassDeviceInfo/deviceInfo.ini"
  KC_DATA_ROOT="$dir/data" KC_DESKTOP_DIR="$dir/desktop" KC_RUNTIME_DIR="$dir/run" \
    QTWEBENGINE_DISABLE_SANDBOX=1 "$bin/VaronClass" > "$dir/VaronClass.out" 2>&1 &
  pids+=($!)
  echo "$name classroom: device $device, program data in $dir/data (logs in $dir/data/VaClass/VaronClass/Log)"
}

run_classrooms() {
  start_classroom speaker "$(demo_device speaker)"
  [ $with_listener -eq 1 ] && start_classroom listener "$(demo_device listener)"
  if [ -n "${HEADLESS_SHOTS:-}" ]; then
    local total=${seconds:-30}
    for i in $(seq 1 "$total"); do
      sleep 1
      if [ $((i % 5)) -eq 0 ]; then
        import -window root "$shots/screen-$(printf %03d "$i").png" 2>/dev/null || true
      fi
    done
    echo "screenshots: $shots"
  elif [ -n "$seconds" ]; then
    sleep "$seconds"
  else
    wait "${pids[-1]}"
  fi
}

demo_device() {
  # The demo data's enrolled classroom devices (tools/classroom-services/demo-data.json).
  case "$1" in
    speaker) echo "${KC_DEMO_SPEAKER_DEVICE:-200101}" ;;
    listener) echo "${KC_DEMO_LISTENER_DEVICE:-200102}" ;;
  esac
}

[ $inner -eq 1 ] && HEADLESS_SHOTS=1
run_classrooms
