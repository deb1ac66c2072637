#!/usr/bin/env bash
# tools/frame-hashes.sh: proves that a change leaves the demo's output as it was, by a hash
# of every frame of the whole schedule (the offline run at 100 frames per second visits
# every DemoTime once, then the closing picture's hold), in several stereo output modes.
#
#   tools/frame-hashes.sh [--build DIR] [--modes M1,M2,...] [--fps F] OUTDIR
#       builds DIR (default build/ci, else build/release), writes OUTDIR/MODE.txt for each
#       mode (vantorel-framehash: one line per frame, then the total) and prints the totals.
#   tools/frame-hashes.sh --compare REV [--build DIR] [--modes ...] [--fps F]
#       the same for the working tree's build and for commit REV (built in a worktree under
#       build/framehash-base/), then compares them mode by mode and names the first frame
#       that differs (REV must have tools/framehash). Exit status 0 when every frame is the
#       same, 1 when one differs, 2 when a run fails.
#
# The default modes are red-blue (the frame as the demo draws it, with its overlays),
# red-cyan and sbs (both eyes whole, side by side); the runs go on in parallel, one per mode.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    sed -n '2,16s/^# \{0,1\}//p' "$0"
    exit "${1:-2}"
}

build=""
modes="red-blue,red-cyan,sbs"
fps=100
compare=""
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=${2:?--build needs a folder}; shift 2 ;;
        --modes) modes=${2:?--modes needs a list}; shift 2 ;;
        --fps) fps=${2:?--fps needs a number}; shift 2 ;;
        --compare) compare=${2:?--compare needs a commit}; shift 2 ;;
        -h | --help) usage 0 ;;
        -*) echo "frame-hashes.sh: unknown option $1" >&2; usage ;;
        *) [ -z "$out" ] || usage; out=$1; shift ;;
    esac
done
if [ -z "$build" ]; then
    if [ -f build/ci/build.ninja ]; then build=build/ci; else build=build/release; fi
fi
if [ -n "$compare" ] && [ -n "$out" ]; then usage; fi
if [ -z "$compare" ] && [ -z "$out" ]; then usage; fi

# hash_build BUILD OUTDIR: builds BUILD (configured with the release preset's settings when
# new) and hashes every mode into OUTDIR.
hash_build() {
    local dir=$1 into=$2 source=${3:-.}
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$source" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
    fi
    mkdir -p "$into"
    if ! cmake --build "$dir" --target vantorel-framehash data >"$into/build.log" 2>&1; then
        tail -20 "$into/build.log" >&2
        echo "frame-hashes.sh: the build in $dir failed; see $into/build.log" >&2
        exit 2
    fi
    local mode pids=() failed=0
    for mode in ${modes//,/ }; do
        "$dir/vantorel-framehash" "$into/$mode.txt" --stereo "$mode" --fps "$fps" \
            >/dev/null 2>"$into/$mode.log" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    if [ $failed = 1 ]; then
        echo "frame-hashes.sh: a run in $dir failed; see $into/*.log" >&2
        exit 2
    fi
    for mode in ${modes//,/ }; do
        printf '%-10s %s frames, %s\n' "$mode" "$(($(wc -l <"$into/$mode.txt") - 1))" \
            "$(tail -1 "$into/$mode.txt")"
    done
}

if [ -z "$compare" ]; then
    hash_build "$build" "$out"
    exit 0
fi

base=build/framehash-base
rev=$(git rev-parse --verify "$compare^{commit}")
if [ -d "$base/src" ]; then
    git -C "$base/src" checkout -q --detach "$rev"
else
    mkdir -p "$base"
    git worktree add -q --detach "$base/src" "$rev"
fi
echo "== $compare ($(git log -1 --format='%h %s' "$rev" | cut -c1-70))"
hash_build "$base/build" "$base/hashes" "$base/src"
echo "== the working tree ($build)"
hash_build "$build" "$build/framehash"
status=0
for mode in ${modes//,/ }; do
    if cmp -s "$base/hashes/$mode.txt" "$build/framehash/$mode.txt"; then
        echo "$mode: every frame the same"
    else
        first=$(diff <(cut -d' ' -f1-4 "$base/hashes/$mode.txt") \
            <(cut -d' ' -f1-4 "$build/framehash/$mode.txt") | sed -n '2p')
        count=$(paste -d' ' "$base/hashes/$mode.txt" "$build/framehash/$mode.txt" |
            awk '$1 != "total" && $4 != $8' | wc -l)
        echo "$mode: $count frames differ; the first: $first (frame DemoTime size hash)"
        status=1
    fi
done
exit $status
