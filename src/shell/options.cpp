// options.cpp - the command-line parser. Options take their value as the next argument or
// after '=' ("--depth 16", "--depth=16"). Any fault is reported on standard error.
#include "shell/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the command line into the global Options record and prints the usage text. ParseOptions
// resets the record and walks the arguments once from left to right, storing values as it meets
// them, with helpers checking numbers, time lists and the player's options. Rules about which
// options go together are tested after the walk, so they hold in whatever order the options were
// given. Faults go through one function that prints the message and returns false, which callers
// pass straight up. After a false result Options may be partly filled and should not be used.
OptionsRecord Options;

// This limit and MaxScale are also written out as text in the fault messages and in PrintUsage;
// change them together.
constexpr int MaxFps = 1000;
constexpr int MaxScale = 8;

// Returns false so that a parser can report and fail in one statement. The format may use up to
// two %s; arguments it does not use are ignored by printf.
static bool Fault(const char* format, const char* a = "", const char* b = "") {
    std::fprintf(stderr, "vantorel: ");
    std::fprintf(stderr, format, a, b);
    std::fprintf(stderr, " (see --help)\n");
    return false;
}

// A whole decimal number in lo..hi.
static bool ParseInteger(const char* text, long lo, long hi, int& out) {
    // Without this test an empty text would pass as 0, because strtol stops at once on the
    // terminating zero.
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would look like a bad
    // number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // The check on end refuses trailing text such as "12x"; leading blanks and a plus sign pass,
    // as strtol accepts them. On failure out keeps its old value. The bounds must fit an int for
    // the cast below.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// "T1,T2,...": DemoTime values 0..2^31-1, stored sorted without repeats.
static bool ParseTimes(const char* list) {
    // Starting from zero makes a second --at replace the first list instead of adding to it.
    Options.ShotCount = 0;
    const char* p = list;
    char field[32];
    for (;;) {
        const char* comma = std::strchr(p, ',');
        const std::size_t length = comma ? static_cast<std::size_t>(comma - p) : std::strlen(p);
        // An empty field, as in "5,,7" or after a final comma, is refused here, and so is one of
        // 32 or more characters, which would not fit with its terminating zero.
        if (length == 0 || length >= sizeof field)
            return Fault("--at: '%s' is not a list of times T1,T2,...", list);
        std::memcpy(field, p, length);
        field[length] = '\0';
        int t;
        if (!ParseInteger(field, 0, 2147483647L, t))
            return Fault("--at: '%s' is not a DemoTime (0 or more)", field);
        // Tested before the store, so the array cannot overrun. Repeats count towards the limit
        // because they are removed only after the loop.
        if (Options.ShotCount >= MaxShotTimes) return Fault("--at: more than %s times", "256");
        Options.ShotTimes[Options.ShotCount++] = t;
        if (!comma) break;
        p = comma + 1;
    }
    // std::unique drops only neighbouring repeats, so the sort must come first: "30,10,30" becomes
    // 10,30,30 and then 10,30 with a count of 2. The offline renderer also relies on the ascending
    // order.
    std::sort(Options.ShotTimes, Options.ShotTimes + Options.ShotCount);
    Options.ShotCount = static_cast<int>(
        std::unique(Options.ShotTimes, Options.ShotTimes + Options.ShotCount) - Options.ShotTimes);
    return true;
}

// The options of playing: --start, --fit, --size, --window-scale. Returns false after a
// fault message; true with handled false when name is none of them.
static bool ParsePlayerOption(const char* name, const char* v, bool& handled) {
    // Assumed true, and cleared only by the last branch, when no name matched.
    handled = true;
    if (std::strcmp(name, "--start") == 0) {
        Options.Start = v; // checked against the schedule's scenes by the player
    } else if (std::strcmp(name, "--fit") == 0) {
        if (std::strcmp(v, "integer") == 0)
            Options.Fit = FitMode::Integer;
        else if (std::strcmp(v, "aspect") == 0)
            Options.Fit = FitMode::Aspect;
        else
            return Fault("--fit: '%s' is not integer or aspect", v);
    } else if (std::strcmp(name, "--size") == 0) {
        // Catches text after the height: "640x480p" converts three items instead of two and is
        // refused, while "640" converts only one.
        char extra = 0;
        if (std::sscanf(v, "%dx%d%c", &Options.WindowWidth, &Options.WindowHeight, &extra) != 2 ||
            Options.WindowWidth < 64 || Options.WindowHeight < 48 || Options.WindowWidth > 16384 ||
            Options.WindowHeight > 16384)
            return Fault("--size: '%s' is not a size WxH of 64x48 to 16384x16384", v);
    } else if (std::strcmp(name, "--window-scale") == 0) {
        int n = 0;
        if (!ParseInteger(v, 1, 16, n))
            return Fault("--window-scale: '%s' is not a scale of 1 to %s", v, "16");
        // Writes the same two fields as --size, so whichever of the two options comes later wins.
        // The largest scale, 16, gives 10240x7680.
        Options.WindowWidth = 640 * n;
        Options.WindowHeight = 480 * n;
    } else {
        handled = false;
    }
    return true;
}

bool ParseOptions(int argc, char** argv) {
    // Clears everything an earlier call left. A zero then means "not given": StartOffline, for
    // example, replaces an Fps of 0 by the mode's default.
    Options = OptionsRecord{};
    Options.Mode = RunMode::Play;
    Options.Scale = 2;
    // These remember that an option was given, which its value cannot always tell: --scale 2
    // equals the default but still belongs only to --record.
    bool help = false, version = false, haveAt = false, haveFps = false, haveScale = false,
         havePlayer = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        char name[64];
        const char* inlineValue = nullptr;
        const char* equals = std::strchr(arg, '=');
        // Splits at the first '=', so "--data=a=b" has the value "a=b". The length test leaves
        // room for the terminating zero in name.
        if (std::strncmp(arg, "--", 2) == 0 && equals &&
            equals - arg < static_cast<long>(sizeof name)) {
            std::memcpy(name, arg, static_cast<std::size_t>(equals - arg));
            name[equals - arg] = '\0';
            inlineValue = equals + 1;
        } else {
            // A longer argument is cut to 63 characters, which matches no option; the fault
            // message prints the full arg instead.
            std::snprintf(name, sizeof name, "%s", arg);
        }
        auto flag = [&](const char* option) { return std::strcmp(name, option) == 0; };
        // The option's value: after '=' or the next argument; nullptr when missing.
        auto value = [&]() -> const char* {
            if (inlineValue) return inlineValue;
            // Moves the outer loop past the value, so this may be called just once per option. The
            // next argument is taken even if it looks like an option: "--data --mute" uses
            // "--mute" as the folder.
            if (i + 1 < argc) return argv[++i];
            return nullptr;
        };
        // An option with a value must be listed here as well as in its own branch; otherwise it
        // ends up as an unknown option. The names handled by ParsePlayerOption are included.
        const bool takesValue = flag("--depth") || flag("--data") || flag("--shots") ||
                                flag("--at") || flag("--fps") || flag("--record") ||
                                flag("--scale") || flag("--start") || flag("--fit") ||
                                flag("--size") || flag("--window-scale") || flag("--stereo");
        // The name has already lost its '=' part, so without this test "--mute=1" would pass as
        // --mute.
        if (!takesValue && inlineValue &&
            (flag("--window") || flag("--mute") || flag("--help") || flag("--version")))
            return Fault("option %s takes no value", name);
        if (flag("--window")) {
            Options.Window = true;
        } else if (flag("--mute")) {
            Options.Mute = true;
        } else if (flag("--help") || std::strcmp(arg, "-h") == 0) {
            help = true;
        } else if (flag("--version")) {
            version = true;
        } else if (takesValue) {
            const char* v = value();
            // An empty value is refused like a missing one, so "--data=" fails.
            if (!v || !*v) return Fault("option %s needs a value", name);
            bool handled = false;
            // The player's options are tried first; a false result means a fault already reported,
            // while a name that is not theirs comes back with handled false and goes on to the
            // branches below.
            if (!ParsePlayerOption(name, v, handled)) return false;
            if (handled) {
                havePlayer = true;
            } else if (flag("--depth")) {
                // The range alone is not enough: 20 lies within 15 to 32 but is refused by the
                // list of depths.
                if (!ParseInteger(v, 15, 32, Options.Depth) ||
                    (Options.Depth != 32 && Options.Depth != 24 && Options.Depth != 16 &&
                     Options.Depth != 15))
                    return Fault("--depth: '%s' is not one of 32, 24, 16, 15", v);
            } else if (flag("--data")) {
                Options.DataFolder = v;
            } else if (flag("--shots")) {
                // Mode shows which of the two options came earlier. The same test in the --record
                // branch covers the opposite order. Repeating --shots is allowed, and the last
                // folder counts.
                if (Options.Mode == RunMode::Record)
                    return Fault("--shots and --record exclude each other");
                Options.Mode = RunMode::Shots;
                // Keeps a pointer into the argument text, not a copy, so argv must outlive
                // Options; RecordFile does the same.
                Options.ShotsFolder = v;
            } else if (flag("--record")) {
                if (Options.Mode == RunMode::Shots)
                    return Fault("--shots and --record exclude each other");
                Options.Mode = RunMode::Record;
                Options.RecordFile = v;
            } else if (flag("--at")) {
                if (!ParseTimes(v)) return false;
                haveAt = true;
            } else if (flag("--fps")) {
                if (!ParseInteger(v, 1, MaxFps, Options.Fps))
                    return Fault("--fps: '%s' is not a frame rate of 1 to %s", v, "1000");
                haveFps = true;
            } else if (flag("--stereo")) {
                if (!ParseStereoMode(v, Options.Stereo))
                    return Fault("--stereo: '%s' is not one of red-blue, red-cyan, swap, sbs, "
                                 "sbs-half, tb, tb-half, mono",
                                 v);
            } else if (flag("--scale")) {
                if (!ParseInteger(v, 1, MaxScale, Options.Scale))
                    return Fault("--scale: '%s' is not a scale of 1 to %s", v, "8");
                haveScale = true;
            }
        } else if (arg[0] == '-') {
            return Fault("unknown option '%s'", arg);
        } else {
            return Fault("unexpected argument '%s'", arg);
        }
    }
    // These checks wait for the end of the loop because --at, --fps or --scale may stand before
    // the option that sets the mode.
    if (Options.Mode == RunMode::Shots && !haveAt) return Fault("--shots needs --at T1,T2,...");
    if (haveAt && Options.Mode != RunMode::Shots) return Fault("--at belongs to --shots");
    if (haveFps && Options.Mode != RunMode::Shots && Options.Mode != RunMode::Record)
        return Fault("--fps belongs to --shots or --record");
    if (haveScale && Options.Mode != RunMode::Record) return Fault("--scale belongs to --record");
    // With --shots, only --start may be among the player's options. An Auto fit and a zero width
    // show that none of the others was given, since both size options store a width of at least
    // 64: "--start 0" passes, while adding "--window-scale 2" sets 1280 and fails.
    if (havePlayer && Options.Mode != RunMode::Play &&
        !(Options.Mode == RunMode::Shots && Options.Fit == FitMode::Auto &&
          Options.WindowWidth == 0))
        return Fault("--fit, --size and --window-scale belong to playing, --start to playing "
                     "and --shots");
    // Applied last so that the checks above see the real mode. A faulty command line therefore
    // fails even with --help, and --help wins over --version.
    if (help)
        Options.Mode = RunMode::Help;
    else if (version)
        Options.Mode = RunMode::Version;
    return true;
}

