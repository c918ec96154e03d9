#!/usr/bin/env bash
# Runs the fuzz targets for a long time each, one after another, and says what they found.
# Usage: scripts/fuzz-campaign.sh DURATION [TARGET...]
#   DURATION  how long each target runs: seconds, or a number ending in s, m or h
#   TARGET    the targets to run (the names under tests/fuzz/corpus); all of them by default
# Builds the fuzz preset first. Each target starts from its seed corpus in the repository and
# from what earlier campaigns kept in build/fuzz/campaign/TARGET, and adds what it finds there;
# a crashing input is written to build/fuzz/campaign/crashes/. The seeds in the repository are
# never changed: copy an input that found a fault into tests/fuzz/corpus/TARGET by hand, with a
# name that says what it is, once the fault is mended.
# Exits non-zero when a target found a fault (or the build failed).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '3,5s/^# \{0,1\}//p' "$0" >&2
  exit 2
}
[[ $# -ge 1 ]] || usage
case "$1" in
  *[0-9]h) seconds=$(( ${1%h} * 3600 )) ;;
  *[0-9]m) seconds=$(( ${1%m} * 60 )) ;;
  *[0-9]s) seconds=${1%s} ;;
  *) seconds=$1 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || usage
shift

corpus=tests/fuzz/corpus
if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  targets=()
  for dir in "$corpus"/*/; do
    targets+=("$(basename "$dir")")
  done
fi
for target in "${targets[@]}"; do
  [[ -d "$corpus/$target" ]] || { echo "No fuzz target named $target" >&2; exit 2; }
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

binaries=build/fuzz/tests/fuzz
campaign=build/fuzz/campaign
mkdir -p "$campaign/crashes"
export UBSAN_OPTIONS=print_stacktrace=1
failed=()
for target in "${targets[@]}"; do
  mkdir -p "$campaign/$target"
  log="$campaign/$target.log"
  echo "== $target: ${seconds} s (log: $log)"
  if "$binaries/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$campaign/crashes/$target-" \
      "$campaign/$target" "$corpus/$target" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" | sed 's/^/   /' || true
  else
    failed+=("$target")
    grep -E 'check failed|ERROR:|runtime error|SUMMARY' "$log" | head -5 | sed 's/^/   /' || true
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Faults found by: ${failed[*]}. Inputs: $campaign/crashes/" >&2
  echo "Run one again with: $binaries/fuzz_TARGET INPUT" >&2
  exit 1
fi
echo "No fault found."
