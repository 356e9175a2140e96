#!/usr/bin/env bash
# Installs the Debian packages Quintavo needs, and nothing that is already
# there. `apt-get update` runs only when something is missing, so a prepared
# machine starts building at once.
#
# Usage: scripts/deps.sh [run|test]
#   run   what building and running the program needs (scripts/run.sh)
#   test  that, and what the test suite, the install check, the fuzzers and
#         the benchmarks call (scripts/test.sh); the default
#
# A minimal Debian 12 (a container image, a minbase install) has only the
# essential packages: every program the scripts call beyond those (coreutils,
# sed, grep, findutils, diffutils, gzip, dpkg, util-linux) is listed here.
set -euo pipefail

what="${1:-test}"

run_packages=(
  # compiler, build system and the libraries the program links
  build-essential cmake pkg-config
  libwxgtk3.2-dev portaudio19-dev libasound2-dev libjack-jackd2-dev libboost-dev
  libsndfile1-dev libcli11-dev
  # the plots of quintavo-analyze (PNG, SVG and PDF)
  libcairo2-dev
  # catalogues (msgfmt) and the icons drawn from their SVG (rsvg-convert)
  gettext librsvg2-bin
  # ALSA's pulse plugin: how PortAudio reaches PulseAudio and PipeWire
  libasound2-plugins
)

test_packages=(
  # install check: validators, and CPack's Debian package, whose shared
  # library dependencies come from dpkg-shlibdeps and `file`
  desktop-file-utils appstream dpkg-dev file
  # test and benchmark libraries; locale sources for the German locale test
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev locales
  # a virtual display with a window manager on it
  xvfb xauth openbox
  # the close and fault soaks under bench/ press keys in the real window
  xdotool
  # the two sound servers the audio tests run against, their command-line
  # clients and a tone generator
  pulseaudio pulseaudio-utils sox
  pipewire pipewire-pulse wireplumber dbus-daemon
  # fuzzing (clang's libFuzzer and sanitizer runtimes)
  clang libclang-rt-14-dev
)

case "$what" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
