#!/usr/bin/env bash
# scripts/setup.sh [--test | --fuzz]: makes sure that what building the demo and playing it
# needs is present (with --test: also what the test suite, the sanitizer build among it,
# needs; with --fuzz: also Clang and libFuzzer for tools/fuzz.sh), and says what is missing.
#
# Everything is checked by what it is, not by package names: commands by running them,
# libraries through pkg-config (or a test compile where a library has no pkg-config file),
# the font through fontconfig. When everything is present nothing is installed. Otherwise,
# where apt-get exists (Debian, Ubuntu), the missing Debian packages are installed (as root,
# or through sudo) and everything is checked again; elsewhere the script lists what is
# missing with the package names of Debian/Ubuntu, Fedora and Arch, and fails.
#
# Exit status: 0 when everything is present (perhaps after installing), 1 when not; what is
# missing, and any command that fails, is reported on standard error.
set -euo pipefail
trap 'echo "scripts/setup.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

test_too=0
fuzz_too=0
case "${1:-}" in
    --test) test_too=1 ;;
    --fuzz) fuzz_too=1 ;;
    "") ;;
    *) echo "usage: scripts/setup.sh [--test | --fuzz]" >&2; exit 2 ;;
esac

have() { command -v "$1" >/dev/null 2>&1; }
pc() { have pkg-config && pkg-config --exists "$@"; }

# A C++20 compiler: the one CMake will pick (CXX, else c++, g++ or clang++).
cxx() {
    local c
    for c in "${CXX:-}" c++ g++ clang++; do
        [ -n "$c" ] && have "$c" && { echo "$c"; return 0; }
    done
    return 1
}
check_compilers() {
    local c
    { have cc || have gcc || have clang; } || return 1
    c=$(cxx) || return 1
    printf '#include <span>\nint main() { return std::span<int>().size(); }\n' |
        "$c" -std=c++20 -x c++ - -o /dev/null >/dev/null 2>&1
}
# CMake 3.25 or later (the presets' version).
check_cmake() {
    have cmake || return 1
    local v
    v=$(cmake --version | sed -n '1s/[^0-9]*\([0-9][0-9]*\.[0-9][0-9]*\).*/\1/p')
    [ -n "$v" ] && [ "$(printf '%s\n3.25\n' "$v" | sort -V | head -1)" = "3.25" ]
}
# A library without a pkg-config file (LAME on most systems): its header and a test link.
check_link() { # HEADER LIBRARY
    local c
    c=$(cxx) || return 1
    printf '#include <%s>\nint main() { return 0; }\n' "$1" |
        "$c" -x c++ - -o /dev/null -l"$2" >/dev/null 2>&1
}
check_lame() { pc mp3lame || check_link lame/lame.h mp3lame; }
# A libFuzzer target built by Clang links and runs.
check_fuzzer() {
    have clang++ || return 1
    local out
    out=$(mktemp) || return 1
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
        clang++ -fsanitize=fuzzer,address -x c++ - -o "$out" >/dev/null 2>&1 && "$out" -runs=0 >/dev/null 2>&1
    local status=$?
    rm -f "$out"
    return $status
}
# A program built with the C++ compiler's sanitizers (FLAGS) links and runs.
check_sanitizers() { # FLAGS
    local c out
    c=$(cxx) || return 1
    out=$(mktemp) || return 1
    printf 'int main() { return 0; }\n' | "$c" $1 -x c++ - -o "$out" >/dev/null 2>&1 && "$out"
    local status=$?
    rm -f "$out"
    return $status
}
# An OpenGL ES 3 context of Mesa's llvmpipe on EGL's surfaceless platform can be made (what
# the llvmpipe peer benchmark draws with): a test program built and run.
check_llvmpipe() {
    local c out
    c=$(cxx) || return 1
    out=$(mktemp) || return 1
    cat <<'PROGRAM' | "$c" -x c++ - -o "$out" -lEGL -lGLESv2 >/dev/null 2>&1 && "$out"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstdlib>
#include <cstring>
int main() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, 0);
    const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_ES3_BIT, EGL_NONE};
    const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, 0, 0) || !eglBindAPI(EGL_OPENGL_ES_API) ||
        !eglChooseConfig(d, want, &config, 1, &n) || n < 1)
        return 1;
    EGLContext context = eglCreateContext(d, config, EGL_NO_CONTEXT, version);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return 1;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != 0 && std::strstr(renderer, "llvmpipe") != 0 ? 0 : 1;
}
PROGRAM
    local status=$?
    rm -f "$out"
    return $status
}
# DejaVu Sans Bold by name; fontconfig answers with its nearest font, so check the answer.
check_font() {
    have fc-match && [ "$(fc-match --format='%{family[0]}|%{style[0]}' 'DejaVu Sans:style=Bold')" = "DejaVu Sans|Bold" ]
}

