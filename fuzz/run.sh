#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of
# seconds (default 30), starting from the seed corpus under fuzz/corpus.
# New inputs go to fuzz-out/<target>, never into the committed corpus.
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LCG_FUZZ_BUILD_DIR:-$root/build-fuzz}

(cd "$root" && cmake --preset fuzz -B "$build")
cmake --build "$build" --parallel "$(nproc)"

for target in fuzz_int_text fuzz_quote_text fuzz_read_params fuzz_cli fuzz_paths; do
  work=$root/fuzz-out/$target
  mkdir -p "$work"
  echo "== $target: $seconds s"
  (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
     -max_len=8192 "$work" "$root/fuzz/corpus/$target" 2>&1 | grep -E '^(stat::number_of_executed_units|Done|==|SUMMARY)|ERROR|property failed' || true)
  # A finding leaves a crash-* or leak-* file and a non-zero status above.
  if ls "$work"/crash-* "$work"/leak-* "$work"/oom-* "$work"/timeout-* >/dev/null 2>&1; then
    echo "$target found a failing input: $(ls "$work"/crash-* "$work"/leak-* "$work"/oom-* "$work"/timeout-* 2>/dev/null)"
    exit 1
  fi
done
