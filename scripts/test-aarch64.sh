#!/usr/bin/env bash
# Builds the library for aarch64 with Debian's cross compiler, as the device gets it (no device root,
# no host runtime, no tools), with its unit and device tests, and runs the tests under qemu-aarch64
# through CTest. Installs what it needs first: the cross compiler, qemu-user and the arm64 builds
# of the libraries the tests link.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build/aarch64"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "aarch64: adding the arm64 architecture to dpkg"
  $sudo dpkg --add-architecture arm64
fi
"$root/scripts/setup.sh" g++-aarch64-linux-gnu qemu-user \
  libstdc++6:arm64 libsafec-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64

rm -rf "$build_dir"
mkdir -p "$root/build"
echo "== aarch64: build"
"$root/scripts/build.sh" "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DKORVEL_DEVICE_ROOT= -DKORVEL_BUILD_TOOLS=OFF -DKORVEL_BUILD_BENCH=OFF
echo "== aarch64: tests under qemu-aarch64"
(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)")
