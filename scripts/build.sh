#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/ (or KZ_BUILD_DIR,
# so that a second tree can be built beside it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KZ_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
