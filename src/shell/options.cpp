// options.cpp - the command-line parser and --help, both made from one table of options
// (OptionRows). Options take their value as the next argument or after '=' ("--depth 16",
// "--depth=16"), each option once; numbers are digits only. Any fault is reported on
// standard error.
#include "shell/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "shell/schedule.h"
#include "shell/settings.h"

// Turns the command line into the global Options and prints the help text. ParseOptions finds each
// argument in OptionRows and calls that row's handler, which checks the value and stores it in
// Options; Parsed holds what Options alone cannot show, such as that an option was given at all.
// Handlers judge mostly their own value, while rules between options wait until the last argument
// is read, so options may come in any order. The first fault is reported and ends the parsing with
// false. PrintUsage walks the same table, so a new row with a help text shows up in both places.
OptionsRecord Options;

// The fault texts of SetFps and SetScale spell these limits out as "1000" and "8", so a changed
// limit needs its text changed with it.
constexpr int MaxFps = 1000;
constexpr int MaxScale = 8;

// Returns false in every case, so that a caller can report and fail in one statement. The format
// is a real printf format with room for two %s; unused arguments are ignored. Text from the user
// belongs in a or b, where a percent sign in it is printed as it is.
static bool Fault(const char* format, const char* a = "", const char* b = "") {
    std::fprintf(stderr, "vantorel: ");
    std::fprintf(stderr, format, a, b);
    std::fprintf(stderr, " (see --help)\n");
    return false;
}

