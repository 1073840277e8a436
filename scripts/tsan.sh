#!/usr/bin/env bash
# Builds what the thread test needs with ThreadSanitizer and runs it: handles of different cameras
# in different threads at once. scripts/test.sh calls it; it can run on its own as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build/tsan"
jobs=${KORVEL_TSAN_BUILD_JOBS:-6}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --jobs "$jobs" --target test-tree_threads_test --target korvel_test_runtimes "$build_dir" \
  -DKORVEL_SANITIZE_THREAD=ON -DKORVEL_BUILD_BENCH=OFF -DKORVEL_BUILD_TOOLS=OFF
echo "== tsan: threads"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$build_dir/tests/test-tree_threads_test"
