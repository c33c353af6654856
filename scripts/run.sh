#!/usr/bin/env bash
# Installs what is missing, builds, and runs the application. Without a Kinect attached it runs
# all the same: the window and the panels work, and the Kinect layer warns that no device is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KZ_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
exec "$build/bin/kinect_zones"
