#!/usr/bin/env bash
# Runs the classroom system locally: installs the Debian packages, builds, starts an MQTT broker of
# its own (the shipped configuration: every client signs in, per-user topic rules), the back-end
# stand-in (classroom-services) on loopback with a demo school, enrolled demo classroom devices
# and courses and a Daytime service for the clock sync, then the classroom program on the user's
# display.
# Without a display it runs on a virtual one and saves screenshots of what the program shows.
#
# Usage: tools/run-demo.sh [--listener] [--seconds N] [--no-build]
#   --listener   also start a listener classroom (a second classroom program with its own roots)
#   --seconds N  stop after N seconds (default: run until every classroom program has ended;
#                30 without a display)
#   --no-build   skip the package install and the build; run the programs already built
# Environment: KC_DEMO_DIR (default <build>/demo), KC_DEMO_PORT (back end, default 18080),
#              KC_DEMO_MQTT_PORT (the port of the demo's own broker; default a free one),
#              KC_BUILD_DIR (with --no-build: the build folder to run, default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '/^# Usage:/,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }

with_listener=0
seconds=""
inner=0
build=1
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --listener) with_listener=1 ;;
    --seconds)
      if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]] || [ "$2" -lt 1 ]; then
        echo "run-demo.sh: --seconds needs a whole number of seconds, for example --seconds 60" >&2
        usage >&2
        exit 2
      fi
      seconds=$2
      shift ;;
    --no-build) build=0 ;;
    --inner) inner=1 ;;   # already set up, running on the virtual display
    -h|--help) usage; exit 0 ;;
    *) echo "run-demo.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

build_dir=${KC_BUILD_DIR:-$root/build}
if [ $inner -eq 0 ]; then
  if [ $build -eq 1 ]; then
    bash "$root/tools/install-deps.sh"
    echo "building in $root/build (the first build takes several minutes)"
    # The build's progress goes to the terminal; its last line names the build folder.
    build_dir=$(bash "$root/tools/build.sh" | tee /dev/stderr | tail -n 1)
  fi
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "no display: running on a virtual one"
    export KC_BUILD_DIR="$build_dir"
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --inner "${args[@]}"
  fi
fi
bin="$build_dir/bin"
for needed in VaronClass classroom-services classroom-services-demo-data.json version.ini mosquitto.conf kcim.acl; do
  if [ ! -e "$bin/$needed" ]; then
    echo "run-demo.sh: $bin/$needed is missing; build first (run without --no-build)" >&2
    exit 1
  fi
done

demo_dir=${KC_DEMO_DIR:-$build_dir/demo}
port=${KC_DEMO_PORT:-18080}
shots="$demo_dir/screenshots"
broker_dir="$demo_dir/broker"
mkdir -p "$demo_dir" "$shots" "$broker_dir"
chmod 700 "$broker_dir"

