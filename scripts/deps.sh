#!/usr/bin/env bash
# Installs the Debian packages Quintavo needs to build, run and test, and
# nothing that is already there. `apt-get update` runs only when something is
# missing, so a prepared machine starts building at once.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  libwxgtk3.2-dev portaudio19-dev libasound2-dev libjack-jackd2-dev libboost-dev
  libsndfile1-dev libcli11-dev gettext
  # icons, install check and Debian package
  librsvg2-bin desktop-file-utils appstream dpkg-dev
  # tests and benchmarks
  locales
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  xvfb xauth
  pulseaudio pulseaudio-utils libasound2-plugins sox
  # fuzzing (clang's libFuzzer and sanitizer runtimes)
  clang libclang-rt-14-dev
)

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
