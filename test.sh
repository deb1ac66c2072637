#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, runs the whole test suite, and checks
# that every source file matches .clang-format.
set -euo pipefail
trap 'echo "test.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")"
scripts/setup.sh --test
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci
scripts/check-format.sh
