#!/usr/bin/env bash
# Whole-program comparisons on the large tree (bench/make-tree.py), side by side in one run:
# wall time (hyperfine, warm cache) and peak memory (GNU time) of quarrow-cli against GNU find,
# fd, du, gdu and ncdu, and a search in the window; and network searches on the private Samba
# server of the tests behind a delaying proxy (section network, needs root).
# Usage: bench/run-benchmarks.sh [find|du|window|network|all]
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
case $what in
  find | du | window | network | all) ;;
  *)
    echo "usage: $0 [find|du|window|network|all]" >&2
    exit 2
    ;;
esac
scripts/install-deps.sh --bench
cmake --preset release -DQUARROW_BUILD_BENCH=ON >/dev/null
targets=(quarrow-cli)
[[ $what == window || $what == all ]] && targets+=(window_bench)
cmake --build --preset release --target "${targets[@]}" >/dev/null
q=build/release/src/quarrow-cli
if [[ $what != network ]]; then
  tree=bench/data/tree
  python3 bench/make-tree.py "$tree"
  files=$(find "$tree" -type f | wc -l)
  entries=$(find "$tree" | wc -l)
  echo "Tree: $tree, $files files, $entries entries"
fi

run() { # name, then hyperfine commands
  local name=$1
  shift
  echo
  echo "## $name"
  hyperfine --warmup 1 --runs 5 --style basic --ignore-failure "$@" 2>&1 | grep -E '^(Benchmark|  Time|Summary|  .*times faster|    )' || true
}

peak() { # command...: prints the peak resident memory and the bytes per entry
  local kb
  kb=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1)
  printf '  peak %8d KiB  %6.1f bytes/entry  %s\n' "$kb" "$(echo "$kb * 1024 / $entries" | bc -l)" "$*"
}

if [[ $what == find || $what == all ]]; then
  for j in 1 2; do
    run "find, no match, -j $j" \
      "$q find -j $j zzqqxxnomatch $tree" \
      "fdfind -u -t f -j $j '^zzqqxxnomatch\$' $tree" \
      "find $tree -name zzqqxxnomatch"
    run "find, every file, -j $j" \
      "$q find -j $j '*' $tree" \
      "fdfind -u -t f -j $j '' $tree" \
      "find $tree -type f"
  done
  run "find, regular expression, -j 1" \
    "$q find -j 1 -e 'lib.*\\.so' $tree" \
    "fdfind -u -t f -j 1 'lib.*\\.so' $tree"
fi

if [[ $what == window || $what == all ]]; then
  echo
  echo "## window search (every file of copy0 a result)"
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) build/release/bench/window_bench "$PWD/$tree/copy0" '*'
  echo "### the same with \"Expand result when found\""
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) build/release/bench/window_bench "$PWD/$tree/copy0" '*' --expand-when-found
  hyperfine --runs 3 --style basic "$q find -j 5 '*' $PWD/$tree/copy0" 2>&1 | grep -E '^(Benchmark|  Time)'
  /usr/bin/time -f '  quarrow-cli find --tree, same search: peak memory %M KiB' \
    "$q" find --tree -j 5 '*' "$PWD/$tree/copy0" >/dev/null
fi

if [[ $what == du || $what == all ]]; then
  run "disk usage" \
    "$q du $tree" \
    "du -s $tree" \
    "gdu -n $tree" \
    "ncdu -o /dev/null $tree" \
    "$q find --tree '*' $tree"
  echo
  echo "## peak memory"
  peak "$q" du "$tree"
  peak "$q" find --tree '*' "$tree"
  peak "$q" find '*' "$tree"
  peak gdu -n "$tree"
  peak ncdu -o /dev/null "$tree"
  peak du -s "$tree"
fi
