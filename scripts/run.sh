#!/usr/bin/env bash
# Installs what is missing, builds, and runs the application. Until the application itself is
# part of the build, it shows the platform layer's demo over the simulated Kinect instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
if [ -x "$root/build/bin/kinect_zones" ]; then
  exec "$root/build/bin/kinect_zones"
fi
echo "The application is not part of the build yet; showing the platform demo (scripts/demo.sh)."
exec "$root/scripts/demo.sh"
