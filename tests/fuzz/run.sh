#!/usr/bin/env bash
# Fuzzes each target for SECONDS, JOBS targets at a time (half the cores by
# default), starting from its seeds and what earlier runs kept in
# <build>/fuzz-work/corpus/<target>/. Prints each target's executions, corpus
# size and findings (crash, leak, timeout and out-of-memory inputs, kept in
# <build>/fuzz-work/findings/<target>/, this run's only; CLACKWAVE_FUZZ_WORK names another folder
# than <build>/fuzz-work); exits 1 when anything was found.
#   tests/fuzz/run.sh SECONDS [JOBS] [TARGET...]
# The build folder (CLACKWAVE_BUILD_DIR, default build-fuzz) is configured with
# -DCLACKWAVE_FUZZ=ON (scripts/test-sanitized.sh does that).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:?usage: tests/fuzz/run.sh SECONDS [JOBS] [TARGET...]}
jobs=${2:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
shift $(( $# < 2 ? $# : 2 ))
build=$(realpath "${CLACKWAVE_BUILD_DIR:-build-fuzz}")
source tests/support/sanitizers/env.sh
# The readers write (and fsync) files for every input: keep them in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$bin" | sed 's/^fuzz_//')"); done
fi
work=${CLACKWAVE_FUZZ_WORK:-$build/fuzz-work}
mkdir -p "$work"

fuzz_one() {
  local target=$1 seconds=$2 build=$3 work=$4 seeds
  seeds=$(pwd)/tests/fuzz/seeds/$target
  # Findings are this run's; the corpus grows from run to run.
  rm -rf "$work/findings/$target"
  mkdir -p "$work/corpus/$target" "$work/findings/$target"
  # Each target runs in a folder of its own: readers write beside their input.
  (cd "$work/findings/$target" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=25 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/findings/$target/" \
    "$work/corpus/$target" "$seeds" >"$work/$target.log" 2>&1) || true
}
export -f fuzz_one
start=$(date +%s)
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$@"' _ {} "$seconds" "$build" "$work"

# A timeout or slow unit can be the machine's load rather than the reader:
# each is run again on its own and kept only when it is still slow.
for target in "${targets[@]}"; do
  for unit in "$work/findings/$target"/timeout-* "$work/findings/$target"/slow-unit-*; do
    [ -e "$unit" ] || continue
    if (cd "$work/findings/$target" && timeout 60 "$build/fuzz/fuzz_$target" -timeout=10 -rss_limit_mb=2048 \
        "$unit" >/dev/null 2>&1); then
      echo "$target: $(basename "$unit") ran in time on its own; the load made it slow" >&2
      rm -f "$unit"
    fi
  done
done

found=0
printf '%-16s %12s %8s %8s\n' target executions corpus findings
for target in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -1)
  corpus=$(find "$work/corpus/$target" -type f | wc -l)
  findings=$(find "$work/findings/$target" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  printf '%-16s %12s %8s %8s\n' "$target" "${runs:-?}" "$corpus" "$findings"
  if [ "$findings" -gt 0 ] || [ -z "$runs" ]; then
    found=1
    echo "  see $work/$target.log" >&2
    grep -m1 -E 'ERROR|broken rule|SUMMARY' "$work/$target.log" >&2 || true
  fi
done
echo "fuzzing took $(( $(date +%s) - start )) s"
exit $found