// A whole decimal number in lo..hi (lo >= 0): digits only, no spaces, no sign.
static bool ParseInteger(const char* text, long lo, long hi, int& out) {
    // Without this test an empty text could pass as 0, since strtol returns 0 and leaves end at
    // the terminator.
    if (!text || !*text) return false;
    // strtol would itself accept leading spaces and a sign, so " 5" and "+5" have to be refused
    // here.
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success; an old value left there
    // would make a good number look bad.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // A refused number leaves out as it was. The cast below keeps the value because the callers'
    // upper limits all fit an int, the largest being 2147483647.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// "T1,T2,...": DemoTime values 0..2^31-1, stored sorted without repeats.
static bool ParseTimes(const char* list) {
    Options.ShotCount = 0;
    const char* p = list;
    char field[32];
    for (;;) {
        const char* comma = std::strchr(p, ',');
        const std::size_t length = comma ? static_cast<std::size_t>(comma - p) : std::strlen(p);
        // A length of 0 catches an empty field wherever it stands: ",5", "5,,7" and "5,". The
        // upper limit keeps the copy and its terminator inside field, so 31 characters are the
        // most.
        if (length == 0 || length >= sizeof field)
            return Fault("--at: '%s' is not a list of times T1,T2,...", list);
        std::memcpy(field, p, length);
        field[length] = '\0';
        int t;
        if (!ParseInteger(field, 0, 2147483647L, t))
            return Fault("--at: '%s' is not a DemoTime (0 or more)", field);
        // Tested before the store, so the array is never overrun. Repeats count towards the limit
        // too, because they are dropped only after the loop. The number in the text is a literal
        // to be kept in step with MaxShotTimes.
        if (Options.ShotCount >= MaxShotTimes) return Fault("--at: more than %s times", "256");
        Options.ShotTimes[Options.ShotCount++] = t;
        if (!comma) break;
        p = comma + 1;
    }
    // unique drops only equal neighbours, so the sort has to come first: "300,100,300" becomes
    // 100,300,300 and then 100,300 with a count of 2. RunOfflineJobs also relies on the order when
    // it takes the last entry as the latest shot.
    std::sort(Options.ShotTimes, Options.ShotTimes + Options.ShotCount);
    Options.ShotCount = static_cast<int>(
        std::unique(Options.ShotTimes, Options.ShotTimes + Options.ShotCount) - Options.ShotTimes);
    return true;
}

// What the command line has said beyond Options, for the checks after the last argument.
struct ParsedRecord {
    // The values in Options cannot tell whether an option was given: Scale starts at 2, so
    // "--scale 2" would look like no option. HavePlayer is set by --start and by the layout
    // options alike.
    bool Help, Version, HaveAt, HaveFps, HaveScale, HavePlayer;
    bool HaveLayout; // --fit, --size or --window-scale
};
// Written by the handlers, cleared and read by ParseOptions.
static ParsedRecord Parsed;

// --- The handlers of the option table: value is the option's value (nullptr for an option
// that takes none); false after a fault message. -----------------------------------------

static bool SetWindow(const char*) {
    Options.Window = true;
    return true;
}

// "WxH": two whole numbers of ParseInteger's form around one 'x'.
static bool SetSize(const char* v) {
    // Splits at the first 'x'; a second one, as in "800x600x2", ends up in the height text and
    // fails its digit test. v can be searched at once because ParseOptions refuses a missing or
    // empty value before it calls a handler.
    const char* x = std::strchr(v, 'x');
    char width[16];
    // Leaves room for the terminator: at most 15 characters of width are copied.
    if (!x || x - v >= static_cast<long>(sizeof width))
        return Fault("--size: '%s' is not a size WxH of 64x48 to 16384x16384", v);
    std::memcpy(width, v, static_cast<std::size_t>(x - v));
    width[x - v] = '\0';
    if (!ParseInteger(width, 64, 16384, Options.WindowWidth) ||
        !ParseInteger(x + 1, 48, 16384, Options.WindowHeight))
        return Fault("--size: '%s' is not a size WxH of 64x48 to 16384x16384", v);
    // HaveLayout is what makes ParseOptions refuse this option together with --shots or --record.
    Parsed.HavePlayer = Parsed.HaveLayout = true;
    return true;
}

// Fills the same two fields as --size, so when both are given the later one on the command line
// decides. N = 3 gives 1920x1440, and the largest, 16, gives 10240x7680, still within the limits
// of SetSize.
static bool SetWindowScale(const char* v) {
    int n = 0;
    if (!ParseInteger(v, 1, 16, n))
        return Fault("--window-scale: '%s' is not a scale of 1 to %s", v, "16");
    Options.WindowWidth = 640 * n;
    Options.WindowHeight = 480 * n;
    Parsed.HavePlayer = Parsed.HaveLayout = true;
    return true;
}

static bool SetFit(const char* v) {
    if (std::strcmp(v, "integer") == 0)
        Options.Fit = FitMode::Integer;
    else if (std::strcmp(v, "aspect") == 0)
        Options.Fit = FitMode::Aspect;
    else
        return Fault("--fit: '%s' is not integer or aspect", v);
    Parsed.HavePlayer = Parsed.HaveLayout = true;
    return true;
}

// Sets HavePlayer but not HaveLayout: that difference lets --start through with --shots and
// --record, where --fit and the size options are refused.
static bool SetStart(const char* v) {
    Options.Start = v; // checked against the schedule's scenes by the player
    Parsed.HavePlayer = true;
    return true;
}

static bool SetScreenshotFolder(const char* v) {
    Options.ScreenshotFolder = v; // playing only; offline runs ignore it
    return true;
}

static bool SetNoOsd(const char*) {
    Options.NoOsd = true; // playing only; offline pictures never carry notices
    return true;
}

static bool SetVolume(const char* v) {
    if (!ParseInteger(v, 0, 100, Options.Volume))
        return Fault("--volume: '%s' is not a volume of 0 to %s", v, "100");
    return true;
}

static bool SetPauseOnFocusLoss(const char*) {
    Options.PauseOnFocusLoss = true;
    return true;
}

static bool SetDepth(const char* v) {
    // The range alone would let 17 through; the list after it narrows the range to the four
    // depths.
    if (!ParseInteger(v, 15, 32, Options.Depth) ||
        (Options.Depth != 32 && Options.Depth != 24 && Options.Depth != 16 && Options.Depth != 15))
        return Fault("--depth: '%s' is not one of 32, 24, 16, 15", v);
    return true;
}

static bool SetMute(const char*) {
    Options.Mute = true;
    return true;
}

static bool SetDataFolder(const char* v) {
    Options.DataFolder = v;
    return true;
}

// The clash is tested here and in SetRecord, since either option may come first; without the test
// the later one would silently replace the mode of the first.
static bool SetShots(const char* v) {
    if (Options.Mode == RunMode::Record) return Fault("--shots and --record exclude each other");
    Options.Mode = RunMode::Shots;
    Options.ShotsFolder = v;
    return true;
}

static bool SetAt(const char* v) {
    if (!ParseTimes(v)) return false;
    Parsed.HaveAt = true;
    return true;
}

// RecordFile keeps the pointer to the argument's text, not a copy, so that text has to outlive
// Options. Its ending is not judged here because --lossless may still follow.
static bool SetRecord(const char* v) {
    if (Options.Mode == RunMode::Shots) return Fault("--shots and --record exclude each other");
    Options.Mode = RunMode::Record;
    Options.RecordFile = v;
    return true;
}

// The lower limit of 1 keeps 0 free to mean that no rate was given: JobsFitTheRun then takes the
// default rate of the mode.
static bool SetFps(const char* v) {
    if (!ParseInteger(v, 1, MaxFps, Options.Fps))
        return Fault("--fps: '%s' is not a frame rate of 1 to %s", v, "1000");
    Parsed.HaveFps = true;
    return true;
}

static bool SetScale(const char* v) {
    if (!ParseInteger(v, 1, MaxScale, Options.Scale))
        return Fault("--scale: '%s' is not a scale of 1 to %s", v, "8");
    Parsed.HaveScale = true;
    return true;
}

static bool SetLossless(const char*) {
    Options.Lossless = true;
    return true;
}

// Whether the file's name ends in ".mkv" (any case): the one container --lossless writes.
static bool MatroskaName(const char* file) {
    const std::size_t length = std::strlen(file);
    // A shorter name would put end before the start of the string.
    if (length < 4) return false;
    const char* end = file + length - 4;
    // Folds only the letters A to Z, whatever the locale: 'K' - 'A' + 'a' is 'k'. The literal is
    // in lower case already, so only the name's side is folded.
    for (int i = 0; i < 4; ++i)
        if ((end[i] >= 'A' && end[i] <= 'Z' ? end[i] - 'A' + 'a' : end[i]) != ".mkv"[i])
            return false;
    return true;
}

// A DemoTime of 1 to LastFrameTime or a scene name (its first DemoTime).
static bool SetEnd(const char* v) {
    // Scene names are tried before numbers. A scene that begins at 0 is passed over, because an
    // End of 0 means that no end was given and the run goes to its last frame.
    for (const SceneWindow& scene : SceneWindows)
        if (std::strcmp(v, scene.Name) == 0 && scene.First > 0) {
            Options.End = scene.First;
            return true;
        }
    // The end is exclusive: 26791 leaves out the last DemoTime, which a run without --end
    // includes. The static_assert before the table guards the number in this text as well.
    if (!ParseInteger(v, 1, LastFrameTime, Options.End))
        return Fault("--end: '%s' is neither a DemoTime of 1 to 26791 nor a later scene's name", v);
    return true;
}

// 1 to the number of processors (at most 64): more processes than cores only wait.
static bool SetJobs(const char* v) {
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1, so
    // "--jobs 1" is accepted everywhere. The 64 matches MaxJobs, which sizes the arrays of a split
    // run.
    const int processors = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 64);
    // Fault takes only strings, so the limit found at run time is turned into text first.
    char most[16];
    std::snprintf(most, sizeof most, "%d", processors);
    if (!ParseInteger(v, 1, processors, Options.Jobs))
        return Fault("--jobs: '%s' is not a number of processes of 1 to %s (the processors)", v,
                     most);
    return true;
}

