#!/usr/bin/env bash
# Installs the packages of scripts/package.sh on this machine with apt-get, runs what they install
# from PATH as root and as two users who are not root (one in the group korvel, which may write
# the device tree's data and configuration folders), purges them, and checks that nothing is left:
# every path of dpkg -L is gone, and a list of the machine's files equals the one taken before.
# scripts/package-check.sh BUILD_DIR SKIP_IF_IMPOSSIBLE(0|1); normally called by scripts/package.sh --check.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
skip_if_impossible=${2:-0}
packages=(libkorvel korvel-tools)
device_root=/usr/lib/korvel/device
data_dir=/var/lib/korvel
config_dir=$device_root/chip_prod/etc/camera/cnnmodel/korvel
member=korvel-check-member
outsider=korvel-check-outsider

cannot_run() {
  echo "package check: cannot run here: $1" >&2
  if [ "$skip_if_impossible" = 1 ]; then
    echo "package check: SKIPPED (--skip-if-impossible)" >&2
    exit 0
  fi
  echo "package check: FAILED to run (scripts/package.sh --check --skip-if-impossible skips it where it cannot run)" >&2
  exit 1
}
fail() {
  echo "package check: FAILED: $1" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || cannot_run "it installs packages and needs root"
# One check at a time on a machine: two would see each other's files.
exec 9>/run/lock/korvel-package-check.lock
flock -w 900 9 || cannot_run "another package check holds /run/lock/korvel-package-check.lock"
command -v apt-get >/dev/null && command -v dpkg >/dev/null || cannot_run "no apt-get or dpkg"
command -v runuser >/dev/null && command -v useradd >/dev/null || cannot_run "no runuser or useradd"
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "installed"; then
    cannot_run "$package is installed on this machine already; remove it first"
  fi
done
for path in /usr/lib/korvel "$data_dir"; do
  [ ! -e "$path" ] || cannot_run "$path exists already"
done
for user in "$member" "$outsider"; do
  ! getent passwd "$user" >/dev/null || cannot_run "the user $user exists already"
done
shopt -s nullglob
debs=("$build_dir"/libkorvel_*.deb "$build_dir"/korvel-tools_*.deb)
[ ${#debs[@]} -eq 2 ] || fail "expected libkorvel_*.deb and korvel-tools_*.deb in $build_dir"

work=$(mktemp -d /tmp/korvel-package-check.XXXXXX)
chmod 755 "$work"
installed=0
cleanup() {
  if [ $installed -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${packages[@]}" >/dev/null 2>&1 || true
  fi
  for user in "$member" "$outsider"; do
    if getent passwd "$user" >/dev/null; then
      userdel "$user" >/dev/null 2>&1 || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Users first, so that their entries (and the backups the tools keep) are in both file lists.
for user in "$member" "$outsider"; do
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
done

# Everything on the root file system but what other processes change meanwhile: kernel and
# temporary folders, the work trees, package manager state, caches and logs, Python byte code.
file_list() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var/tmp \
    -o -path /work -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \
    -o -path /root/.cache -o -name __pycache__ \) -prune -o -print | LC_ALL=C sort
}
echo "== package check: file list before"
file_list >"$work/before.txt"

echo "== package check: apt-get install ${debs[*]##*/}"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "${debs[@]}" >"$work/install.log" 2>&1 ||
  {
    cat "$work/install.log"
    fail "apt-get install"
  }
for package in "${packages[@]}"; do
  dpkg -L "$package" >"$work/$package.files"
done
grep -qx /usr/bin/korvel-sim "$work/korvel-tools.files" || fail "korvel-tools does not install /usr/bin/korvel-sim"
[ "$(command -v korvel-sim)" = /usr/bin/korvel-sim ] || fail "korvel-sim is not on PATH"
[ -L "$device_root/data/vendor/camera" ] && [ -d "$data_dir/img" ] || fail "the data folder is not a link to $data_dir"

run_as() {
  local user=$1 name=$2
  shift 2
  mkdir -p "$work/$name"
  chown "$user" "$work/$name"
  if ! (cd "$work/$name" && runuser -u "$user" -- env PATH=/usr/bin:/bin "$@" >"$work/$name.log" 2>&1); then
    cat "$work/$name.log"
    fail "as $user: $*"
  fi
  echo "package check: as $user: $* : ok"
}

echo "== package check: runs"
version=$(korvel-sim --version)
[[ $version =~ ^korvel-sim\ [0-9.]+\ \(commit\ [0-9a-f]+|unknown\)$ ]] || fail "korvel-sim --version printed '$version'"
echo "package check: $version"
run_as root root-scenario korvel-sim --frames 30 --quiet --tone-video avi --out out
run_as "$outsider" outsider-scenario korvel-sim --frames 30 --quiet --tone-video avi --out out
run_as "$outsider" outsider-clip korvel-sim --input "$work/outsider-scenario/out/tonemapped.avi" --quiet --out out
[ -s "$work/outsider-clip/out/report.html" ] || fail "the clip run wrote no report"

# Outside the group a configuration cannot be put in place: one error line, the tree untouched.
mkdir -p "$work/outsider-config"
chown "$outsider" "$work/outsider-config"
cp "$config_dir/NetConfigLtmAiOn.txt" "$work/MyNetConfigLtmAiOn.txt"
chmod 644 "$work/MyNetConfigLtmAiOn.txt"
if (cd "$work/outsider-config" && runuser -u "$outsider" -- korvel-sim --frames 5 --quiet \
  --config "1=$work/MyNetConfigLtmAiOn.txt" --out out >"$work/outsider-config.log" 2>&1); then
  fail "as $outsider: --config succeeded in a folder only the group korvel may write"
fi
grep -q "korvel-sim: error: cannot move .* aside: Permission denied" "$work/outsider-config.log" ||
  fail "as $outsider: --config failed without saying why: $(cat "$work/outsider-config.log")"
dpkg --verify korvel-tools || fail "the refused --config changed the installed files"
echo "package check: as $outsider: --config refused: ok"

# A member of the group keeps the library's files in the data folder and may try a configuration.
usermod -a -G korvel "$member"
run_as "$member" member-config korvel-sim --frames 30 --quiet --dump --config "1=$work/MyNetConfigLtmAiOn.txt" --out out
[ -n "$(ls -A "$data_dir/img")" ] || fail "the member's run with --dump wrote nothing to $data_dir/img"
leftovers=("$config_dir"/*.korvel-sim-*)
[ ${#leftovers[@]} -eq 0 ] || fail "the configuration override left ${leftovers[*]}"
dpkg --verify korvel-tools libkorvel || fail "installed files differ from the packages' after the runs"
# One photograph beside the generated picture keeps it short. This checks that the installed tool
# runs on the installed tree, not the models' quality: exit 3 (a completed run that missed a
# target) passes, exit 1 (a refused frame, an unreadable picture, an unwritten output) fails.
mkdir -p "$work/evaluate"
evaluate_status=0
(cd "$work/evaluate" && korvel-evaluate-models . /usr/share/backgrounds/mate/nature/Aqua.jpg) \
  >"$work/evaluate.log" 2>&1 || evaluate_status=$?
if [ "$evaluate_status" -ne 0 ] && [ "$evaluate_status" -ne 3 ]; then
  cat "$work/evaluate.log"
  fail "korvel-evaluate-models exited $evaluate_status"
fi
echo "package check: as root: korvel-evaluate-models (exit $evaluate_status): ok"
[ -s "$work/evaluate/aioff.png" ] || fail "korvel-evaluate-models wrote no plot"
if grep -q "refused" "$work/evaluate.log"; then
  cat "$work/evaluate.log"
  fail "korvel-evaluate-models: the library refused frames on the installed tree"
fi

echo "== package check: apt-get purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 "${packages[@]}" >"$work/purge.log" 2>&1 ||
  {
    cat "$work/purge.log"
    fail "apt-get purge"
  }
installed=0
for package in "${packages[@]}"; do
  while IFS= read -r path; do
    # dpkg -L also names the folders the package shares with others ("/usr", "/usr/bin").
    if [ -e "$path" ] || [ -L "$path" ]; then
      if ! grep -qx "$path" "$work/before.txt"; then
        fail "$path of $package is still there after the purge"
      fi
    fi
  done <"$work/$package.files"
done
! getent group korvel >/dev/null || fail "the group korvel is still there after the purge"
! dpkg-statoverride --list "$config_dir" >/dev/null || fail "the permission override of $config_dir is still there"

echo "== package check: file list after"
file_list >"$work/after.txt"
if ! diff "$work/before.txt" "$work/after.txt" >"$work/diff.txt"; then
  # Another package installed meanwhile (apt-get install brings missing dependencies) owns its files.
  unexplained=0
  while IFS= read -r line; do
    path=${line#[<>] }
    if [[ $line == ">"* ]] && dpkg -S "$path" >/dev/null 2>&1; then
      echo "package check: note: $path appeared, owned by $(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1)"
      continue
    fi
    echo "package check: left behind or removed: $line"
    unexplained=1
  done < <(grep '^[<>]' "$work/diff.txt")
  [ $unexplained -eq 0 ] || fail "the purge did not leave the file list as it was"
fi
echo "package check: passed ($(wc -l <"$work/before.txt") paths compared)"
