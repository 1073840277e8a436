#!/usr/bin/env bash
# Sets up, checks that the sources are formatted, builds from scratch and runs every test: once in a
# normal build (then clang-tidy and cppcheck on its compile commands), once under AddressSanitizer
# and UndefinedBehaviorSanitizer, then the thread test under ThreadSanitizer and a short run of
# every fuzz target, then the library's unit and test-tree tests built for aarch64 under emulation,
# then the workstation packages built, installed on this machine, run and purged
# (scripts/package.sh --check; needs root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Seconds, before any build: fails with the list of sources that differ from .clang-format.
echo "== format"
"$root/scripts/format.sh" --check

run_suite() {
  local name=$1
  shift
  local build_dir="$root/build/$name"
  rm -rf "$build_dir"
  mkdir -p "$root/build"
  echo "== $name: build"
  "$root/scripts/build.sh" "$build_dir" "$@"
  echo "== $name: tests"
  (cd "$build_dir" && ctest --output-on-failure -j "$(nproc)")
}

run_suite normal
# On the normal build's compile commands: nothing is built again for it.
"$root/scripts/static-analysis.sh" "$root/build/normal"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite sanitize -DKORVEL_SANITIZE=ON -DKORVEL_BUILD_BENCH=OFF
# Handles of several cameras in several threads under ThreadSanitizer, then every fuzz target for a
# short run on its seeds, all targets at once.
KORVEL_TSAN_BUILD_JOBS=$(nproc) "$root/scripts/tsan.sh"
echo "== fuzz: 30 s smoke of every target"
KORVEL_FUZZ_BUILD_JOBS=$(nproc) "$root/scripts/fuzz.sh" --smoke 30
"$root/scripts/test-aarch64.sh"
# The device's build once more through the analysis: the NEON tier is compiled only there.
"$root/scripts/static-analysis.sh" "$root/build/aarch64"
# The workstation packages: built, installed on this machine, run, purged (needs root).
KORVEL_PACKAGE_BUILD_JOBS=$(nproc) "$root/scripts/package.sh" --check
echo "== all tests passed"
