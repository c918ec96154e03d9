#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [[ -x build/release/src/quarrow ]]; then
  exec build/release/src/quarrow "$@"
fi
# Until the desktop program lands, the command-line front end shows the Desktop.
build/release/src/quarrow-cli ls Desktop
