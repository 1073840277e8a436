#!/usr/bin/env bash
# Configures and builds into a build folder:
#   scripts/build.sh [--jobs N] [--target TARGET]... BUILD_DIR [extra cmake arguments]
# Warnings are errors here (KORVEL_WERROR=ON), as in CI; an extra argument may turn that off.
# --jobs defaults to every core; without --target everything is built. The compilers are cmake's
# choice unless CC and CXX name others.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: build.sh [--jobs N] [--target TARGET]... BUILD_DIR [cmake arguments]"
jobs=$(nproc)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs)
      jobs=${2:?$usage}
      shift 2
      ;;
    --target)
      targets+=(--target "${2:?$usage}")
      shift 2
      ;;
    *) break ;;
  esac
done
build_dir=${1:?$usage}
shift
mkdir -p "$(dirname "$build_dir")"
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_WERROR=ON "$@" >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
