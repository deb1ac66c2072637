#!/usr/bin/env bash
# Sets everything up, builds the demo and its data, and plays it. Arguments go to the demo
# (for example --window).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/vantorel "$@"
