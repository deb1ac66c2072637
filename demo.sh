#!/usr/bin/env bash
# Sets everything up, builds the demo and its data, and plays it. Arguments go to the demo
# (for example --window). The demo runs in the folder demo.sh was started from, so that F12
# and s save their pictures there (the data folder is found beside the executable).
set -euo pipefail
trap 'echo "demo.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
started="$PWD"
clone="$(cd "$(dirname "$0")" && pwd)"
cd "$clone"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
cd "$started"
exec "$clone/build/release/vantorel" "$@"
