#!/usr/bin/env bash
# Installs the Debian 12 packages the system builds, runs and tests with. Needs root (or sudo).
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache clang libfuzzer-14-dev
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libqt5sql5-sqlite libqt5opengl5-dev qtwebengine5-dev libqt5webchannel5-dev libqt5svg5-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libyuv-dev libturbojpeg0-dev libqrencode-dev libx11-dev
  libmosquitto-dev mosquitto libcpp-httplib-dev libbenchmark-dev libsqlite3-dev
  xvfb xauth x11-utils imagemagick libgl1-mesa-dri libglu1-mesa-dev xserver-xephyr
  procps dbus-daemon fonts-wqy-microhei zbar-tools
  python3-gi gir1.2-gst-rtsp-server-1.0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-ugly
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
