#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Window tests get a private X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

display_number=$(( 90 + RANDOM % 400 ))
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$(( display_number + 1 ))
done
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/tmp/kz-xvfb.log 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display_number" ] && break
  sleep 0.1
done
export DISPLAY=":$display_number"

cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
