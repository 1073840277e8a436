#!/usr/bin/env bash
# The soak, run by hand (not in CI): scripts/soak.sh [MINUTES] [BUILD_DIR]
# Builds korvel-soak in a normal build (default build/soak), runs a main, a front and a professional
# camera on threads against the host runtime for MINUTES (default 30) and prints resident memory,
# descriptors, threads and data-folder files every minute; then measures the load figure (1080p
# handles at 30 fps). Exits non-zero when a figure grew after the warm-up or a frame failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
build_dir=${2:-$root/build/soak}
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi
"$root/scripts/setup.sh" >/dev/null
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_WERROR=ON >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$jobs" --target korvel-soak
soak="$build_dir/tools/soak/korvel-soak"
# The host runtime reports every model it loads on stderr: thousands of lines over a soak.
quiet_runtime='^nnx: NNModel(ManagerCreateWithConfig|LoadFromFiles): '
status=0
"$soak" --minutes "$minutes" 2> >(grep -v -E "$quiet_runtime" >&2) || status=$?
"$soak" --load 2> >(grep -v -E "$quiet_runtime" >&2) || status=$?
exit "$status"
