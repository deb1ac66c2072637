#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: Clang and libFuzzer) and runs every target, or
# the ones named, for the given number of seconds each.
#
#   tools/fuzz.sh [-t SECONDS] [TARGET...]        (default: 60 seconds, every target)
#
# FUZZ_CPUS="4,5,6,..." runs at most one target per listed processor at a time, pinned to
# it (taskset); the next target starts where one ended. Without it every target runs at
# once, unpinned. Seeds
# are the generated data files (build/fuzz/seeds/TARGET, rebuilt each run); what a run
# learns stays in build/fuzz/corpus/TARGET; a crash, leak or timeout is written to
# build/fuzz/findings/TARGET/ and the log to build/fuzz/logs/TARGET.log. Ends with one line
# per target (executions, per second, coverage, findings) and exit code 1 if any target
# found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
if [ "${1:-}" = "-t" ]; then
    seconds="$2"
    shift 2
fi
all=(fuzz_ase_reader fuzz_ase_file fuzz_pdo_reader fuzz_ppm_header fuzz_image_setup fuzz_font_cut)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target data "${targets[@]}"

out=build/fuzz
data=$out/data

# seed TARGET PREFIX FILE...: FILE's bytes after the PREFIX bytes (printf notation).
seed() {
    local target=$1 prefix=$2
    shift 2
    for f in "$@"; do
        { printf "$prefix"; cat "$f"; } >"$out/seeds/$target/$(basename "$f")-$(printf '%s' "$prefix" | tr -dc 0-9a-z)"
    done
}

# max_len and dictionary of each target.
declare -A max_len=([fuzz_ase_reader]=65536 [fuzz_ase_file]=65536 [fuzz_pdo_reader]=90000
                    [fuzz_ppm_header]=64 [fuzz_image_setup]=262144 [fuzz_font_cut]=393619)
declare -A dictionary=([fuzz_ase_reader]=fuzz/ase.dict [fuzz_ase_file]=fuzz/ase.dict
                       [fuzz_pdo_reader]=fuzz/pdo.dict [fuzz_ppm_header]=fuzz/ppm.dict)

for t in "${targets[@]}"; do
    rm -rf "$out/seeds/$t"
    mkdir -p "$out/seeds/$t" "$out/corpus/$t" "$out/findings/$t" "$out/logs"
    case $t in
    fuzz_ase_reader | fuzz_ase_file)
        seed "$t" '\001' "$data"/3d/*.ase
        seed "$t" '\003' "$data"/3d/kockaluk.ase "$data"/3d/kb.ase
        seed "$t" '\000' "$data"/3d/csillag.ase ;;
    fuzz_pdo_reader)
        seed "$t" '\200\000' "$data"/3d/*.pdo
        seed "$t" '\000\000' "$data"/3d/naptar.3sb ;;
    fuzz_ppm_header)
        for f in "$data"/images/*.ppm; do head -c 32 "$f" >"$out/seeds/$t/$(basename "$f")"; done ;;
    fuzz_image_setup)
        cp "$data"/images/{earth,greetz,szakad,venusmap}.tga "$data"/images/*.raw "$out/seeds/$t/" ;;
    fuzz_font_cut)
        seed "$t" '\000' "$data"/images/text.tga
        { printf '\001'; for i in $(seq 0 983); do printf "\\$(printf %o $((i * 37 % 256)))"; done; } \
            >"$out/seeds/$t/columns" ;;
    *)
        echo "unknown target $t" >&2
        exit 2 ;;
    esac
done

IFS=, read -r -a cpus <<<"${FUZZ_CPUS:-}"

# run TARGET [CPU]: one fuzz run in the background, pinned to CPU when given; its process id
# in $!.
run() {
    local t=$1 cpu=${2:-} pin=() dict=()
    [ -z "$cpu" ] || pin=(taskset -c "$cpu")
    [ -z "${dictionary[$t]:-}" ] || dict=("-dict=${dictionary[$t]}")
    "${pin[@]}" "$out/fuzz/$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" \
        -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "$out/seeds/$t" \
        >"$out/logs/$t.log" 2>&1 &
}

status=0
if [ ${#cpus[@]} -eq 0 ]; then
    # Unpinned: every target at once.
    pids=()
    for t in "${targets[@]}"; do
        run "$t"
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
else
    # One target per listed processor at a time: the next target starts on the processor
    # whose run ended.
    declare -A busy=() # processor -> process id
    for t in "${targets[@]}"; do
        while [ ${#busy[@]} -ge ${#cpus[@]} ]; do
            wait -n || status=1
            for cpu in "${!busy[@]}"; do
                kill -0 "${busy[$cpu]}" 2>/dev/null || unset "busy[$cpu]"
            done
        done
        for cpu in "${cpus[@]}"; do
            if [ -z "${busy[$cpu]:-}" ]; then
                run "$t" "$cpu"
                busy[$cpu]=$!
                break
            fi
        done
    done
    for pid in "${busy[@]}"; do wait "$pid" || status=1; done
fi

printf '%-18s %12s %8s %8s %8s %9s\n' target executions exec/s cov ft findings
for t in "${targets[@]}"; do
    log=$out/logs/$t.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    found=$(find "$out/findings/$t" -type f | wc -l)
    [ "$found" -eq 0 ] || status=1
    printf '%-18s %12s %8s %8s %8s %9s\n' "$t" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$found"
done
exit $status
