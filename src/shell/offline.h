// offline.h - offline rendering: --shots and --record on the virtual audio output.
//
// No window and no audio device. The clock is the virtual output: frame k of the schedule
// (k = 0 at the restart of the clock) sees the position floor(k * 44100 / F) * 4 bytes
// after the restart position, so at F = 100 every DemoTime is visited once, in order, and
// a run is reproducible to the bit. Frames presented before the restart (the opening
// picture) are not part of the output.
//
// --shots: for each listed T, the 640x480 picture that the first frame with DemoTime >= T
// presents, written as DIR/T.png (8-bit RGB); the run ends after the last listed T.
// --record: every frame of the schedule piped as raw 640x480 pixels to ffmpeg (started
// with an argument vector), scaled N times with nearest-neighbour, H.264 with the music
// muxed in (into Matroska the data's MP3 stream copied, else AAC; --lossless: FFV1 video). With
// --start and --end only the stretch from the start's frame (the seek's) to the last frame before
// the end, and the music's samples of the same frames: sample floor(k * 44100 / F) meets frame k,
// as in the whole video; the cut music is encoded again (FLAC when lossless, else AAC), since MP3
// frames cannot be cut to the sample; written to a partial file renamed at the end, so a failure or
// an interruption leaves no half-written file. A progress bar runs on standard error.
//
// Failures (no ffmpeg, a folder that cannot be made or takes no file, a path that cannot be
// examined, a video file or partial file that is not a regular file, a write error, shots
// beyond the last frame) are reported on standard error with the path and the system's
// reason, and end the program with exit code 1. Those of the paths and of the shot times are
// found before the first frame. A run that ends early, by a failure or a run-time error,
// leaves no partial file and no shots folder it made that holds no picture.
#pragma once

#include <cstdint>

#include "toolkit2d/stereoout.h"

constexpr int DefaultShotsFps = 100;
constexpr int DefaultRecordFps = 60;
constexpr int OfflinePathCapacity = 4096;
// A finished --shots or --record run that read a damaged data file (each reported on
// standard error as it was read): the pictures are written, but are not the demo's.
constexpr int DamagedDataExitCode = 3;

// Receives every frame of the run, at DemoTime t, as the stereo output stage composes it.
using OfflineFrameSink = void (*)(std::int32_t t, const StereoPicture& picture);

struct OfflineRecord {
    bool Active;
    bool Recording;    // --record (else --shots)
    bool ClockStarted; // frames count from the clock's restart
    int Fps;
    int Scale;                     // --record picture scale
    std::uint32_t RestartPosition; // virtual position at the restart, bytes
    std::int64_t Frame;            // frames presented since the restart
    std::int64_t ExpectedFrames;   // of the whole schedule, for the progress bar
    std::int64_t FirstFrame;       // the first frame of the output (after --start's seek)
    std::int64_t EndFrame;         // --record --end: the first frame not recorded; -1: none
    int NextShot;                  // index into Options.ShotTimes
    double StartSeconds;           // monotonic time of the restart, for the progress bar
    int LastProgressPermille;
    OfflineFrameSink Sink; // set: every frame goes here, to the end of the schedule
    bool Finished;         // the sink has had the last frame
    int MadeFolders;       // --shots: folders made for DIR, removed again (when empty) on failure
    bool PartialMade;      // --record: PartialFile is ours, removed again on failure
    char PartialFile[OfflinePathCapacity];
    char FinalFile[OfflinePathCapacity];
};
extern OfflineRecord Offline;

// --shots with --start: true when every listed T is at or after the start, DemoTime start;
// else the first T before it is named on standard error (a command-line fault: no frame
// before the start is rendered, so its picture would be a later one's).
bool ShotsFollowStart(std::int32_t start);
// --record with --end: true when the end is after the start, DemoTime start; else both are
// named on standard error (a command-line fault).
bool RecordEndFollowsStart(std::int32_t start);
// The first frame of the grid at F frames per second whose DemoTime is t or later.
std::int64_t FirstFrameAt(std::int32_t t, int fps);
// From Options: selects the virtual audio output, routes the presentation here, prepares
// the shots folder or starts ffmpeg. Call before the modules start. With a sink (the frame
// hashes of tools/framehash) nothing is written: every frame of the schedule and of the
// closing picture's hold goes to the sink, and Options' shots and video are not used.
void StartOffline(OfflineFrameSink sink = nullptr);
// The Timeline calls this right after RestartDemoClock.
void OfflineClockRestarted();
// The Timeline calls this after the end sequence: completes the video, or reports shots
// that no frame reached.
void OfflineScheduleEnded();
// The Timeline calls this after a seek (--start with --shots) to DemoTime target: frames
// go on from there.
void OfflineSeeked(std::int32_t target);
// For the parent of --jobs (shell/offlinejobs.h), which renders nothing itself:
// Offline from Options without the modules: the shots folder made, or the partial file.
void StartOfflineJobs();
// A failure: the message on standard error, the unfinished output removed, exit code 1.
[[noreturn]] void OfflineFailure(const char* message);
// --record: Offline's final and partial file from Options, checked, the partial file made.
void PrepareRecordingPaths();
// The progress bar of Offline.Frame - FirstFrame of ExpectedFrames - FirstFrame (a worker
// reports the two numbers to its parent instead).
void ShowProgress(bool last);
// --record: the finished segments (absolute paths, in order) copied into the partial file
// with the music and the stereo tags as one recording gives them, then put in place.
void ConcatenateSegments(const char* const* segments, int count);
// The presenter of offline rendering (Presentation.OfflinePresenter).
void OfflinePresent(const std::uint32_t* picture);
// Whether the frame presented next, at DemoTime t, is read: every frame of --record, only
// the frames that write a shot in --shots (the others are counted and their picture unused).
bool OfflineFrameRead(std::int32_t t);