// CommonArguments adds this option to each worker's command line and takes --jobs out, so a worker
// does not split its range again. JobsFitTheRun lets a worker pass without its checks.
static bool SetWorker(const char*) {
    Options.Worker = true;
    return true;
}

// ParseStereoMode decides which names count; the list in this text and the one in the table's help
// are copies that a new mode has to be added to.
static bool SetStereo(const char* v) {
    if (!ParseStereoMode(v, Options.Stereo))
        return Fault("--stereo: '%s' is not one of red-blue, red-cyan, swap, sbs, sbs-half, tb, "
                     "tb-half, mono, red-cyan-dubois, green-magenta, amber-blue, rows, columns, "
                     "checker",
                     v);
    return true;
}

static bool SetComfort(const char*) {
    Options.Comfort = true;
    return true;
}

// Only notes the wish. Setting Mode here would overwrite --shots or --record before the checks
// that depend on them.
static bool SetHelp(const char*) {
    Parsed.Help = true;
    return true;
}

static bool SetVersion(const char*) {
    Parsed.Version = true;
    return true;
}

// --- The option table -----------------------------------------------------------------

static_assert(LastFrameTime == 26791, "--start's help names the last DemoTime");

// A row holds the name, the value's placeholder (nullptr for an option without one), what else
// goes with it in the help, the help text (nullptr keeps the row out of the help), whether the
// scene names follow, and the handler. The order matters only for the help. CommonArguments reads
// the names and placeholders too, to know which arguments bring a value along. The help texts are
// broken by hand, to be indented at HelpColumn.
const OptionRow OptionRows[] = {
    {"--window", nullptr, nullptr, "play in a resizable window instead of full screen", false,
     SetWindow},
    {"--size", "WxH", nullptr, "the window's initial size (default 640x480)", false, SetSize},
    {"--window-scale", "N", nullptr, "the window's initial size as N times 640x480 (1 to 16)",
     false, SetWindowScale},
    {"--fit", "integer|aspect", nullptr,
     "the picture in whole multiples with bars around, or as\n"
     "large as it fits with its aspect kept (default: integer\n"
     "when the screen holds it at least twice)",
     false, SetFit},
    {"--start", "T|SCENE", nullptr,
     "start at DemoTime T (hundredths of a second, 0 to 26791)\n"
     "or at a scene:",
     true, SetStart},
    {"--screenshot-dir", "DIR", nullptr,
     "where F12 and s save their pictures (default: the current\n"
     "folder)",
     false, SetScreenshotFolder},
    {"--no-osd", nullptr, nullptr,
     "no notices over the picture (paused, seeks, stereo mode,\n"
     "volume, saved pictures)",
     false, SetNoOsd},
    {"--volume", "N", nullptr, "the music's volume at the start, 0 to 100 % (default 100)", false,
     SetVolume},
    {"--pause-on-focus-loss", nullptr, nullptr, "pause when the window loses the keyboard focus",
     false, SetPauseOnFocusLoss},
    {"--depth", "32|24|16|15", nullptr, "force the presentation depth (16: 5-6-5, 15: 5-5-5)",
     false, SetDepth},
    {"--mute", nullptr, nullptr, "never open an audio device: the clock runs silently", false,
     SetMute},
    {"--data", "DIR", nullptr, "where the data folder is", false, SetDataFolder},
    {"--shots", "DIR", "--at T1,T2,... [--fps F] [--start T|SCENE]",
     "render offline and write DIR/T.png for each DemoTime T\n"
     "(F defaults to 100, which draws every DemoTime; a lower F\n"
     "renders faster, with the same pictures only where the\n"
     "scenes keep nothing from frame to frame); a progress bar\n"
     "on a terminal",
     false, SetShots},
    {"--at", "T1,T2,...", nullptr, nullptr, false, SetAt},
    {"--record", "FILE", "[--fps F] [--scale N] [--lossless] [--start T|SCENE] [--end T|SCENE]",
     "render the demo offline into an H.264 video with its\n"
     "music (F defaults to 60, N to 2); needs ffmpeg; --start\n"
     "and --end record the stretch from the frame a run from the\n"
     "start shows at --start to the last frame before --end,\n"
     "the music cut to match",
     false, SetRecord},
    {"--end", "T|SCENE", nullptr, nullptr, false, SetEnd},
    {"--fps", "F", nullptr, nullptr, false, SetFps},
    {"--scale", "N", nullptr, nullptr, false, SetScale},
    {"--jobs", "N", nullptr,
     "with --shots or --record --lossless at --fps 100: render\n"
     "in N processes at once (1 to the number of processors,\n"
     "default 1), each from where a seek lands; the same\n"
     "pictures and frames as one process",
     false, SetJobs},
    {"--worker", nullptr, nullptr,
     "a process of --jobs (not for use by hand): its progress\n"
     "reported on descriptor 3 instead of a bar",
     false, SetWorker},
    {"--lossless", nullptr, nullptr,
     "with --record: FFV1 video in a Matroska FILE (.mkv), RGB\n"
     "as rendered, every frame equal to its --shots picture, and\n"
     "the MP3 music copied as it is (for archives)",
     false, SetLossless},
    {"--stereo", "MODE", nullptr,
     "how the two eyes are shown, on the display and in --shots\n"
     "and --record (Y cycles the modes while playing):\n"
     "red-blue  the frame as made, for red/blue glasses (default)\n"
     "red-cyan  for red/cyan glasses\n"
     "swap      the eyes exchanged (glasses the other way round)\n"
     "sbs       side by side, left eye left, 1280x480 (VR viewers,\n"
     "          phone headsets, parallel viewing; for cross-eyed\n"
     "          viewing exchange the halves, see the README)\n"
     "sbs-half  side by side squeezed to 640x480 (3D televisions)\n"
     "tb        top and bottom, left eye on top, 640x960\n"
     "tb-half   top and bottom squeezed to 640x480 (3D televisions)\n"
     "mono      the left eye alone in grey, overlays in colour (2D)\n"
     "red-cyan-dubois, green-magenta, amber-blue\n"
     "          least-squares anaglyphs (less ghosting) for those glasses\n"
     "rows      each eye's rows in turn, left first, 640x960\n"
     "          (passive 3D monitors with row polarisation)\n"
     "columns   each eye's columns in turn, left first, 1280x480\n"
     "checker   checkerboard, left eye at the top left, 1280x480\n"
     "          (3D televisions and DLP projectors)\n"
     "On the display rows, columns and checker take the screen's own\n"
     "rows, columns or cells in turn (full screen on a 3D screen).",
     false, SetStereo},
    {"--comfort", nullptr, nullptr,
     "3D that is easier on the eyes, in any --stereo mode (C\n"
     "toggles it while playing): each scene's depth scaled and\n"
     "moved towards the screen plane to within 1/30 of the\n"
     "picture's width, and the green overlays also drawn for both\n"
     "eyes of red/blue glasses",
     false, SetComfort},
    {"--help", nullptr, nullptr, "show this text", false, SetHelp},
    {"-h", nullptr, nullptr, nullptr, false, SetHelp},
    {"--version", nullptr, nullptr, "show the version", false, SetVersion},
};
// Counted here, where the array's size is known, for loops in other files such as the one in
// CommonArguments.
const int OptionRowCount = sizeof OptionRows / sizeof OptionRows[0];

