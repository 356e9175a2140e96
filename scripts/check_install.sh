#!/usr/bin/env bash
# Checks what `cmake --install` puts on a user's system from a built tree:
# the desktop entry and the AppStream description pass their validators, the
# staged install holds exactly the files in tests/install/expected-files.txt
# (relative to the prefix), and the Debian package builds and lists them.
# Usage: scripts/check_install.sh <build-dir>
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: check_install.sh <build-dir>}" && pwd)"
app_id=org.example.quintavo.Quintavo

desktop-file-validate "$root/data/$app_id.desktop"
# --no-net: the homepage and screenshot are not fetched (no network in CI,
# and the addresses need not be live yet).
appstreamcli validate --no-net "$build/data/$app_id.metainfo.xml"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" >/dev/null
prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
(cd "$stage$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$stage/installed.txt"
if ! diff -u "$root/tests/install/expected-files.txt" "$stage/installed.txt"; then
  echo "check_install: the installed files differ from tests/install/expected-files.txt" >&2
  exit 1
fi

(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls -t "$build"/quintavo_*.deb | head -n 1)"
dpkg-deb -c "$deb"
