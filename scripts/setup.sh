#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: does nothing when all are present.
# scripts/setup.sh [PACKAGE...]: also the given packages (NAME or NAME:ARCH), for scripts that need
# more than the project's list, such as the aarch64 tests.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  generate-ninja ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libsafec-dev
  libopencv-dnn-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  libopencv-videoio-dev libopencv-photo-dev
  libyuv-dev nlohmann-json3-dev
  libssl-dev
  python3 python3-numpy python3-onnx
  clang
  libclang-rt-14-dev
  mate-backgrounds
  clang-format-14
  clang-tidy-14 cppcheck
)

packages+=("$@")

# On a multi-arch machine dpkg-query prints one status per installed architecture: a package
# counts as present when its own architecture (the native one unless NAME:ARCH) or "all" is.
native_arch=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} arch=$native_arch
  if [[ $1 == *:* ]]; then
    arch=${1#*:}
  fi
  dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null |
    grep -Eq "^($arch|all) install ok installed$"
}

missing=()
for package in "${packages[@]}"; do
  if ! installed "$package"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
