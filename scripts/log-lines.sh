#!/usr/bin/env bash
# The log lines a test run writes, to show that a change to the logging kept every line:
#   scripts/log-lines.sh BUILD_DIR OUT [ctest arguments]
#       runs BUILD_DIR's ctest with every OH_LOG_Print call recorded whatever its level (a small
#       library preloaded in front of the log stand-in, scripts/log-lines/capture.c) and writes to OUT
#       the distinct lines, sorted, as "type level domain tag<TAB>format<TAB>message" with the
#       source-line fields masked: the "[function.line]" prefix and a repeated "function(), line:N,"
#       or "function(), line = N,".
#   scripts/log-lines.sh --sites SRC_DIR OUT
#       writes to OUT every log call of a source tree, lines no test reaches included, as
#       "function<TAB>level<TAB>format" (scripts/log-lines/call_sites.py): the name the prefix carries,
#       and the whole format with its prefix and tag.
#   scripts/log-lines.sh --compare BEFORE AFTER
#       for two outputs of the same kind: how many lines each holds and the lines only one holds;
#       fails if there is any.
# Not part of CI: the suite runs once for each side of the change.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: log-lines.sh BUILD_DIR OUT [ctest arguments] | --sites SRC_DIR OUT | --compare BEFORE AFTER"

if [ "${1:-}" = "--sites" ]; then
  python3 "$root/scripts/log-lines/call_sites.py" "${2:?$usage}" >"${3:?$usage}"
  echo "log-lines: $(wc -l <"$3") log calls in $3"
  exit 0
fi

if [ "${1:-}" = "--compare" ]; then
  before=${2:?$usage}
  after=${3:?$usage}
  only_before=$(LC_ALL=C comm -23 "$before" "$after" | wc -l)
  only_after=$(LC_ALL=C comm -13 "$before" "$after" | wc -l)
  echo "before: $(wc -l <"$before") lines, after: $(wc -l <"$after") lines"
  echo "only before: $only_before, only after: $only_after"
  if [ "$only_before" -ne 0 ] || [ "$only_after" -ne 0 ]; then
    diff "$before" "$after" | head -40
    exit 1
  fi
  exit 0
fi

build_dir=$(cd "${1:?$usage}" && pwd)
out=${2:?$usage}
shift 2
work="$build_dir/log-lines"
mkdir -p "$work"
cc -O2 -Wall -Wextra -Werror -shared -fPIC -I"$root/platform/hilog/include" \
  -o "$work/capture.so" "$root/scripts/log-lines/capture.c" -ldl
raw="$work/raw.txt"
rm -f "$raw"
(cd "$build_dir" && LC_ALL=C KORVEL_LOG_LINES_FILE="$raw" LD_PRELOAD="$work/capture.so" \
  ctest --output-on-failure "$@")
if [ ! -s "$raw" ]; then
  echo "log-lines: the run recorded no line" >&2
  exit 1
fi
echo "log-lines: $(wc -l <"$raw") calls recorded"
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build_dir/CMakeCache.txt")
LC_ALL=C python3 "$root/scripts/log-lines/mask.py" "$raw" "$build_dir" "$source_dir" >"$out"
echo "log-lines: $(wc -l <"$out") distinct lines in $out"
