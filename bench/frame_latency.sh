#!/usr/bin/env bash
# Frame-to-datagram latency of the running application over the simulated Kinect at 30 frames a
# second, p50 and p99 over 1000 frames (about 35 s). Usage: bench/frame_latency.sh [BUILD_DIR]
# [frame_latency options: --frames N --fps F]; the build folder defaults to build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
cmake --build "$build" --target frame_latency >/dev/null
exec "$build/bin/frame_latency" "$@"