// Matches whole names only, with no abbreviations, and returns nullptr for an unknown one. The
// loop has to go by reference: the result points into OptionRows, and ParseOptions computes the
// row's index from it.
const OptionRow* FindOptionRow(const char* name) {
    for (const OptionRow& row : OptionRows)
        if (std::strcmp(name, row.Name) == 0) return &row;
    return nullptr;
}

// Builds Options in layers, each overriding the one before: zeros, built-in defaults, the settings
// file, the command line. After a false return Options is only partly filled.
bool ParseOptions(int argc, char** argv, const char* settingsFile) {
    Options = OptionsRecord{};
    // These defaults have to be set before the settings file is applied; afterwards, the 100 would
    // undo a volume read from it.
    Options.Mode = RunMode::Play;
    Options.Scale = 2;
    Options.Volume = 100;
    if (settingsFile) ApplySettingsFile(settingsFile);
    Parsed = ParsedRecord{}; // what the file set are defaults: the checks are the command line's
    // One flag per table row, so --help and -h, being two rows, may both be given.
    bool given[sizeof OptionRows / sizeof OptionRows[0]] = {};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // "--name=value" splits at the first '='; any other argument is a name whole.
        char name[64];
        const char* inlineValue = nullptr;
        const char* equals = std::strchr(arg, '=');
        // "--depth=16" gives the name "--depth" and the value "16"; "--data=a=b" keeps "a=b" as
        // its value. The length test leaves room for the terminator. With a single dash nothing is
        // split, so "-h=1" is looked up whole and not found.
        if (std::strncmp(arg, "--", 2) == 0 && equals &&
            equals - arg < static_cast<long>(sizeof name)) {
            std::memcpy(name, arg, static_cast<std::size_t>(equals - arg));
            name[equals - arg] = '\0';
            inlineValue = equals + 1;
        } else {
            // Text too long for name is cut at 63 characters; it still matches no row, since the
            // names in the table are far shorter.
            std::snprintf(name, sizeof name, "%s", arg);
        }
        const OptionRow* option = FindOptionRow(name);
        if (!option) {
            if (arg[0] == '-') return Fault("unknown option '%s'", arg);
            return Fault("unexpected argument '%s'", arg);
        }
        // Each option once: a repeat would silently override (or contradict) the first.
        bool& seen = given[option - OptionRows];
        if (seen) return Fault("option %s is given twice", name);
        seen = true;
        const char* value = nullptr;
        if (!option->Value) {
            // "--mute=" is refused like "--mute=1", since an empty text after '=' is still a
            // pointer other than nullptr.
            if (inlineValue) return Fault("option %s takes no value", name);
        } else {
            // After '=' or the next argument, whatever it is.
            value = inlineValue ? inlineValue : i + 1 < argc ? argv[++i] : nullptr;
            // Refuses an option at the end of the line with nothing after it, and an empty value
            // such as "--data=", which does not fall back to the next argument. The handlers count
            // on this and use their value untested.
            if (!value || !*value) return Fault("option %s needs a value", name);
        }
        // The handler has already reported its fault, so nothing is printed here.
        if (!option->Handle(value)) return false;
    }
    // From here on the options are checked against each other, which needs the final Mode: in
    // "--at 100 --shots DIR" the mode is not yet known when --at is read.
    if (Options.Mode == RunMode::Shots && !Parsed.HaveAt)
        return Fault("--shots needs --at T1,T2,...");
    if (Parsed.HaveAt && Options.Mode != RunMode::Shots) return Fault("--at belongs to --shots");
    if (Parsed.HaveFps && Options.Mode != RunMode::Shots && Options.Mode != RunMode::Record)
        return Fault("--fps belongs to --shots or --record");
    if (Parsed.HaveScale && Options.Mode != RunMode::Record)
        return Fault("--scale belongs to --record");
    if (Options.Lossless && Options.Mode != RunMode::Record)
        return Fault("--lossless belongs to --record");
    // Has to follow the check before it: only in Record mode has SetRecord stored a file name for
    // MatroskaName to read.
    if (Options.Lossless && !MatroskaName(Options.RecordFile))
        return Fault("--lossless writes FFV1 video in Matroska: '%s' does not end in .mkv",
                     Options.RecordFile);
    if (Options.End != 0 && Options.Mode != RunMode::Record)
        return Fault("--end belongs to --record");
    // With --shots or --record, --start alone passes; adding "--fit aspect" sets HaveLayout and
    // the line is refused.
    if (Parsed.HavePlayer && Options.Mode != RunMode::Play &&
        !((Options.Mode == RunMode::Shots || Options.Mode == RunMode::Record) &&
          !Parsed.HaveLayout))
        return Fault("--fit, --size and --window-scale belong to playing, --start to playing, "
                     "--shots and --record");
    // Comes last because it replaces the mode that the checks read; so a faulty line is reported
    // even when it asks for help. With both options given, help wins over the version.
    if (Parsed.Help)
        Options.Mode = RunMode::Help;
    else if (Parsed.Version)
        Options.Mode = RunMode::Version;
    return true;
}

