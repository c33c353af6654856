#!/usr/bin/env bash
# A long run of the real application, by hand (not part of the tests): MINUTES of a busy scene
# over the simulated Kinect at 30 frames a second, 16 zones tiling the image, a receiver
# counting the presence messages, and every few seconds an operator edit through real input
# (a drag on the zone_ammount slider, a port change and back, a save of zone 1's panel). At the
# end it prints the frames delivered, the messages sent and received, the resident memory at
# the start, after the first minute and at the end, and every error line.
#
#   scripts/soak.sh MINUTES        (KZ_BUILD_DIR chooses the build folder, build/ by default)
#
# KZ_SOAK_EDITS names the edits to take in turn, "drag port save" by default, "none" for none.
#
# Needs Xvfb, xdotool and python3; with strace present it also counts the messages sent, unless
# KZ_SOAK_COUNT_SENDS is 0 (a process takes one tracer only: gdb, for one, cannot attach then).
set -euo pipefail
minutes=${1:?usage: scripts/soak.sh MINUTES}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${KZ_BUILD_DIR:-$root/build}")
fps=30
edit_every_seconds=5

"$root/scripts/install-deps.sh"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! built=$(cmake --build "$build" --target kinect_zones kz_simfreenect make_scene 2>&1); then
  echo "$built" >&2
  exit 1
fi

work=$(mktemp -d)
xvfb_pid= receiver_pid= app_pid= launched_pid=
cleanup() {
  for pid in $app_pid $launched_pid $receiver_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "${KZ_SOAK_KEEP:-}" ]; then echo "soak: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# An X server of its own, on a display it picks.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"
xdo() { DISPLAY=$display xdotool "$@"; }

python3 "$root/bench/soak_receiver.py" --ports "$work/ports" --summary "$work/receiver.txt" --fps "$fps" &
receiver_pid=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
read -r port other_port <"$work/ports"

# The application two folders deep under a root of its own, whose data/ holds the settings:
# zone 1 selected (its panel is the one a save reaches), 16 zones in a 4 x 4 grid of 160 x 120.
install=$work/install
mkdir -p "$install/bin/app" "$install/data/change_me"
cp "$build/bin/kinect_zones" "$install/bin/app/"
printf '{\n    "velmora": {\n        "osc_port": "%s",\n        "selected_zone": "1",\n        "zone_ammount": "16"\n    }\n}' \
  "$port" >"$install/data/velmora_settings.json"
for zone in $(seq 16); do
  printf '{\n    "0_%d": {\n        "crop_height": "120",\n        "crop_width": "160",\n        "offset_x": "%d",\n        "offset_y": "%d"\n    }\n}' \
    "$zone" $(((zone - 1) % 4 * 160)) $(((zone - 1) / 4 * 120)) >"$install/data/change_me/0_$zone.json"
done

# Four people walking at different distances, either way, a wall inside the band on the right,
# and dropouts; 150 frames (5 s) that loop without a jump.
"$build/bin/make_scene" --out "$work/scene.kzs" --frames 150 --background 3500 --box 560,0,80,480,2600 \
  --walk 100,1500,1 --walk 300,2200,-2 --walk 500,1200,1 --walk 200,2800,-1 --dropout 0.02 --seed 7

# strace stops the process only at its sendto calls (seccomp), to count the messages it sent.
count_sends=
[ "${KZ_SOAK_COUNT_SENDS:-1}" = 1 ] && command -v strace >/dev/null && count_sends=1
(
  cd "$install"
  export DISPLAY=$display LD_LIBRARY_PATH="$build/simkinect" KZ_SIM_DEVICES=A00000001 \
    KZ_SIM_DEPTH_SCENE="$work/scene.kzs" KZ_SIM_FPS=$fps KZ_SIM_TRACE="$work/trace.txt"
  if [ -n "$count_sends" ]; then
    exec strace -f --seccomp-bpf -qq -e trace=sendto -e signal=none -o "$work/sends.txt" ./bin/app/kinect_zones
  fi
  exec ./bin/app/kinect_zones
) >"$work/stdout.txt" 2>"$work/stderr.txt" &
launched_pid=$!
app_pid=$launched_pid
# Under strace the application is the child of strace that runs kinect_zones (strace forks
# others of its own to probe the kernel first).
find_application() {
  local child
  for child in $(cat "/proc/$launched_pid/task/$launched_pid/children" 2>/dev/null); do
    [ "$(cat "/proc/$child/comm" 2>/dev/null)" = kinect_zones ] && { echo "$child"; return; }
  done
}
if [ -n "$count_sends" ]; then
  app_pid=
  for _ in $(seq 100); do
    app_pid=$(find_application)
    [ -n "$app_pid" ] && break
    sleep 0.1
  done
  [ -n "$app_pid" ] || { echo "soak: the application did not start" >&2; cat "$work/stderr.txt" >&2; exit 1; }
