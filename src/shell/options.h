// options.h - the command line of the demo program: one table of options (OptionRows in
// options.cpp), from which both the parser and --help are made; `vantorel --help` lists
// them. In short: --window, --size WxH, --window-scale N, --fit integer|aspect,
// --start T|SCENE, --screenshot-dir DIR, --no-osd, --volume N, --pause-on-focus-loss
// (playing); --depth 32|24|16|15, --mute, --data
// DIR, --stereo MODE, --comfort;
// --shots DIR --at T1,T2,... [--fps F] and --record FILE [--fps F] [--scale N] [--lossless]
// (offline), --jobs N (offline in N processes);
// --help (-h), --version.
#pragma once

#include "toolkit2d/stereoout.h"

constexpr int MaxShotTimes = 256;

enum class RunMode { Play, Shots, Record, Help, Version };
// How the picture fills the screen; Auto: Integer when the screen holds it at least twice.
enum class FitMode { Auto, Aspect, Integer };

struct OptionsRecord {
    RunMode Mode;
    bool Window;
    int Depth; // 0: negotiate 32, 24, 16; else 32, 24, 16 (5-6-5) or 15 (5-5-5)
    bool Mute;
    const char* DataFolder; // nullptr: beside the executable, else ./data
    const char* ShotsFolder;
    int ShotTimes[MaxShotTimes]; // DemoTime values, ascending as given
    int ShotCount;
    const char* RecordFile;
    int Fps;           // offline frames per second (0: the mode's default)
    int Scale;         // --record picture scale, default 2
    bool Lossless;     // --record --lossless: FFV1 RGB video in Matroska, the MP3 copied
    StereoMode Stereo; // display, --shots and --record; default red-blue
    bool Comfort;      // --comfort: the comfort presentation from the start (shell/comfort.h)
    // Playing (see player.h):
    FitMode Fit;
    int WindowWidth, WindowHeight; // the window's initial size; 0: 640x480
    const char* Start;             // --start as given (a DemoTime or a scene name), nullptr: 0
    int End;     // --record --end: the first DemoTime not recorded (0: to the end of the demo)
    int Jobs;    // --jobs: offline worker processes, 1 to the processors (0: not given, 1)
    bool Worker; // a worker of --jobs: progress reported on descriptor 3, no bar (hidden)
    const char* ScreenshotFolder; // where F12 and S save; nullptr: the current folder
    bool NoOsd;                   // --no-osd: no notices over the shown picture (shell/osd.h)
    int Volume;                   // --volume: the music's volume at the start, percent
    bool PauseOnFocusLoss;        // --pause-on-focus-loss: pause when the window loses focus
};
extern OptionsRecord Options;

// One option of the command line. Its value follows as the next argument or after '='.
struct OptionRow {
    const char* Name;  // "--depth"; "-h" is the one short spelling (of --help)
    const char* Value; // the value's name in --help ("32|24|16|15"); nullptr: takes none
    const char* With;  // the options that go with it, for --help; nullptr: none
    const char* Help;  // --help's text, lines apart by '\n'; nullptr: not a line of its own
                       // (shown with the option it belongs to, or a short spelling)
    bool SceneNames;   // the help goes on with the names of the scene windows
    bool (*Handle)(const char* value); // value nullptr when it takes none; false: fault told
};
extern const OptionRow OptionRows[];
extern const int OptionRowCount;

// The row of an option's name ("--stereo"), nullptr when there is none.
const OptionRow* FindOptionRow(const char* name);

// Parses argv into Options, over the defaults and then the settings file's values when
// settingsFile is given (shell/settings.h: a missing file is no fault, its faults are
// warnings). On a wrong option or value of the command line writes a message to standard
// error and returns false (the caller exits with code 2).
bool ParseOptions(int argc, char** argv, const char* settingsFile = nullptr);
void PrintUsage(); // to standard output: the options' help lines, the keys, the exit codes
