#!/usr/bin/env bash
# Builds the workstation packages with CPack into build/package/:
#   libkorvel_VERSION_ARCH.deb     libKorvel.so (with the log stand-in), Korvel.h, CMake package, korvel.pc
#   korvel-tools_VERSION_ARCH.deb  korvel-sim, korvel-evaluate-models, the device tree under /usr/lib/korvel/device
# scripts/package.sh [--check [--skip-if-impossible]]
#   --check  then installs both with apt-get on this machine, runs korvel-sim from PATH as root and
#            as two users who are not (one in the group korvel), purges, and compares dpkg -L and a
#            file list of the machine from before and after. Needs root, apt-get and no korvel
#            package installed; where that is not so it says why and exits 1, or 0 with
#            --skip-if-impossible.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build/package"
device_root=/usr/lib/korvel/device

check=0
skip_if_impossible=0
for argument in "$@"; do
  case "$argument" in
  --check) check=1 ;;
  --skip-if-impossible) skip_if_impossible=1 ;;
  *)
    echo "usage: scripts/package.sh [--check [--skip-if-impossible]]" >&2
    exit 2
    ;;
  esac
done

"$root/scripts/setup.sh"
jobs=$(nproc)
if [ "${KORVEL_PACKAGE_BUILD_JOBS:-}" != "" ]; then
  jobs=$KORVEL_PACKAGE_BUILD_JOBS
fi

echo "== package: build"
rm -rf "$build_dir"
mkdir -p "$build_dir"
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DKORVEL_DEVICE_ROOT="$device_root" -DKORVEL_LAY_OUT_DEVICE_ROOT=OFF \
  -DKORVEL_INSTALL_TREE_DIR=lib/korvel/device -DKORVEL_INSTALL_DATA_LINK=/var/lib/korvel \
  -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >"$build_dir.configure.log" 2>&1 ||
  {
    cat "$build_dir.configure.log"
    exit 1
  }
cmake --build "$build_dir" -j "$jobs" --target Korvel hilog nnx korvel-sim evaluate_reference_models
(cd "$build_dir" && cpack -G DEB >"$build_dir/cpack.log" 2>&1) || {
  cat "$build_dir/cpack.log"
  exit 1
}
shopt -s nullglob
debs=("$build_dir"/*.deb)
if [ ${#debs[@]} -ne 2 ]; then
  echo "package: expected two packages, got: ${debs[*]}" >&2
  exit 1
fi
for deb in "${debs[@]}"; do
  echo "package: $(basename "$deb") $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
  echo "  Depends: $(dpkg-deb -f "$deb" Depends)"
done

if [ $check -eq 1 ]; then
  "$root/scripts/package-check.sh" "$build_dir" "$skip_if_impossible"
fi
