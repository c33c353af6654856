#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test, skipping what is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopencv-dev libfreenect-dev libusb-1.0-0-dev liboscpack-dev
  nlohmann-json3-dev libboost-filesystem-dev
  libglfw3-dev libglew-dev libgl-dev
  libstb-dev fonts-dejavu-core
  xvfb xdotool x11-utils liblo-tools libx11-dev
  # the fuzz build (scripts/fuzz.sh): clang and its libFuzzer runtime
  clang libclang-rt-14-dev
  # the sanitizer runs keep Mesa's software driver loaded (scripts/sanitize.sh)
  libgl1-mesa-dri
  # the soak run counts the messages sent (scripts/soak.sh)
  strace
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