// Goes to standard output, unlike the faults. The text is itself the printf format, so a percent
// sign in it would have to be doubled. Its ranges and defaults are typed by hand and must follow
// changes to the parser and to DefaultShotsFps and DefaultRecordFps.
void PrintUsage() {
    std::printf(
        "Usage: vantorel [options]\n"
        "Plays the Vantorel demo (red/blue glasses recommended). Escape ends it.\n"
        "\n"
        "  --window              play in a resizable window instead of full screen\n"
        "  --size WxH            the window's initial size (default 640x480)\n"
        "  --window-scale N      the window's initial size as N times 640x480 (1 to 16)\n"
        "  --fit integer|aspect  the picture in whole multiples with bars around, or as\n"
        "                        large as it fits with its aspect kept (default: integer\n"
        "                        when the screen holds it at least twice)\n"
        "  --start T|SCENE       start at DemoTime T (hundredths of a second, 0 to 26791)\n"
        "                        or at a scene: scroll globe fighter starwipe target\n"
        "                        starstream rocks tunnel title streaks checkercube\n"
        "                        roomorbit credits stonecircle roomflight cubeflight logo\n"
        "  --depth 32|24|16|15   force the presentation depth (16: 5-6-5, 15: 5-5-5)\n"
        "  --mute                never open an audio device: the clock runs silently\n"
        "  --data DIR            where the data folder is\n"
        "  --shots DIR --at T1,T2,... [--fps F] [--start T|SCENE]\n"
        "                        render offline and write DIR/T.png for each DemoTime T\n"
        "                        (F defaults to 100, which draws every DemoTime; a lower F\n"
        "                        renders faster, with the same pictures only where the\n"
        "                        scenes keep nothing from frame to frame); a progress bar\n"
        "                        on a terminal\n"
        "  --record FILE [--fps F] [--scale N]\n"
        "                        render the whole demo offline into an H.264 video with its\n"
        "                        music (F defaults to 60, N to 2); needs ffmpeg\n"
        "  --stereo MODE         how the two eyes are shown, on the display and in --shots\n"
        "                        and --record (S cycles the modes while playing):\n"
        "                        red-blue  the frame as made, for red/blue glasses (default)\n"
        "                        red-cyan  for red/cyan glasses\n"
        "                        swap      the eyes exchanged (glasses the other way round)\n"
        "                        sbs       side by side, left eye left, 1280x480 (VR viewers,\n"
        "                                  phone headsets, cross-eyed or parallel viewing)\n"
        "                        sbs-half  side by side squeezed to 640x480 (3D televisions)\n"
        "                        tb        top and bottom, left eye on top, 640x960\n"
        "                        tb-half   top and bottom squeezed to 640x480 (3D televisions)\n"
        "                        mono      the left eye alone in grey, overlays in colour (2D)\n"
        "  --help                show this text\n"
        "  --version             show the version\n"
        "\n"
        "Keys while playing:\n"
        "  Escape                quit (closing the window quits at once)\n"
        "  Alt+Enter, F11        full screen / window\n"
        "  Space                 pause / resume (music and picture together)\n"
        "  Left, Right           seek 10 s back / forward\n"
        "  PgUp, PgDn            previous / next scene\n"
        "  F12                   save the picture as vantorel-T.png in the current folder\n"
        "Other keys do nothing.\n"
        "\n"
        "Exit codes: 0 normal end (Escape, window closed, shots or video done, no display:\n"
        "\"error\" on the log, the reason on standard error);\n"
        "1 offline failure (--shots, --record) or lost X connection; 2 wrong command line;\n"
        "4 run-time error (RunError #N: missing or short data file, no memory);\n"
        "128+n ended by signal n (129 SIGHUP, 130 SIGINT or Ctrl-C, 131 SIGQUIT, 143 SIGTERM;\n"
        "while playing, SIGINT and SIGTERM first stop the music and close the display).\n");
}
