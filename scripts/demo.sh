#!/usr/bin/env bash
# The main job: sets up, builds and runs the host program on its built-in input.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
mkdir -p "$root/build"
"$root/scripts/build.sh" "$root/build/release" -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null
cd "$root" && "$root/build/release/tools/korvel-sim/korvel-sim" && echo "demo: the pictures are in $root/out/ (*.png; curves in out/curves.csv)"
