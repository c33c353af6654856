#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (window tests start their own X
# servers); then, through scripts/sanitize.sh, every test again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests where threads meet built with ThreadSanitizer; last,
# through scripts/fuzz.sh, each libFuzzer target of tests/fuzz for 20 s from its corpus. Any
# failing test, sanitizer report or fuzzer finding ends the run with a failing status. Options
# go to every ctest run (-R REGEX to run only some tests, say).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

(cd "${KZ_BUILD_DIR:-$root/build}" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@")
"$root/scripts/sanitize.sh" address "$@"
"$root/scripts/sanitize.sh" thread "$@"
"$root/scripts/fuzz.sh" 20
