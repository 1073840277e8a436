#!/usr/bin/env bash
# Configures and builds into a build folder: scripts/build.sh BUILD_DIR [extra cmake arguments]
# Warnings are errors here (KORVEL_WERROR=ON), as in CI; an extra argument may turn that off.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?usage: build.sh BUILD_DIR [cmake arguments]}
shift
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_WERROR=ON "$@" >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$(nproc)"
