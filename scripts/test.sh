#!/usr/bin/env bash
# Installs what is missing, builds Quintavo with its tests and benchmarks, and
# runs the whole test suite under a private Xvfb display and a private sound
# server: the main build on PulseAudio, and its tests that record audio once
# more on PipeWire (Debian's desktop sound server); everything that runs
# without a display (the numeric and tuning cores, the measuring pipeline,
# the settings core with the INI file and number parsing, the file analyser)
# again under AddressSanitizer and UndefinedBehaviorSanitizer; and the audio
# and threading tests under ThreadSanitizer. The libFuzzer targets then run
# for half a minute each (scripts/fuzz.sh, with clang). The layer check fails
# the run when a source file includes from a layer above its own.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

# How long each step took, so a slow run shows where its time went.
started=$SECONDS
step() {
  echo "test.sh: $1 done after $((SECONDS - started)) s"
}

bash "$root/scripts/deps.sh" test
step "packages"
bash "$root/scripts/check_layers.sh"

# Debug information as line tables only (-g1): a failure's backtrace still
# names files and lines, and the three builds take about a fifth less time,
# which counts on a machine with two busy cores.
line_tables=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-g1")

# Tests and benchmarks on by name: scripts/run.sh switches them off in the
# same tree.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" \
  -DQUINTAVO_BUILD_TESTS=ON -DQUINTAVO_BUILD_BENCH=ON
cmake --build "$root/build" -j "$jobs"
step "main build"
# Validates the desktop entry and AppStream file, compares the installed
# files with the expected list and builds the Debian package.
bash "$root/scripts/check_install.sh" "$root/build"
step "install check"

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug "${line_tables[@]}" \
  -DQUINTAVO_BUILD_GUI=OFF -DQUINTAVO_BUILD_BENCH=OFF -DQUINTAVO_SANITIZE=address,undefined
cmake --build "$root/build-asan" -j "$jobs"
step "sanitizer build"

cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" \
  -DQUINTAVO_BUILD_BENCH=OFF -DQUINTAVO_SANITIZE=thread
cmake --build "$root/build-tsan" -j "$jobs" --target test_audio test_live_measurement \
  test_reference_tone
step "thread sanitizer build"

# shellcheck source=scripts/display.sh
source "$root/scripts/display.sh"
# shellcheck source=tests/support/sound_server.sh
source "$root/tests/support/sound_server.sh"
trap 'stop_sound_server; stop_display' EXIT
start_display
start_sound_server

# A test that hangs fails after ten minutes instead of holding the run (the
# slowest test takes well under a minute even on busy cores).
ctest --test-dir "$root/build" --output-on-failure --timeout 600
step "main tests"
# These need neither the display nor the sound server, keep their files in
# directories of their own and are bound by the processor alone: they run as
# many at once as there are cores, which on two busy cores halves the time.
ctest --test-dir "$root/build-asan" --output-on-failure --timeout 600 -j "$jobs"
step "sanitizer tests"

# Measuring, input loss and resume, device choice and the Stop and close
# limits once more through PipeWire and its PulseAudio replacement.
stop_sound_server
QUINTAVO_SOUND_SERVER=pipewire start_sound_server
QUINTAVO_SOUND_SERVER=pipewire ctest --test-dir "$root/build" --output-on-failure --timeout 600 \
  -L sound-server
step "PipeWire tests"
stop_sound_server
start_sound_server
# The fuzz targets need clang and its libFuzzer (deps.sh installs both).
if command -v clang++ >/dev/null; then
  bash "$root/scripts/fuzz.sh"
  step "fuzzing"
fi

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/audio/tsan.supp"
"$root/build-tsan/tests/audio/test_audio"
"$root/build-tsan/tests/audio/test_live_measurement"
"$root/build-tsan/tests/audio/test_reference_tone"
step "thread sanitizer tests"
