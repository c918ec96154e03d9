#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/src/quarrow "$@"
