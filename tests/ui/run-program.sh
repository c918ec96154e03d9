#!/usr/bin/env bash
# Starts the real quarrow under a virtual X server with a fixture folder as its argument,
# and checks that the right list showed that folder's level (the test hook writes the rows
# and a screenshot); then it searches "*.txt" from the left tree's selection and checks the
# output panel's names (and a screenshot of the finished search, panel expanded).
# Usage: run-program.sh QUARROW OUTPUT_DIR
set -euo pipefail
program=${1:?usage: $0 QUARROW OUTPUT_DIR}
out=${2:?usage: $0 QUARROW OUTPUT_DIR}
mkdir -p "$out"
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/home/.config" "$fixture/tree/alpha/beta" "$fixture/tree/gamma"
touch "$fixture/tree/readme.txt" "$fixture/tree/alpha/beta/deep.txt" "$fixture/tree/gamma/other.dat"
rm -f "$out"/quarrow-window*
HOME=$fixture/home XDG_CONFIG_HOME=$fixture/home/.config QUARROW_TEST_SNAPSHOT=$out/quarrow-window \
  QUARROW_TEST_FIND='*.txt' \
  timeout 60 xvfb-run -a "$program" "$fixture/tree/alpha"
# The address's level: the list shows the parent's rows with alpha among them.
expected=$'alpha\ngamma\nreadme.txt'
actual=$(cat "$out/quarrow-window.rows")
if [[ $actual != "$expected" ]]; then
  echo "rows: expected"$'\n'"$expected"$'\n'"got"$'\n'"$actual" >&2
  exit 1
fi
[[ -s $out/quarrow-window.png ]] || { echo "no screenshot" >&2; exit 1; }
# The search from the selected folder: its two text files under their folders, not the .dat.
results=$(cat "$out/quarrow-window.results")
for name in tree alpha beta deep.txt readme.txt; do
  grep -qx "$name" <<<"$results" || { echo "results lack $name:"$'\n'"$results" >&2; exit 1; }
done
if grep -q other.dat <<<"$results"; then echo "results hold other.dat" >&2; exit 1; fi
[[ -s $out/quarrow-window-search.png ]] || { echo "no search screenshot" >&2; exit 1; }
echo "screenshots: $out/quarrow-window.png $out/quarrow-window-search.png"