# What this run started, as "pid name", in the order started. At the end each is asked to stop in
# the opposite order (classrooms, then the back end, then the broker both use) and killed when it
# has not stopped within ten seconds, with a line saying so: a stuck program cannot hold the run.
started=()
classroom_pids=()
stop_started() {
  local i pid name
  for ((i=${#started[@]}-1; i>=0; i--)); do
    pid=${started[i]%% *}
    name=${started[i]#* }
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      echo "run-demo.sh: $name (pid $pid) did not stop within 10 seconds of being asked; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local p
  for _ in $(seq 1 100); do
    p=$((20000 + RANDOM % 40000))
    port_in_use "$p" || { echo "$p"; return 0; }
  done
  return 1
}
# A password that never appears on a command line: made and written by shell builtins only.
new_secret() { local s; s=$(head -c 24 /dev/urandom | base64); s=${s//[+\/=]/}; echo "${s:0:24}"; }

# Accounts of the relay and of the back end; classroom-services adds each classroom's IM signature
# to the same password file when it hands the signature out.
relay_password=$(new_secret)
services_password=$(new_secret)
(umask 077; printf 'wb_relay:%s\nclassroom-services:%s\n' "$relay_password" "$services_password" > "$broker_dir/passwords")
/usr/bin/mosquitto_passwd -U "$broker_dir/passwords"

# The shipped broker configuration with this run's port, password file, pid file and log.
write_broker_config() {
  sed -e "s|^listener .*|listener $1 127.0.0.1|" \
      -e "s|^password_file .*|password_file $broker_dir/passwords|" \
      -e "s|^pid_file .*|pid_file $broker_dir/mosquitto.pid|" \
      -e "s|^log_dest .*|log_dest file $broker_dir/mosquitto.log|" \
      "$bin/mosquitto.conf" > "$broker_dir/mosquitto.conf"
  # As root, mosquitto would drop to the user "mosquitto", who cannot read these files.
  if [ "$(id -u)" -eq 0 ]; then echo "user root" >> "$broker_dir/mosquitto.conf"; fi
}

# The demo's own broker: never one that happens to listen already.
start_broker() {
  local attempts=5 broker_pid
  if [ -n "${KC_DEMO_MQTT_PORT:-}" ]; then
    attempts=1
    if port_in_use "$KC_DEMO_MQTT_PORT"; then
      echo "run-demo.sh: port $KC_DEMO_MQTT_PORT (KC_DEMO_MQTT_PORT) is taken; the demo runs a broker of its own there" >&2
      exit 1
    fi
  fi
  for _ in $(seq 1 $attempts); do
    mqtt_port=${KC_DEMO_MQTT_PORT:-$(free_port)}
    write_broker_config "$mqtt_port"
    rm -f "$broker_dir/mosquitto.log"
    /usr/sbin/mosquitto -c "$broker_dir/mosquitto.conf" > "$broker_dir/mosquitto.out" 2>&1 &
    broker_pid=$!
    for _ in $(seq 1 100); do
      kill -0 "$broker_pid" 2>/dev/null || break
      if grep -qs " running" "$broker_dir/mosquitto.log"; then started+=("$broker_pid broker"); return 0; fi
      sleep 0.05
    done
    kill "$broker_pid" 2>/dev/null || true
    wait "$broker_pid" 2>/dev/null || true
  done
  echo "run-demo.sh: the broker did not start:" >&2
  cat "$broker_dir/mosquitto.out" "$broker_dir/mosquitto.log" >&2 2>/dev/null || true
  exit 1
}
start_broker
echo "broker: mosquitto on 127.0.0.1:$mqtt_port (log: $broker_dir/mosquitto.log)"

# The Daytime service for the classrooms' clock sync: the back end picks a free port itself (a port
# that merely looks free may be some client's own end) and prints it; it reaches the classrooms as
# daytimePort in their version.ini.
# The whiteboard service keeps its rooms in a store of this run: a new demo starts with clean boards.
rm -f "$demo_dir/whiteboard.db" "$demo_dir/whiteboard.db-wal" "$demo_dir/whiteboard.db-shm"
KC_MQTT_PASSWORD="$services_password" "$bin/classroom-services" --port "$port" --daytime-port 0 \
  --mqtt-port "$mqtt_port" --mqtt-user classroom-services \
  --mqtt-password-file "$broker_dir/passwords" --mqtt-pid-file "$broker_dir/mosquitto.pid" \
  --data "$bin/classroom-services-demo-data.json" --record "$demo_dir/requests.jsonl" \
  --whiteboard-store "$demo_dir/whiteboard.db" \
  > "$demo_dir/classroom-services.log" 2>&1 &
started+=("$! classroom-services")
for _ in $(seq 1 50); do grep -q "listening on" "$demo_dir/classroom-services.log" && break; sleep 0.1; done
grep -q "listening on" "$demo_dir/classroom-services.log" || { echo "classroom-services did not start:"; cat "$demo_dir/classroom-services.log"; exit 1; }
daytime_port=$(sed -n 's/^.*daytime on 127\.0\.0\.1:\([0-9][0-9]*\).*$/\1/p' "$demo_dir/classroom-services.log" | head -n 1)
[ -n "$daytime_port" ] || { echo "classroom-services did not say its Daytime port:"; cat "$demo_dir/classroom-services.log"; exit 1; }
echo "back end: http://127.0.0.1:$port (log: $demo_dir/classroom-services.log)"
echo "Daytime: 127.0.0.1:$daytime_port"

# One synthetic booth camera, listed beside the local RTC layer's camera and any real camera.
booth_camera="synthetic-booth|Synthetic Booth Camera|MJPG:1920x1080@30"

# One classroom = its own program folder, program-data, desktop and runtime roots, with an enrolled
# device. The program reads version.ini and wbrelay.ini beside its resolved self, so the folder
# holds hard links to the build's files (a copy where links cannot be made) with real copies of
# those two, which point at this run's back end, broker and Daytime service. The clock sync writes
# the classroom's "clock" file instead of setting the machine's clock.
# The classrooms' runtime roots stay apart (single instance, IPC channels); the local RTC layer's
# channel folders lie in one folder for both, so they meet in a lesson's channel.
rtc_bus_dir="$demo_dir/rtcbus"
start_classroom() {
  local name=$1 device=$2
  local dir="$demo_dir/$name"
  local bus=
  if [ $with_listener -eq 1 ]; then
    mkdir -p "$rtc_bus_dir" && chmod 700 "$rtc_bus_dir"
    bus=$rtc_bus_dir
  fi
  rm -rf "$dir/bin"
  mkdir -p "$dir/data/VaronClassDeviceInfo" "$dir/desktop" "$dir/run"
  chmod 700 "$dir/run"
  cp -al "$bin" "$dir/bin" 2>/dev/null || { rm -rf "$dir/bin"; cp -a "$bin" "$dir/bin"; }
  rm -f "$dir/bin/version.ini" "$dir/bin/wbrelay.ini"
  sed -e "s|^ssHost=.*|ssHost=http://127.0.0.1:$port|" \
      -e "s|^qrCodeUrl=http://127.0.0.1:[0-9]*/|qrCodeUrl=http://127.0.0.1:$port/|" \
      -e '/^imBrokerHost=/d; /^imBrokerPort=/d; /^daytimeHost=/d; /^daytimePort=/d' \
      -e "s|^\[deployment\]\$|[deployment]\nimBrokerHost=127.0.0.1\nimBrokerPort=$mqtt_port\ndaytimeHost=127.0.0.1\ndaytimePort=$daytime_port|" \
      "$bin/version.ini" > "$dir/bin/version.ini"
  (umask 077; printf '[wbrelay]\nserviceUrl=http://127.0.0.1:%s\nbrokerHost=127.0.0.1\nbrokerPort=%s\nbrokerUser=wb_relay\nbrokerPassword=%s\n' \
    "$port" "$mqtt_port" "$relay_password" > "$dir/bin/wbrelay.ini")
  (umask 077; printf '[deviceInfo]\ndeviceId=%s\n' "$device" > "$dir/data/VaronClassDeviceInfo/deviceInfo.ini")
  (cd "$dir" && if [ -n "$bus" ]; then export KC_RTC_BUS_DIR="$bus"; fi && KC_DATA_ROOT="$dir/data" KC_DESKTOP_DIR="$dir/desktop" KC_RUNTIME_DIR="$dir/run" \
    KC_CLOCK_FILE="$dir/clock" KC_SYNTHETIC_CAMERAS="$booth_camera" QTWEBENGINE_DISABLE_SANDBOX=1 exec "$dir/bin/VaronClass") > "$dir/VaronClass.out" 2>&1 &
  classroom_pids+=($!)
  started+=("$! $name classroom")
  echo "$name classroom: program data in $dir/data (logs in $dir/data/VaClass/VaronClass/Log)"
}

demo_device() {
  # The demo data's enrolled classroom devices (tools/classroom-services/demo-data.json).
  case "$1" in
    speaker) echo "${KC_DEMO_SPEAKER_DEVICE:-7315940263}" ;;
    listener) echo "${KC_DEMO_LISTENER_DEVICE:-7315940264}" ;;
  esac
}

any_classroom_running() {
  local p
  for p in "${classroom_pids[@]}"; do kill -0 "$p" 2>/dev/null && return 0; done
  return 1
}

run_classrooms() {
  start_classroom speaker "$(demo_device speaker)"
  if [ $with_listener -eq 1 ]; then start_classroom listener "$(demo_device listener)"; fi
  local limit=$seconds elapsed=0
  if [ $inner -eq 1 ] && [ -z "$limit" ]; then limit=30; fi
  while any_classroom_running; do
    if [ -n "$limit" ] && [ $elapsed -ge "$limit" ]; then break; fi
    sleep 1
    elapsed=$((elapsed + 1))
    if [ $inner -eq 1 ] && [ $((elapsed % 5)) -eq 0 ]; then
      import -window root "$shots/screen-$(printf %03d "$elapsed").png" 2>/dev/null || true
    fi
  done
  if [ $inner -eq 1 ]; then echo "screenshots: $shots"; fi
  if any_classroom_running; then echo "stopping after $elapsed seconds"; else echo "every classroom program has ended"; fi
}

run_classrooms
