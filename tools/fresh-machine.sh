#!/usr/bin/env bash
# tools/fresh-machine.sh: proves that the README's two commands work on a fresh machine. It
# makes a minimal Debian 12 root (debootstrap's minbase: no compiler, no sudo, no git),
# clones the checkout's committed tree into it and runs, as root inside it (chroot),
# `./demo.sh --version` and then `./test.sh`; each must install what it needs itself.
#
#   tools/fresh-machine.sh [--root DIR] [--keep] [--cache DIR | --no-cache] [--mirror URL]
#     --root DIR    where the root goes (default build/fresh-machine/root; an existing DIR
#                   must be empty, or a root this script left there)
#     --keep        keep the root for inspection (everything is unmounted all the same)
#     --cache DIR   the .deb files downloaded, kept between runs (default
#                   build/fresh-machine/cache); --no-cache downloads everything every run
#     --mirror URL  the Debian mirror (default: the one this machine's apt sources name)
#
# Needs root and a Debian host (debootstrap is installed through apt-get when missing).
# Inside the root are mounted: proc, a read-only sysfs, a tmpfs of its own on /dev with only
# the usual character devices (never the machine's devtmpfs, whose nodes a removal through
# it would delete), a new devpts instance, a tmpfs on /dev/shm and the package cache. On
# every exit (also SIGINT, SIGTERM) the processes still running inside are ended, the
# mounts are taken down in reverse order, and the root is removed (rm --one-file-system)
# only when nothing under it is mounted any more. Prints each step and its time; exit
# status 0 when both commands pass, 1 when one fails, 2 when the machine cannot be made
# (the failing command named on standard error), 130 or 143 when interrupted.
set -euo pipefail
trap 'echo "[fresh-machine] error: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")/.."
checkout=$PWD

usage() {
    sed -n '2,21s/^# \{0,1\}//p' "$0"
    exit "${1:-2}"
}
say() { printf '[fresh-machine] %s\n' "$*"; }
fail() { printf '[fresh-machine] error: %s\n' "$*" >&2; exit 2; }

root=""
keep=0
cache=$checkout/build/fresh-machine/cache
mirror=""
while [ $# -gt 0 ]; do
    case "$1" in
        --root) root=${2:?--root needs a folder}; shift 2 ;;
        --keep) keep=1; shift ;;
        --cache) cache=${2:?--cache needs a folder}; shift 2 ;;
        --no-cache) cache=""; shift ;;
        --mirror) mirror=${2:?--mirror needs a URL}; shift 2 ;;
        -h | --help) usage 0 ;;
        *) echo "fresh-machine.sh: unknown argument $1" >&2; usage ;;
    esac
done
[ "$(id -u)" -eq 0 ] || fail "must run as root (debootstrap, mount and chroot need it)"
git rev-parse --git-dir >/dev/null 2>&1 || fail "$checkout is not a git checkout"
[ -r /etc/debian_version ] && command -v apt-get >/dev/null || fail "needs a Debian host"

