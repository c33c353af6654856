#!/usr/bin/env bash
# Installs what is missing, builds, and runs the application over the simulated Kinect: four
# people walk in front of a wall through four zones side by side, and oscdump prints on this
# terminal the presence messages the application sends. The project's own data/ folder is left
# alone: a copy of the binary runs two folders deep under a temporary root, so its data folder is
# that root's data/, which holds the demo's settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${KZ_BUILD_DIR:-$root/build}")  # absolute: the run below starts elsewhere
port=${KZ_DEMO_PORT:-54400}
"$root/scripts/build.sh"

demo=$(mktemp -d)
oscdump_pid=
cleanup() {
  if [ -n "$oscdump_pid" ]; then kill "$oscdump_pid" 2>/dev/null || true; fi
  rm -rf "$demo"
}
trap cleanup EXIT
# A plain exit, so that Ctrl-C and a kill run the clean-up too.
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$demo/bin/demo" "$demo/data/change_me"
cp "$build/bin/kinect_zones" "$demo/bin/demo/"

# Written as a save would write them; keys left out keep their defaults (host 127.0.0.1,
# calibration change_me, depth band 830 to 3025 mm). Zone 1 is selected so its detail view shows.
printf '{\n    "velmora": {\n        "osc_port": "%s",\n        "selected_zone": "1",\n        "zone_ammount": "4"\n    }\n}' \
  "$port" >"$demo/data/velmora_settings.json"
# Four zones, each a quarter of the image's width and its full height.
for zone in 1 2 3 4; do
  printf '{\n    "0_%d": {\n        "crop_height": "480",\n        "crop_width": "160",\n        "offset_x": "%d",\n        "offset_y": "0"\n    }\n}' \
    "$zone" $(((zone - 1) * 160)) >"$demo/data/change_me/0_$zone.json"
done

# A wall at 3500 mm, behind the zones' band, and four people inside it at different distances,
# crossing one to three times (either way) in the 160 frames, 8 s at 20 frames a second; the
# simulated Kinect loops the scene, and the walkers end where they began, so it never jumps.
"$build/bin/make_scene" --out "$demo/people.kzs" --frames 160 --background 3500 --dropout 0.01 \
  --walk 100,1300,1 --walk 400,1900,-2 --walk 250,2500,3 --walk 550,2900,-1

# Every message as oscdump decodes it: one line per new Kinect frame, 20 a second.
stdbuf -oL oscdump -L "$port" &  # line by line even when the output is not a terminal
oscdump_pid=$!

# From the temporary root, so that a line naming a settings file reads data/....
cd "$demo"
LD_LIBRARY_PATH="$build/simkinect" KZ_SIM_DEVICES=A00000001 KZ_SIM_DEPTH_SCENE="$demo/people.kzs" KZ_SIM_FPS=20 \
  "$demo/bin/demo/kinect_zones"
