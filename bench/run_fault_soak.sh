#!/usr/bin/env bash
# The two sound-server faults of the soak runs, three times over: 100 kills
# and restarts, and 20 hangs (SIGSTOP) and continues, of the server the window
# is measuring from. Read per run: losses_over_1s and returns_over_3s (each
# loss shown within a second, each return measuring again within three),
# losses_not_shown and notes_not_back (never), and the medians and maxima.
# Build first: cmake --build build --target bench_soak.
#
#   bench/run_fault_soak.sh [REPETITIONS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
repetitions="${1:-3}"
exec bash "$root/bench/run_soak.sh" \
  --benchmark_filter='ServerDiesAndReturns|ServerHangsAndContinues' \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=false