# The URI that this machine's apt sources give for SUITE (one-line and deb822 formats).
host_mirror() { # SUITE
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -r "$f" ] && awk -v s="$1" '$1 == "deb" {
            i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            if ($(i + 1) == s) { print $i; exit } }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -r "$f" ] && awk -v s="$1" '
            /^[ \t]*$/ { if (t && u && h) { print u; done = 1; exit } t = u = h = 0; next }
            /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") t = 1 }
            /^URIs:/ { u = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s) h = 1 }
            END { if (!done && t && u && h) print u }' "$f"
    done
    return 0
}
[ -n "$mirror" ] || mirror=$(host_mirror bookworm | head -1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
security=$(host_mirror bookworm-security | head -1)
[ -n "$security" ] || security=http://deb.debian.org/debian-security

# Steps and their times, for the summary.
step_names=()
step_times=()
step_start=0
step() { say "step $((${#step_names[@]} + 1)): $*"; step_names+=("$*"); step_start=$(date +%s); }
step_done() { step_times[${#step_names[@]} - 1]=$(($(date +%s) - step_start)); }
started=$(date +%s)

# A long command runs in a process group of its own (setsid) and is waited for, so that
# SIGINT and SIGTERM reach the trap at once and the clean-up can end the whole group.
job=""
run_job() { # COMMAND...
    local status=0
    setsid "$@" &
    job=$!
    wait $job || status=$?
    # The group is forgotten once empty; what it left running is ended at the clean-up.
    kill -0 -- -"$job" 2>/dev/null || job=""
    return $status
}

# The root's mounts, in the order made; taken down in reverse.
mounts=()
mount_in() { # MOUNTPOINT(inside the root) MOUNT-ARGUMENTS...
    local at=$root$1
    shift
    mkdir -p "$at"
    mount "$@" "$at"
    mounts+=("$at")
}
# Mount points at or under the root that the kernel still has (mountinfo's field 5,
# with its octal escapes decoded).
mounted_under_root() {
    local at
    while read -r _ _ _ _ at _; do
        at=$(printf '%b' "$at")
        case "$at" in "$root" | "$root"/*) echo "$at" ;; esac
    done </proc/self/mountinfo
}
# Processes whose root directory is the root: the commands run inside and what they started.
processes_in_root() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
    done
    return 0
}

# Ends the running job's process group and every process inside the root: TERM, then KILL
# after five seconds.
end_processes() {
    local i pids
    [ -n "$job" ] && kill -0 -- -"$job" 2>/dev/null && pids=("-$job") || pids=()
    pids+=($(processes_in_root))
    [ ${#pids[@]} -gt 0 ] || return 0
    say "ending what still runs: ${pids[*]}"
    kill -TERM -- "${pids[@]}" 2>/dev/null
    for i in 1 2 3 4 5 6 7 8 9 10; do
        { [ -n "$job" ] && kill -0 -- -"$job" 2>/dev/null; } || [ -n "$(processes_in_root)" ] ||
            return 0
        sleep 0.5
    done
    [ -n "$job" ] && kill -KILL -- -"$job" 2>/dev/null
    pids=($(processes_in_root))
    [ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null
    sleep 0.5
}
# Unmounts MOUNTPOINT, lazily when it is busy.
unmount() { umount "$1" 2>/dev/null || umount -l "$1" || say "could not unmount $1"; }

cleaning=0
cleanup() {
    local status=$? i left time
    [ $cleaning = 0 ] || return 0
    cleaning=1
    set +e
    case $status in 0 | 1 | 130 | 143) ;; *) status=2 ;; esac
    trap '' INT TERM
    step "clean-up: end what still runs, unmount, remove the root"
    end_processes
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        unmount "${mounts[i]}"
    done
    # Mounts of others (debootstrap's own /proc and /sys when it was stopped), deepest first.
    mounted_under_root | sort -r | while read -r left; do unmount "$left"; done
    left=$(mounted_under_root)
    if [ -n "$left" ]; then
        printf '[fresh-machine] error: still mounted under %s, nothing removed:\n%s\n' \
            "$root" "$left" >&2
        exit 2
    fi
    if [ $keep = 1 ]; then
        say "kept the root (nothing mounted in it): $root"
        say "  look inside: chroot $root /bin/bash; remove: rm -rf --one-file-system $root"
    elif [ -e "$root/.fresh-machine-root" ]; then
        rm -rf --one-file-system "$root"
        say "removed $root"
    fi
    step_done
    say "times:"
    for i in "${!step_names[@]}"; do
        time="cut"
        [ -z "${step_times[i]:-}" ] || time="${step_times[i]}s"
        printf '[fresh-machine]   %6s  %s\n' "$time" "${step_names[i]}"
    done
    printf '[fresh-machine]   %6s  in all\n' "$(($(date +%s) - started))s"
    exit $status
}

# The root: a folder of its own, made empty (a root left by --keep is removed first).
[ -n "$root" ] || root=$checkout/build/fresh-machine/root
mkdir -p "$root"
root=$(realpath "$root")
case "$root" in /) fail "the root cannot be /" ;; esac
# One run per root at a time.
exec 9>"$root.lock"
flock -n 9 || fail "another run is using $root"
[ -z "$(mounted_under_root)" ] || fail "something is mounted under $root: $(mounted_under_root)"
if [ -e "$root/.fresh-machine-root" ]; then
    say "removing the root an earlier run left in $root"
    rm -rf --one-file-system "$root"
    mkdir -p "$root"
elif [ -n "$(ls -A "$root")" ]; then
    fail "$root is not empty and not a root of this script: choose another --root"
fi
trap cleanup EXIT
trap 'say "interrupted (SIGINT)"; exit 130' INT
trap 'say "terminated (SIGTERM)"; exit 143' TERM
touch "$root/.fresh-machine-root"

if ! command -v debootstrap >/dev/null; then
    step "install debootstrap on this machine (apt-get)"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
    step_done
fi

step "debootstrap --variant=minbase bookworm $root $mirror"
cache_option=()
if [ -n "$cache" ]; then
    mkdir -p "$cache/debootstrap" "$cache/apt"
    cache=$(realpath "$cache")
    cache_option=(--cache-dir="$cache/debootstrap")
fi
run_job debootstrap --variant=minbase "${cache_option[@]}" bookworm "$root" "$mirror"
step_done

step "mount /proc, /sys, /dev, /dev/pts, /dev/shm; apt sources and resolv.conf"
mount_in /proc -t proc -o nosuid,nodev,noexec proc
mount_in /sys -t sysfs -o ro,nosuid,nodev,noexec sysfs
mount_in /dev -t tmpfs -o nosuid,mode=0755,size=1m vantorel-dev
for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$node"
    mknod -m 0666 "$root/dev/$name" c "$major" "$minor"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
ln -s pts/ptmx "$root/dev/ptmx"
mount_in /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5,nosuid,noexec devpts
mount_in /dev/shm -t tmpfs -o nosuid,nodev,mode=1777 shm
if [ -n "$cache" ]; then
    mount_in /var/cache/apt/archives --bind "$cache/apt"
fi
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# No services start inside; dpkg need not sync every file of a root that is thrown away.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
echo 'force-unsafe-io' >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
step_done

step "git clone the committed tree ($(git rev-parse --short=12 HEAD)) into /root/vantorel"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    say "note: the working tree has uncommitted changes; they are not in the clone"
git clone --quiet --no-hardlinks "$checkout" "$root/root/vantorel"
step_done

# Runs COMMAND as root inside the root, in the clone, with a fresh login's environment.
inside() { # COMMAND...
    run_job chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c 'cd /root/vantorel && exec "$@"' bash "$@"
}
failed=()
step "inside: ./demo.sh --version"
inside ./demo.sh --version || failed+=("./demo.sh --version (exit $?)")
step_done
step "inside: ./test.sh"
inside ./test.sh || failed+=("./test.sh (exit $?)")
step_done

if [ ${#failed[@]} -gt 0 ]; then
    printf '[fresh-machine] error: failed on the fresh machine: %s\n' "${failed[@]}" >&2
    exit 1
fi
say "both README commands passed on a fresh Debian 12 (minbase)"