# One line per need: check | what | Debian/Ubuntu | Fedora | Arch.
play_needs=(
    "check_compilers|a C compiler and a C++20 compiler|g++|gcc-c++|gcc"
    "check_cmake|CMake 3.25 or later|cmake|cmake|cmake"
    "have ninja|Ninja|ninja-build|ninja-build|ninja"
    "have pkg-config|pkg-config|pkg-config|pkgconf-pkg-config|pkgconf"
    "pc sdl2|SDL2 (pkg-config sdl2)|libsdl2-dev|SDL2-devel|sdl2"
    "pc libmpg123|libmpg123 (pkg-config libmpg123)|libmpg123-dev|mpg123-devel|mpg123"
    "pc libpng|libpng (pkg-config libpng)|libpng-dev|libpng-devel|libpng"
    "pc freetype2|FreeType (pkg-config freetype2)|libfreetype-dev|freetype-devel|freetype2"
    "pc glu|the GLU tessellator (pkg-config glu)|libglu1-mesa-dev|mesa-libGLU-devel|glu"
    "check_lame|LAME (lame/lame.h, -lmp3lame)|libmp3lame-dev|lame-devel|lame"
    "have fc-match|fontconfig (fc-match)|fontconfig|fontconfig|fontconfig"
    "check_font|the font DejaVu Sans Bold|fonts-dejavu-core|dejavu-sans-fonts|ttf-dejavu"
    "have gzip|gzip|gzip|gzip|gzip"
)
test_needs=(
    "pc gtest gmock|GoogleTest and GoogleMock (pkg-config gtest gmock)|libgtest-dev libgmock-dev|gtest-devel gmock-devel|gtest"
    "pc benchmark|Google Benchmark (pkg-config benchmark)|libbenchmark-dev|google-benchmark-devel|benchmark"
    "pc egl glesv2|EGL and OpenGL ES (pkg-config egl glesv2; the llvmpipe peer benchmark)|libegl-dev libgles-dev|mesa-libEGL-devel mesa-libGLES-devel|libglvnd"
    "check_llvmpipe|Mesa's EGL and llvmpipe (the llvmpipe peer benchmark)|libegl-mesa0 libgl1-mesa-dri|mesa-libEGL mesa-dri-drivers|mesa"
    "have ffmpeg && have ffprobe|ffmpeg and ffprobe (--record)|ffmpeg|ffmpeg from RPM Fusion (libx264)|ffmpeg"
    "have Xvfb|Xvfb (window tests)|xvfb|xorg-x11-server-Xvfb|xorg-server-xvfb"
    "have xdotool|xdotool|xdotool|xdotool|xdotool"
    "have xprop|xprop|x11-utils|xprop|xorg-xprop"
    "have import|ImageMagick (import)|imagemagick|ImageMagick|imagemagick"
    "have tmux|tmux|tmux|tmux|tmux"
    "have desktop-file-validate|desktop-file-validate|desktop-file-utils|desktop-file-utils|desktop-file-utils"
    "have appstreamcli|appstreamcli|appstream|appstream|appstream"
    "have man|man|man-db|man-db|man-db"
    "have groff|groff|groff-base|groff-base|groff"
    "have clang-format|clang-format (the format check)|clang-format|clang-tools-extra|clang"
    "check_sanitizers -fsanitize=address,undefined|AddressSanitizer and UBSan runtimes (the sanitize preset)|libasan8 libubsan1|libasan libubsan|gcc"
)
fuzz_needs=(
    "check_fuzzer|Clang with libFuzzer (tools/fuzz.sh)|clang libclang-rt-14-dev|clang compiler-rt|clang compiler-rt"
)
# The Debian package tests: present on Debian and Ubuntu only (elsewhere they are skipped).
deb_needs=(
    "have dpkg-shlibdeps|dpkg-shlibdeps (CPack's Debian dependencies)|dpkg-dev|-|-"
    "have file|file (CPack's search for programs)|file|-|-"
    "have lintian|lintian|lintian|-|-"
)

needs=("${play_needs[@]}")
[ $fuzz_too = 1 ] && needs+=("${fuzz_needs[@]}")
if [ $test_too = 1 ]; then
    needs+=("${test_needs[@]}")
    have apt-get && needs+=("${deb_needs[@]}")
fi

# missing := the lines of needs whose check fails.
collect_missing() {
    missing=()
    local line check
    for line in "${needs[@]}"; do
        check=${line%%|*}
        eval "$check" || missing+=("$line")
    done
}

report_missing() {
    echo "Missing:" >&2
    local line what debian fedora arch
    for line in "${missing[@]}"; do
        IFS='|' read -r _ what debian fedora arch <<<"$line"
        printf '  %s\n      Debian/Ubuntu: %s   Fedora: %s   Arch: %s\n' "$what" "$debian" "$fedora" "$arch" >&2
    done
}

collect_missing
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
if ! have apt-get; then
    report_missing
    echo "Install these (names above for each distribution), then run this again." >&2
    exit 1
fi

packages=()
for line in "${missing[@]}"; do
    IFS='|' read -r _ _ debian _ _ <<<"$line"
    for p in $debian; do packages+=("$p"); done
done
echo "Installing: ${packages[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! have sudo; then
        report_missing
        echo "Not root and no sudo: install these Debian packages: ${packages[*]}" >&2
        exit 1
    fi
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"

collect_missing
if [ ${#missing[@]} -gt 0 ]; then
    report_missing
    echo "Still missing after installing the packages above." >&2
    exit 1
fi
