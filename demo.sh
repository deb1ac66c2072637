#!/usr/bin/env bash
# Sets everything up, builds the demo and its data, and plays it. Arguments go to the demo
# (for example --window).
set -euo pipefail
trap 'echo "demo.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/vantorel "$@"
