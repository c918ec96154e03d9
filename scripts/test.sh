#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer configuration and runs every test through ctest.
# Exits non-zero when a build step or a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# Stop the test Samba server even when ctest is interrupted before its cleanup step.
trap 'tests/samba/smbd-fixture.sh stop build/asan/samba >&2 || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scripts/install-deps.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