// --- --help ---------------------------------------------------------------------------

constexpr int HelpColumn = 24; // where the help texts begin
constexpr int HelpWidth = 80;  // the longest line of scene names

// The rows with a help text, in the table's order: the option and its value (and what goes
// with it) in the first column, its own line when longer than the column, then the text's
// lines at HelpColumn; --start goes on with the scene names.
static void PrintOptionHelp() {
    for (const OptionRow& row : OptionRows) {
        // Rows such as --at and --fps have no text of their own; they appear in the first column
        // of the options they go with.
        if (!row.Help) continue;
        char left[128];
        // Joins the parts with a space only before those that exist.
        std::snprintf(left, sizeof left, "%s%s%s%s%s", row.Name, row.Value ? " " : "",
                      row.Value ? row.Value : "", row.With ? " " : "", row.With ? row.With : "");
        // Two spaces before and two after the option make up the other 4. "--fit integer|aspect"
        // is exactly 20 characters long and still shares its line with the text;
        // "--pause-on-focus-loss", with 21, gets a line of its own.
        const int width = HelpColumn - 4;
        if (static_cast<int>(std::strlen(left)) <= width)
            std::printf("  %-*s  ", width, left);
        else
            std::printf("  %s\n%*s", left, HelpColumn, "");
        // Follows the output position so that the scene names can go on in the text's last line:
        // after "or at a scene:", 14 characters, it stands at 38.
        int column = HelpColumn;
        for (const char* p = row.Help; *p; ++p) {
            if (*p == '\n') {
                std::printf("\n%*s", HelpColumn, "");
                column = HelpColumn;
            } else {
                // Written character by character, not as a format, so a percent sign in a help
                // text stays single.
                std::putchar(*p);
                ++column;
            }
        }
        if (row.SceneNames)
            for (const SceneWindow& scene : SceneWindows) {
                const int length = static_cast<int>(std::strlen(scene.Name));
                // The 1 is the space before the name. At column 74 a name of 5 letters just fits,
                // ending at 80; at 75 it moves to a new line, and column becomes 29.
                if (column + 1 + length > HelpWidth) {
                    // No space before the name here, as the indent already puts it at HelpColumn.
                    std::printf("\n%*s%s", HelpColumn, "", scene.Name);
                    column = HelpColumn + length;
                } else {
                    std::printf(" %s", scene.Name);
                    column += 1 + length;
                }
            }
        std::putchar('\n');
    }
}

