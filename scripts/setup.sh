#!/usr/bin/env bash
# Installs the Debian packages that building, generating the data, playing and testing need,
# when any is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libmpg123-dev libmp3lame-dev libpng-dev libfreetype-dev fonts-dejavu-core
          libglu1-mesa-dev libgtest-dev libgmock-dev libbenchmark-dev ffmpeg)
if [ "${1:-}" = "--test" ]; then
    # The end-to-end tests drive a real window under Xvfb and read pictures back. The
    # sanitizer build uses GCC's AddressSanitizer and UBSan runtimes.
    packages+=(xvfb xdotool x11-utils imagemagick tmux libasan8 libubsan1)
fi
if [ "${1:-}" = "--fuzz" ]; then
    # tools/fuzz.sh: Clang with libFuzzer and its sanitizer runtimes.
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
