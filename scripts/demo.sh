#!/usr/bin/env bash
# The main job: sets up, builds and runs the simulator (on its built-in scenario unless given options).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
mkdir -p "$root/build"
echo "demo: building into build/release (log: build/release.build.log)"
"$root/scripts/build.sh" "$root/build/release" -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >"$root/build/release.build.log" 2>&1 ||
  { tail -n 40 "$root/build/release.build.log"; exit 1; }
cd "$root" && "$root/build/release/tools/korvel-sim/korvel-sim" "$@" && echo "demo: the pictures are in $root/out/ (*.png; curves in out/curves.csv)"
