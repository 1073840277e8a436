#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs them on their committed seed corpora.
#
#   scripts/fuzz.sh                  every target for 60 s, one after the other
#   scripts/fuzz.sh TARGET [SECONDS] one target (config_line, frames, ...; "all" for every one)
#   scripts/fuzz.sh --smoke SECONDS  every target at once for SECONDS (the test command's check)
#
# New inputs go to build/fuzz/corpus/TARGET (the committed seeds stay as they are), findings to
# build/fuzz/findings/TARGET. A finding is minimised by hand, turned into a regression test and
# its input added to fuzz/corpus/TARGET.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build/fuzz"
jobs=${KORVEL_FUZZ_BUILD_JOBS:-6}

smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
  target=all
  seconds=${1:-30}
else
  target=${1:-all}
  seconds=${2:-60}
fi

"$root/scripts/setup.sh"
if [ "$target" = all ]; then
  build_target=fuzz_all
  targets=$(cd "$root/fuzz" && ls ./*.cpp | sed 's|^\./||; s|\.cpp$||')
else
  build_target=fuzz_$target
  targets=$target
fi
CC=clang CXX=clang++ "$root/scripts/build.sh" --jobs "$jobs" --target "$build_target" "$build_dir" \
  -DKORVEL_SANITIZE=ON -DKORVEL_BUILD_FUZZ=ON -DKORVEL_BUILD_BENCH=OFF

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# run_one TARGET SECONDS LOG: the fuzzer's result code.
run_one() {
  local name=$1 time=$2 log=$3
  local corpus="$build_dir/corpus/$name" findings="$build_dir/findings/$name"
  local dict="$root/fuzz/dict/$name.dict"
  local options=(-max_total_time="$time" -timeout=25 -rss_limit_mb=3072 -print_final_stats=1
    -artifact_prefix="$findings/")
  mkdir -p "$corpus" "$findings"
  if [ -f "$dict" ]; then
    options+=(-dict="$dict")
  fi
  "$build_dir/fuzz/fuzz_$name" "${options[@]}" "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1
}

logs="$build_dir/logs"
mkdir -p "$logs"
failed=()
if [ "$smoke" = 1 ]; then
  declare -A pids
  for name in $targets; do
    run_one "$name" "$seconds" "$logs/$name.log" &
    pids[$name]=$!
  done
  for name in $targets; do
    if ! wait "${pids[$name]}"; then
      failed+=("$name")
    fi
  done
else
  for name in $targets; do
    echo "== fuzz $name for $seconds s"
    if ! run_one "$name" "$seconds" "$logs/$name.log"; then
      failed+=("$name")
    fi
  done
fi
for name in $targets; do
  summary=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$logs/$name.log" | tail -1 || true)
  echo "fuzz $name: ${summary:-no summary}"
done
if [ ${#failed[@]} -ne 0 ]; then
  for name in "${failed[@]}"; do
    echo "== fuzz $name FAILED: $logs/$name.log"
    grep -E 'ERROR|runtime error|fuzz finding|SUMMARY' "$logs/$name.log" | head -5 || true
  done
  exit 1
fi
echo "== fuzz: no findings"
