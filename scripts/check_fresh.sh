#!/usr/bin/env bash
# Runs the README's test command the way a new user would meet it: on a
# fresh, minimal Debian 12 with nothing but apt, ca-certificates, git and
# python3 added, in a clone of the committed main branch. A package or
# program the scripts use without installing it fails here, even when the
# development machine happens to have it.
#
# Builds the root filesystem with mmdebstrap (minbase) from this machine's
# apt sources, and runs the command in a private mount and PID namespace
# (unshare), so nothing it mounts or starts outlives it. Takes a while (a
# whole build and test run): not part of the test command; run it after
# every change to packages or scripts.
#
# Usage (as root): scripts/check_fresh.sh [--run] [branch]   (default: main)
#   --run  the README's run command instead: there is no display in here, so
#          it passes when the program is built, every library it needs is
#          installed, and the command says that there is no display.
# QUINTAVO_FRESH_KEEP=1 keeps the root filesystem (its path is printed).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=test
if [ "${1:-}" = --run ]; then
  mode=run
  shift
fi
branch="${1:-main}"

if [ "$(id -u)" -ne 0 ]; then
  echo "check_fresh: needs root (mmdebstrap, unshare and chroot)" >&2
  exit 1
fi
for tool in mmdebstrap unshare; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_fresh: $tool is missing; apt-get install mmdebstrap" >&2
    exit 1
  fi
done

# The command as the README gives it: the first line of the code block after
# the sentence that introduces it in the set-up section.
if [ "$mode" = test ]; then
  introduction="run the whole test suite"
else
  introduction="build and start Quintavo"
fi
command_line="$(awk -v intro="$introduction" 'index($0, intro) { found = 1 }
  found && /^```sh/ { getline; print; exit }' "$root/README.md")"
if [ -z "$command_line" ]; then
  echo "check_fresh: the README's $mode command was not found" >&2
  exit 1
fi

work="$(mktemp -d /var/tmp/quintavo-fresh.XXXXXX)"
rootfs="$work/rootfs"
cleanup() {
  if [ "${QUINTAVO_FRESH_KEEP:-}" = 1 ]; then
    echo "check_fresh: the root filesystem stays in $rootfs"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

start=$(date +%s)
# This machine's apt sources, so the fresh system installs from the same
# mirror (and the same snapshot) as the development machines.
sources=()
[ -s /etc/apt/sources.list ] && sources+=(/etc/apt/sources.list)
for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -e "$file" ] && sources+=("$file")
done
if [ ${#sources[@]} -eq 0 ]; then
  sources=(http://deb.debian.org/debian)
fi
echo "check_fresh: a minimal Debian 12 in $rootfs"
mmdebstrap --variant=minbase --include=apt,ca-certificates,git,python3 \
  --aptopt='Acquire::Check-Valid-Until "false"' \
  bookworm "$rootfs" "${sources[@]}"
made=$(date +%s)

# The committed branch only: what a fresh clone of the repository holds.
git clone --quiet --branch "$branch" --single-branch "file://$root" "$rootfs/root/quintavo"
git -C "$rootfs/root/quintavo" log -1 --format='check_fresh: testing %h %s'
cp /etc/resolv.conf "$rootfs/etc/resolv.conf"

echo "check_fresh: running '$command_line'"
# Inside the namespaces: the kernel's file systems for the fresh system, a
# clean environment as a new login would have, and CI=true as the CI runs it.
status=0
unshare --mount --pid --fork --propagation private bash -euo pipefail -c '
  rootfs="$1"
  command_line="$2"
  mode="$3"
  mount --rbind /dev "$rootfs/dev"
  mount -t tmpfs tmpfs "$rootfs/dev/shm"
  mount -t proc proc "$rootfs/proc"
  mount --rbind /sys "$rootfs/sys"
  mount -t tmpfs tmpfs "$rootfs/tmp"
  mount -t tmpfs tmpfs "$rootfs/run"
  before=$(chroot "$rootfs" dpkg-query -W | wc -l)
  fresh() {
    chroot "$rootfs" /usr/bin/env -i HOME=/root TERM=dumb CI=true \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$1"
  }
  if [ "$mode" = test ]; then
    fresh "cd /root/quintavo && $command_line"
  else
    status=0
    fresh "cd /root/quintavo && $command_line" 2>&1 | tee "$rootfs/tmp/run.log" || status=$?
    program="$rootfs/root/quintavo/build/src/app/quintavo"
    [ "$status" -eq 1 ] || { echo "check_fresh: the run command ended with $status" >&2; exit 1; }
    grep -q "no display" "$rootfs/tmp/run.log" || { echo "check_fresh: no word of the missing display" >&2; exit 1; }
    [ -x "$program" ] || { echo "check_fresh: the program was not built" >&2; exit 1; }
    if fresh "ldd /root/quintavo/build/src/app/quintavo" | grep "not found"; then
      echo "check_fresh: libraries of the program are missing" >&2
      exit 1
    fi
  fi
  after=$(chroot "$rootfs" dpkg-query -W | wc -l)
  size=$(chroot "$rootfs" dpkg-query -W -f="\${Installed-Size}\n" | awk "{ s += \$1 } END { print int(s / 1024) }")
  echo "check_fresh: the $mode command installed $((after - before)) packages; $size MB installed in all"
' check-fresh "$rootfs" "$command_line" "$mode" || status=$?
end=$(date +%s)
if [ "$status" -eq 0 ]; then
  verdict=passed
else
  verdict="FAILED (exit $status)"
fi
echo "check_fresh: $verdict; root filesystem $((made - start)) s, $mode command $((end - made)) s, in all $((end - start)) s"
exit "$status"
