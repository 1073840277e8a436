#!/usr/bin/env bash
# Static analysis of the library and the host stand-ins: clang-tidy (checks in .clang-tidy) and
# cppcheck (ids left out in .cppcheck-suppressions) over src/ and platform/ (the host log and runtime
# with the runtime's tests), with the compile commands of a build:
#   scripts/static-analysis.sh [BUILD_DIR]   default build/normal
# A build folder without compile_commands.json is configured, not built. Any finding fails the run;
# findings are fixed, or suppressed at their line with the reason (NOLINT / cppcheck-suppress).
# Before the real run both tools must report the findings planted in a scratch file, so that a
# clean verdict cannot come from checks that silently stopped running.
# KORVEL_ANALYSIS_JOBS: parallel analyses (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build/normal}
jobs=${KORVEL_ANALYSIS_JOBS:-$(nproc)}
tidy=clang-tidy-14
for tool in "$tidy" cppcheck python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "static-analysis: $tool not found (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "== static analysis: configuring $build_dir for its compile commands"
  mkdir -p "$build_dir"
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build_dir.configure.log" 2>&1 ||
    { cat "$build_dir.configure.log"; exit 1; }
fi
build_dir=$(cd "$build_dir" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tidy" "$work/cppcheck" "$work/logs" "$work/planted"

# One entry per analysed source (the library's own where tests and benchmarks compile it again).
# cppcheck gets no system include folders: it is not meant to read them, and OpenCV's headers stop
# its preprocessor. Nor does it know a cross compiler's own macros, so an aarch64 build tells it
# the two that select the NEON tier.
python3 - "$root" "$build_dir/compile_commands.json" "$work" <<'EOF'
import json, os, re, sys
root, database, work = sys.argv[1], sys.argv[2], sys.argv[3]
folders = [os.path.join(root, f) + os.sep for f in ("src", "platform")]
seen, kept = set(), []
for entry in json.load(open(database)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path in seen or not any(path.startswith(f) for f in folders):
        continue
    seen.add(path)
    kept.append(dict(entry, file=path))
if not kept:
    sys.exit("static-analysis: no source of src/ or platform/ in " + database)
json.dump(kept, open(os.path.join(work, "tidy", "compile_commands.json"), "w"), indent=1)
target_macros = ["-D__aarch64__", "-D__ARM_NEON"]
for entry in kept:
    if "command" in entry:
        compiler, _, rest = entry["command"].partition(" ")
        if "aarch64" in os.path.basename(compiler):
            rest = " ".join(target_macros) + " " + rest
        entry["command"] = compiler + " " + re.sub(r"(^| )-isystem \S+", "", rest)
    else:
        arguments = entry["arguments"]
        arguments = [a for i, a in enumerate(arguments)
                     if a != "-isystem" and (i == 0 or arguments[i - 1] != "-isystem")]
        if "aarch64" in os.path.basename(arguments[0]):
            arguments[1:1] = target_macros
        entry["arguments"] = arguments
json.dump(kept, open(os.path.join(work, "cppcheck", "compile_commands.json"), "w"), indent=1)
with open(os.path.join(work, "sources"), "w") as out:
    out.write("".join(e["file"] + "\n" for e in kept))
EOF

root_pattern=$(printf '%s' "$root" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
header_filter="^$root_pattern/(src|platform|include)/"
cppcheck_options=(--enable=warning,style,performance,portability --library=posix --library=googletest
  --inline-suppr --suppressions-list="$root/.cppcheck-suppressions" --error-exitcode=1 --quiet
  "--template={file}:{line}:{column}: {severity}: {message} [{id}]")

# One planted finding per clang-tidy group and one for cppcheck; each must be reported.
cat >"$work/planted/planted.cpp" <<'EOF'
void* FromInteger(long value) { return (void*)value; }
int DivideByZero() {
    int zero = 0;
    return 1 / zero;
}
int StraySemicolon(int x) {
    if (x > 1);
    return x;
}
int FloatCounter() {
    int n = 0;
    for (float f = 0.0F; f < 1.0F; f += 0.1F) ++n;
    return n;
}
int PastTheEnd() {
    int a[2] = {0, 0};
    return a[2];
}
EOF
planted_ok=1
if "$tidy" --config-file="$root/.clang-tidy" --quiet "$work/planted/planted.cpp" -- -std=c++17 \
  >"$work/planted/tidy.log" 2>&1; then
  planted_ok=0
fi
for check in performance-no-int-to-ptr clang-analyzer-core.DivideZero bugprone-suspicious-semicolon cert-flp30-c; do
  grep -q "\[$check" "$work/planted/tidy.log" || planted_ok=0
done
if cppcheck "${cppcheck_options[@]}" "$work/planted/planted.cpp" >"$work/planted/cppcheck.log" 2>&1; then
  planted_ok=0
fi
grep -q '\[arrayIndexOutOfBounds\]' "$work/planted/cppcheck.log" || planted_ok=0
if [ "$planted_ok" -ne 1 ]; then
  echo "static-analysis: the planted findings were not all reported; the tools or their settings are broken:" >&2
  cat "$work/planted/tidy.log" "$work/planted/cppcheck.log" >&2
  exit 1
fi

count=$(wc -l <"$work/sources")
echo "== static analysis: clang-tidy on $count sources, $jobs jobs"
start=$(date +%s)
tidy_status=0
# One log per source so that parallel reports do not interleave.
tr '\n' '\0' <"$work/sources" | xargs -0 -P "$jobs" -n 1 sh -c \
  '"$0" -p "$1" --quiet --header-filter="$2" "$4" >"$3/$(printf %s "$4" | tr / _).log" 2>&1' \
  "$tidy" "$work/tidy" "$header_filter" "$work/logs" || tidy_status=$?
tidy_seconds=$(($(date +%s) - start))
# A header's finding is reported once for every source that includes it.
grep -hE '^[^ ].*: (warning|error): ' "$work"/logs/*.log | sed "s|^$root/||" | sort -u >"$work/tidy.findings" || true
tidy_findings=$(wc -l <"$work/tidy.findings")
echo "clang-tidy: $tidy_findings findings in ${tidy_seconds} s"
if [ "$tidy_findings" -ne 0 ] || [ "$tidy_status" -ne 0 ]; then
  cat "$work/tidy.findings"
  if [ "$tidy_findings" -eq 0 ]; then
    cat "$work"/logs/*.log
  fi
fi

echo "== static analysis: cppcheck"
start=$(date +%s)
cppcheck_status=0
cppcheck "${cppcheck_options[@]}" -j "$jobs" --project="$work/cppcheck/compile_commands.json" \
  >"$work/cppcheck.log" 2>&1 || cppcheck_status=$?
cppcheck_seconds=$(($(date +%s) - start))
grep -E ': (error|warning|style|performance|portability|information): ' "$work/cppcheck.log" |
  sed "s|^$root/||" | sort -u >"$work/cppcheck.findings" || true
cppcheck_findings=$(wc -l <"$work/cppcheck.findings")
echo "cppcheck: $cppcheck_findings findings in ${cppcheck_seconds} s"
if [ "$cppcheck_findings" -ne 0 ]; then
  cat "$work/cppcheck.findings"
elif [ "$cppcheck_status" -ne 0 ]; then
  cat "$work/cppcheck.log"
fi

if [ "$tidy_status" -ne 0 ] || [ "$tidy_findings" -ne 0 ] || [ "$cppcheck_status" -ne 0 ] || [ "$cppcheck_findings" -ne 0 ]; then
  echo "static-analysis: fix each finding, or suppress it at its line with the reason" >&2
  exit 1
fi
echo "static analysis: clean"