fi
window=$(DISPLAY=$display timeout 30 xdotool search --sync --pid "$app_pid" --name '^kinect zones velmora$' | head -n 1)
[ -n "$window" ] || { echo "soak: no window" >&2; cat "$work/stderr.txt" >&2; exit 1; }

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status" 2>/dev/null || echo 0; }
elapsed() { echo $((SECONDS - started)); }

# The operator's edits, through real input at the panels' fixed places.
drag_zone_ammount() {
  # From 7 zones down to 4, up to 10, then past the slider's end: 16 again.
  xdo mousemove --window "$window" 100 145 mousedown 1
  for x in 60 140 240; do
    sleep 0.05
    xdo mousemove --window "$window" "$x" 145
  done
  xdo mouseup 1
}
commit_port() {
  local keys=() digit
  for _ in $(seq 40); do keys+=(BackSpace); done
  for digit in $(echo "$1" | grep -o .); do keys+=("$digit"); done
  xdo mousemove --window "$window" 150 91 click 1
  xdo windowfocus --sync "$window" key "${keys[@]}" Return
}
save_zone_one() { xdo mousemove --window "$window" 191 409 click 1; }

drags=0 port_changes=0 saves=0
sleep 5  # past the first frames, while every zone panel still takes input
started=$SECONDS
rss_start=$(rss)
rss_minute=
rss_each_minute=
next_minute=1
echo "soak: $minutes min, pid $app_pid, display $display, messages to ports $port and $other_port"
read -r -a edits <<<"${KZ_SOAK_EDITS:-drag port save}"
edit=0
while [ "$(elapsed)" -lt $((minutes * 60)) ]; do
  case ${edits[edit % ${#edits[@]}]:-none} in
    drag) drag_zone_ammount; drags=$((drags + 1)) ;;
    port) commit_port "$other_port"; sleep 2; commit_port "$port"; port_changes=$((port_changes + 1)) ;;
    save) save_zone_one; saves=$((saves + 1)) ;;
  esac
  edit=$((edit + 1))
  sleep "$edit_every_seconds"
  if [ "$(elapsed)" -ge $((next_minute * 60)) ]; then
    rss_each_minute+=" $(rss)"
    [ -n "$rss_minute" ] || rss_minute=$(rss)
    next_minute=$((next_minute + 1))
  fi
  kill -0 "$app_pid" 2>/dev/null || { echo "soak: the application ended early" >&2; break; }
done
rss_end=$(rss)
rss_minute=${rss_minute:-$rss_end}

kill -TERM "$app_pid" 2>/dev/null || true
status=0
wait "$launched_pid" || status=$?
launched_pid=
kill -TERM "$receiver_pid"
wait "$receiver_pid" || true
receiver_pid=

value() { awk -v name="$1" '$1 == name {print $2}' "$work/receiver.txt"; }
delivered=$(grep -c '^depth frame ' "$work/trace.txt" || true)
received=$(($(value received_first_port) + $(value received_second_port)))
sent=
[ -n "$count_sends" ] && sent=$(grep -c 'sendto(.*"/zones/presence' "$work/sends.txt" || true)

echo "run:                 $(elapsed) s, exit status $status; edits: $drags drags, $port_changes port changes and back, $saves zone saves"
echo "frames delivered:    $delivered (depth frames in the simulated device's trace)"
if [ -n "$sent" ]; then
  echo "messages sent:       $sent (sendto calls; each is one frame the application processed)"
  echo "frames not taken:    $((delivered - sent)) (replaced by a newer one before the main loop took it, or" \
    "delivered after its last pass)"
fi
echo "datagrams received:  $received ($(value received_first_port) on $port, $(value received_second_port) on $other_port;" \
  "$(value malformed) malformed, $(value kernel_drops) dropped by the receiver's kernel)"
echo "arrival gaps:        longest $(value longest_gap_ms) ms; $(value long_gaps) longer than 1.5 frame periods"
echo "resident memory:     start ${rss_start} kB, after 1 min ${rss_minute} kB, end ${rss_end} kB" \
  "(growth after the first minute $((rss_end - rss_minute)) kB); each minute:${rss_each_minute:- none} kB"
echo "error lines (standard error), with their counts:"
if [ -s "$work/stderr.txt" ]; then sort "$work/stderr.txt" | uniq -c | sed 's/^/  /'; else echo "  none"; fi
echo "warnings and errors on standard output, with their counts:"
if grep -q -E '^\[(warning|  fatal| error )\]' "$work/stdout.txt"; then
  grep -E '^\[(warning|  fatal| error )\]' "$work/stdout.txt" | sort | uniq -c | sed 's/^/  /'
else
  echo "  none"
fi

verdict=0
check() {
  if eval "$2"; then echo "PASS  $1"; else echo "FAIL  $1"; verdict=1; fi
}
if [ -n "$sent" ]; then check "one datagram received for every frame processed ($received of $sent)" '[ "$received" -eq "$sent" ]'; fi
check "resident memory grown by at most 1 MiB after the first minute" '[ $((rss_end - rss_minute)) -le 1024 ]'
check "no error line" '[ ! -s "$work/stderr.txt" ]'
check "exit status 0" '[ "$status" -eq 0 ]'
exit $verdict