// Goes to standard output, unlike the faults, which go to standard error. The keys, settings and
// exit codes are written out by hand, so a change to one of them has to be repeated here.
void PrintUsage() {
    std::printf("Usage: vantorel [options]\n"
                "Plays the Vantorel demo (red/blue glasses recommended). Escape ends it.\n"
                "\n");
    PrintOptionHelp();
    // This text is a printf format, unlike those in the table, so a percent sign has to be
    // doubled: "10%%" prints as "10%".
    std::printf(
        "\n"
        "Keys while playing:\n"
        "  Escape, q             quit (closing the window quits at once)\n"
        "  Alt+Enter, F11, f     full screen / window (a double click too)\n"
        "  Space                 pause / resume (music and picture together)\n"
        "  Left, Right           seek 10 s back / forward\n"
        "  PgUp, PgDn            previous / next scene\n"
        "  F12, s                save the picture as vantorel-T.png (--screenshot-dir)\n"
        "  m                     mute / unmute\n"
        "  9, 0, mouse wheel     volume down / up by 10%%\n"
        "  y                     the next stereo mode\n"
        "  c                     comfort on / off\n"
        "Other keys do nothing.\n"
        "\n"
        "Settings: $XDG_CONFIG_HOME/vantorel/vantorel.conf (default\n"
        "~/.config/vantorel/vantorel.conf), lines of name = value: stereo, comfort, fit,\n"
        "window, size, mute, volume, osd, screenshot-dir, pause-on-focus-loss (on/off for\n"
        "the switches); the command line wins.\n"
        "\n"
        "Exit codes: 0 normal end (Escape, window closed, shots or video done);\n"
        "1 offline failure (--shots, --record) or lost X connection; 2 wrong command line;\n"
        "3 offline run done from a damaged data file (named on standard error);\n"
        "4 run-time error (RunError #N: missing or short data file, no memory);\n"
        "5 no display (\"error\" on the log, the reason on standard error);\n"
        "6 no console window found (\"[ ERROR ]\" on its line of the log);\n"
        "128+n ended by signal n (129 SIGHUP, 130 SIGINT or Ctrl-C, 131 SIGQUIT, 143 SIGTERM;\n"
        "while playing, SIGINT and SIGTERM first stop the music and close the display).\n");
}
