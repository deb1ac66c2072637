// options.h - the command line of the demo program.
//
//   --window              play in a resizable window instead of full screen
//   --depth 32|24|16|15   force the presentation depth (16: 5-6-5, 15: 5-5-5)
//   --mute                never open an audio device: the clock runs silently in real time
//   --data DIR            where the data folder is
//   --shots DIR --at T1,T2,...  [--fps F]   offline: write DIR/T.png for each DemoTime T
//   --record FILE [--fps F] [--scale N]     offline: the whole demo as an H.264 video
//   --stereo MODE         the stereo output stage's mode (stereoout.h), default red-blue
//   --start T|SCENE       start playing at DemoTime T or at the start of the named scene
//   --fit integer|aspect  whole multiples of the picture, or the largest aspect-kept size
//   --size WxH, --window-scale N   the window's initial size (N times 640x480)
//   --help, --version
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
    StereoMode Stereo; // display, --shots and --record; default red-blue
    // Playing (see player.h):
    FitMode Fit;
    int WindowWidth, WindowHeight; // the window's initial size; 0: 640x480
    const char* Start;             // --start as given (a DemoTime or a scene name), nullptr: 0
};
extern OptionsRecord Options;

// Parses argv into Options. On a wrong option or value writes a message to standard error
// and returns false (the caller exits with code 2).
bool ParseOptions(int argc, char** argv);
void PrintUsage(); // to standard output
