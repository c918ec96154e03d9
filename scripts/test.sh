#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer configurations and runs every test through
# ctest: everything under the address and undefined-behaviour sanitizers, then the engine and
# command-line tests again under the thread sanitizer (the workers share state), then each fuzz
# target for a few seconds on its corpus (scripts/fuzz-campaign.sh runs them for longer), and
# last every test of the optimised build that scripts/run.sh makes and users run (only there
# does quarrow-cli carry its own C++ runtime, and only there does the compiler optimise fully).
# Exits non-zero when a build step or a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# Stop the test Samba servers even when ctest is interrupted before its cleanup step.
trap 'for tree in asan tsan release; do tests/samba/smbd-fixture.sh stop build/$tree/samba >&2 || true; done' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scripts/install-deps.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

cmake --preset tsan -DQUARROW_BUILD_GUI=OFF
cmake --build --preset tsan
ctest --preset tsan

# The fuzz tree builds only the engine, the command line's parser and the targets.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz

cmake --preset release
cmake --build --preset release
ctest --preset release
