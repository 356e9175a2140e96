#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz, without the GUI) and runs each
# for a bounded time (as many at once as there are cores), starting from a
# copy of its seed corpus so that the committed seeds stay as they are.
# Fails when any target finds a crash, a hang, a sanitizer report or a
# broken property; the input that did it and the log stay in
# build-fuzz/fuzz-runs/<target>/.
#
# QUINTAVO_FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${QUINTAVO_FUZZ_SECONDS:-30}"

# Each target with the longest input worth trying: whole settings files and
# number texts, a command line, an 8192-sample frame of 16-bit samples (the
# input repeats to fill it), a handful of lookups, a Scala scale with its
# keyboard mapping, and a small audio file.
targets=(
  fuzz_settings_text:4096
  fuzz_analyze_options:1024
  fuzz_estimators:4096
  fuzz_tuner:256
  fuzz_scala:4096
  fuzz_audio_file:8192
)
names=("${targets[@]%%:*}")

# Line tables (-g1) are all a finding's stack needs, and build faster.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DQUINTAVO_BUILD_GUI=OFF -DQUINTAVO_BUILD_TESTS=OFF -DQUINTAVO_BUILD_BENCH=OFF \
  -DQUINTAVO_FUZZ=ON
cmake --build "$build" -j "$(nproc)" --target "${names[@]}"

runs="$build/fuzz-runs"
rm -rf "$runs"
# The targets write their inputs to temporary files; those stay in here.
export TMPDIR="$runs/tmp"
mkdir -p "$TMPDIR"
# Leaks inside the codec libraries on damaged files are theirs; see the file.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"

# One target's run; its outcome goes to DIR/status, so that runs side by
# side report apart.
run_target() {
  local name="$1" max_len="$2" dir="$runs/$1"
  mkdir -p "$dir/corpus"
  cp "$root/fuzz/corpus/$name/"* "$dir/corpus/"
  if "$build/fuzz/$name" "$dir/corpus" -max_total_time="$seconds" -max_len="$max_len" \
    -rss_limit_mb=2048 -timeout=30 -artifact_prefix="$dir/" >"$dir/log" 2>&1; then
    echo passed >"$dir/status"
  else
    echo failed >"$dir/status"
  fi
}

# As many targets at once as there are cores: each runs for its time on the
# clock, so side by side they take a fraction of the time one after another
# would, and on a machine with few cores each still gets its share.
parallel="$(nproc)"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzz: ${target%%:*} for $seconds s"
  run_target "${target%%:*}" "${target#*:}" &
  running=$((running + 1))
done
wait

failed=()
for name in "${names[@]}"; do
  dir="$runs/$name"
  if [ "$(cat "$dir/status" 2>/dev/null)" != passed ]; then
    echo "fuzz: $name failed; the input and the log are in $dir" >&2
    tail -n 40 "$dir/log" >&2
    failed+=("$name")
  fi
done
rm -rf "$TMPDIR"

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#names[@]} targets ran $seconds s each without a finding"
