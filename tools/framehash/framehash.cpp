// framehash.cpp - vantorel-framehash: a hash of every frame the demo presents offline, one
// line per frame, for proving that a change leaves the output as it was.
//
//   vantorel-framehash OUT [--data DIR] [--stereo MODE] [--fps F] [--start T|SCENE] [--comfort]
//
// The run is the demo's own offline run (the options mean what they mean to vantorel, the
// same start-up, timeline and stereo output stage), but no shot or video is written: each
// frame's composed picture is hashed and written to the file OUT (the demo's own log goes to
// standard output as usual) as
//   "<frame> <DemoTime> <width>x<height> <hash>"
// (frame counted from the restart of the clock, hash 64-bit, hexadecimal), then one line
// "total <hash>" over all of them, written only when the run ends with exit status 0.
// Progress goes to standard error. tools/frame-hashes.sh
// runs it for several stereo modes and compares two builds.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/signals.h"
#include "shell/offline.h"
#include "shell/options.h"
#include "shell/player.h"
#include "shell/startup.h"
#include "shell/timeline.h"

namespace {

std::FILE* Out = nullptr;
std::uint64_t Total = 0x6a09e667f3bcc908ull;
std::int64_t Frames = 0;

// A 64-bit multiply-xorshift hash of the picture's bytes, eight at a time (the pictures are
// whole pixels, so their size is a multiple of 4; a last half word is hashed alone).
std::uint64_t HashPicture(const StereoPicture& picture) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(picture.Pixels);
    const std::size_t size = static_cast<std::size_t>(picture.Width) * picture.Height * 4;
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    for (; i < size; ++i)
        h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h ^ (h >> 29);
}

void HashFrame(std::int32_t t, const StereoPicture& picture) {
    const std::uint64_t h = HashPicture(picture);
    Total = (Total ^ h) * 0xc4ceb9fe1a85ec53ull;
    Total ^= Total >> 31;
    std::fprintf(Out, "%lld %d %dx%d %016llx\n", static_cast<long long>(Frames++), t, picture.Width,
                 picture.Height, static_cast<unsigned long long>(h));
}

// At the end of a run without failure: the total, and the file closed (a write error is a
// failure of the tool).
void FinishOutput() {
    if (!Offline.Finished) return; // ended early: no total
    std::fprintf(Out, "total %016llx\n", static_cast<unsigned long long>(Total));
    if (std::fclose(Out) != 0) {
        std::perror("vantorel-framehash: writing the hashes");
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The options are vantorel's own, read as those of a --shots run (which is what takes
    // --fps and --start offline); the shots themselves are never written.
    static char* args[64];
    int n = 0;
    static char shots[] = "--shots", folder[] = "-", at[] = "--at", zero[] = "0";
    for (char* a : {argv[0], shots, folder, at, zero})
        args[n++] = a;
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: vantorel-framehash OUT [--data DIR] [--stereo MODE] [--fps F] "
            "[--start T|SCENE] [--comfort]\nWrites a hash of every frame of the demo's offline "
            "run to the file OUT (see tools/frame-hashes.sh).\n");
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "vantorel-framehash: the first argument is the output file "
                             "(see --help)\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        const bool allowed = std::strncmp(a, "--data", 6) == 0 ||
                             std::strncmp(a, "--stereo", 8) == 0 ||
                             std::strncmp(a, "--fps", 5) == 0 ||
                             std::strncmp(a, "--start", 7) == 0 || std::strcmp(a, "--comfort") == 0;
        const bool isValue = i > 2 && std::strchr(argv[i - 1], '=') == nullptr &&
                             std::strncmp(argv[i - 1], "--", 2) == 0 && a[0] != '-';
        if ((!allowed && !isValue) || n >= 63) {
            std::fprintf(stderr,
                         "vantorel-framehash: '%s': only --data, --stereo, --fps, --start "
                         "and --comfort are taken (see --help)\n",
                         a);
            return 2;
        }
        args[n++] = argv[i];
    }
    args[n] = nullptr;
    if (!ParseOptions(n, args)) return 2;
    if (Options.Start && !ParseStartTime(Options.Start, Player.SeekTarget)) return 2;
    Out = std::fopen(argv[1], "w");
    if (!Out) {
        std::fprintf(stderr, "vantorel-framehash: cannot write %s: %s\n", argv[1],
                     std::strerror(errno));
        return 1;
    }
    InstallSignalHandlers();
    SetDataFolder(Options.DataFolder);
    StartOffline(HashFrame);
    AddExitProcedure(FinishOutput);
    StartModules();
    Timeline();
}
