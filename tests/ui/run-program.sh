#!/usr/bin/env bash
# Starts the real quarrow under a virtual X server with a fixture folder as its argument,
# and checks that the right list showed that folder's level (the test hook writes the rows
# and a screenshot). Usage: run-program.sh QUARROW OUTPUT_DIR
set -euo pipefail
program=${1:?usage: $0 QUARROW OUTPUT_DIR}
out=${2:?usage: $0 QUARROW OUTPUT_DIR}
mkdir -p "$out"
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/home/.config" "$fixture/tree/alpha/beta" "$fixture/tree/gamma"
touch "$fixture/tree/readme.txt"
rm -f "$out/quarrow-window.png" "$out/quarrow-window.rows"
HOME=$fixture/home XDG_CONFIG_HOME=$fixture/home/.config QUARROW_TEST_SNAPSHOT=$out/quarrow-window \
  timeout 60 xvfb-run -a "$program" "$fixture/tree/alpha"
# The address's level: the list shows the parent's rows with alpha among them.
expected=$'alpha\ngamma\nreadme.txt'
actual=$(cat "$out/quarrow-window.rows")
if [[ $actual != "$expected" ]]; then
  echo "rows: expected"$'\n'"$expected"$'\n'"got"$'\n'"$actual" >&2
  exit 1
fi
[[ -s $out/quarrow-window.png ]] || { echo "no screenshot" >&2; exit 1; }
echo "screenshot: $out/quarrow-window.png"
