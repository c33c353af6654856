#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Window tests start their own X servers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
