#!/usr/bin/env bash
# Builds the tree with a sanitizer into a folder of its own beside the plain build and runs tests
# there; scripts/test.sh runs both kinds after the plain tests.
#
#   scripts/sanitize.sh address [ctest options]   every test, with AddressSanitizer, its leak
#                                                 checker and UndefinedBehaviorSanitizer
#   scripts/sanitize.sh thread [ctest options]    the tests where threads meet (the Kinect's grab
#                                                 thread, the windowed runs and the application's
#                                                 end-to-end runs), with ThreadSanitizer
#
# The build folder is the plain one's (build/, or KZ_BUILD_DIR) with -asan or -tsan appended.
#
# Every sanitized process writes its reports to files in <build folder>/sanitizer-reports, not to
# its standard error: the test process itself and every program a test starts (the application,
# the windowed probes, forked children), which inherit the settings below. A report stops the
# process with a failing status, but a test may not look at a child's status, so the run fails
# whenever any report file exists at the end, and each one is printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?"usage: $0 address|thread [ctest options]"}
shift

case "$kind" in
  address)
    build=$(realpath -m "${KZ_BUILD_DIR:-$root/build}")-asan
    targets=(all)
    tests=()  # every test
    jobs=$(nproc)
    ;;
  thread)
    build=$(realpath -m "${KZ_BUILD_DIR:-$root/build}")-tsan
    targets=(kinect_tests kinect_window_tests window_tests gui_window_tests opencv_window_tests app_end_to_end_tests)
    # The test binaries not built here are listed by ctest as <target>_NOT_BUILT.
    tests=(--exclude-regex '_NOT_BUILT$')
    # Checked this closely, every run of the application keeps a core busy with its main loop,
    # and its X server another; at one test a core, the main loops would fall behind the frames
    # the tests time.
    jobs=$(( ($(nproc) + 1) / 2 ))
    ;;
  *)
    echo "$0: the kind is address or thread, not \"$kind\"" >&2
    exit 2
    ;;
esac

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ_SANITIZE="$kind" -DKZ_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

reports=$build/sanitizer-reports
rm -rf "$reports"
# Open to every user: one test saves a file as an unprivileged user in a forked child.
mkdir -p -m 1777 "$reports"

# A sanitizer's suppressions, when tests/sanitizers/ has a file for it: reports from inside
# Debian's libraries only, each with its reason there.
suppressions() {
  local file=$root/tests/sanitizers/$1.supp
  if [ -f "$file" ]; then echo ":suppressions=$file"; fi
}

# A report goes to <reports>/<sanitizer>.<pid> and ends the process.
case "$kind" in
  address)
    # Undefined behaviour traps (see KZ_SANITIZE in CMakeLists.txt): AddressSanitizer reports the
    # illegal instruction with the stack. A build without -fsanitize-undefined-trap-on-error
    # gives the check's own message.
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:handle_sigill=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
    export LSAN_OPTIONS="print_suppressions=0$(suppressions lsan)"
    # Mesa's GLX unloads its software driver when a window's display closes, and with it the
    # driver's globals, which still point at what the driver allocated: the leak checker at exit
    # would report those blocks as lost, in a library it can no longer name (so no suppression
    # can match them). Loaded ahead of everything, the driver stays to the end, and its memory is
    # seen as reachable, as it is. It defines none of the functions the sanitizer intercepts, so
    # coming before the sanitizer's runtime changes nothing else.
    driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
    if [ ! -f "$driver" ]; then
      echo "$0: no Mesa software driver at $driver (Debian's libgl1-mesa-dri)" >&2
      exit 1
    fi
    export LD_PRELOAD=$driver
    export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
    ;;
  thread)
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:print_suppressions=0:log_path=$reports/tsan$(suppressions tsan)"
    # Mesa's llvmpipe otherwise draws on worker threads of its own, which share its objects with
    # the thread that calls OpenGL through atomics in code that is not instrumented; the checker,
    # seeing the locks but not those atomics, reports races between them inside the driver. With
    # no worker threads the driver draws on the calling thread, and the threads that meet are the
    # tests' and the platform's own (the Kinect's grab thread, the main loop).
    export LP_NUM_THREADS=0
    ;;
esac

status=0
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600 "${tests[@]}" "$@") || status=$?

shopt -s nullglob
found=("$reports"/*)
if ((${#found[@]})); then
  for report in "${found[@]}"; do
    echo "=== sanitizer report $report"
    cat "$report"
  done
  echo "$kind sanitizer: ${#found[@]} report(s) above, in $reports" >&2
  exit 1
fi
exit "$status"
