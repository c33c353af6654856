#!/usr/bin/env bash
# Installs what is missing, builds the libFuzzer targets of tests/fuzz with clang into build-fuzz/
# (or KZ_FUZZ_BUILD_DIR), and runs every target for SECONDS_PER_TARGET seconds (default 20), all
# side by side, each from its committed seed corpus. New inputs go to a scratch corpus in the
# build folder, never into tests/fuzz. Prints the executions each target reached; fails when a
# target finds anything (a crash, a property that does not hold, a leak, a hang, memory beyond
# the limit), naming the input that did it.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]
#   KZ_FUZZ_WORKERS=N   N processes per target, sharing its scratch corpus (default 1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KZ_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-20}
workers=${KZ_FUZZ_WORKERS:-1}

"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKZ_FUZZ=ON >/dev/null
cmake --build "$build" --target kz_fuzz_targets --parallel "$(nproc)"

# The targets keep their data folders under TMPDIR. A save syncs the file it writes, so a
# memory-backed folder keeps that cheap; a target that stops on a finding leaves its folder
# behind, so they all live in one folder removed at the end.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
scratch_tmp=$(mktemp -d "$shm/kz-fuzz.XXXXXX")
trap 'rm -rf "$scratch_tmp"' EXIT

targets=()
for source in "$root"/tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  targets+=("$name")
done

declare -A pids=()
for name in "${targets[@]}"; do
  run="$build/fuzz/$name"
  mkdir -p "$run/corpus" "$run/findings" "$run/logs"
  for worker in $(seq "$workers"); do
    TMPDIR=$scratch_tmp "$build/bin/${name}_fuzz" \
      -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$run/findings/" \
      "$run/corpus" "$root/tests/fuzz/${name}_corpus" >"$run/logs/$worker.log" 2>&1 &
    pids["$name/$worker"]=$!
  done
done

failed=0
for name in "${targets[@]}"; do
  run="$build/fuzz/$name"
  executions=0
  found=()
  for worker in $(seq "$workers"); do
    log="$run/logs/$worker.log"
    if ! wait "${pids["$name/$worker"]}"; then
      found+=("$log")
    fi
    count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    executions=$((executions + ${count:-0}))
  done
  if ((${#found[@]})); then
    failed=1
    echo "$name: FOUND something after $executions executions"
    for log in "${found[@]}"; do
      echo "---- $log (end)"
      tail -n 60 "$log"
    done
  else
    echo "$name: $executions executions in ${seconds} s ($workers process(es)), nothing found"
  fi
done

if ((failed)); then
  echo "inputs that broke a target are in $build/fuzz/<target>/findings/;" \
    "run one again with: $build/bin/<target>_fuzz <input>"
fi
exit "$failed"
