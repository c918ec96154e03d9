#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer configuration and runs every test through ctest.
# Exits non-zero when a build step or a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
