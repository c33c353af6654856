#!/usr/bin/env bash
# Installs what is missing, builds, and shows the platform layer at work over the simulated
# Kinect: a scene of two people walking in front of a wall.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
scene_folder=$(mktemp -d)
trap 'rm -rf "$scene_folder"' EXIT
"$root/build/bin/make_scene" --out "$scene_folder/room.kzs" --frames 120 --background 3500 \
  --person 150,1500,2 --person 450,2500,-1 --box 280,300,60,60,900 --dropout 0.01
LD_LIBRARY_PATH="$root/build/simkinect" KZ_SIM_DEVICES=A00000001 KZ_SIM_DEPTH_SCENE="$scene_folder/room.kzs" \
  "$root/build/bin/platform_demo"
