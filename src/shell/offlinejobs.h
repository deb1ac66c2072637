// offlinejobs.h - --jobs N: an offline run (--shots, --record --lossless) rendered by N worker
// processes of this program at once, with the output of one process.
//
// The run's DemoTimes are split into ranges (PlanJobRanges), each rendered by one worker
// started like a seek at its range's first DemoTime (--start), so its first frame is the
// frame a run from the start gives there. --shots: each worker writes the listed shots of its
// range into DIR. --record --lossless: each worker records its range (--start, --end) into a
// segment beside FILE (NAME.partial.jobK.mkv); the parent copies the segments' frames in
// order into FILE (every FFV1 frame is a key frame, so the copy is frame-exact) with the
// music and stereo tags of one recording. The parent renders nothing: it shows the progress
// bar of all workers' frames (reported on their descriptor 3, process.h).
//
// Failure: a worker that fails ends the run: the others are ended and waited for, the
// segments and the partial file removed (and a shots folder the run made while it holds no
// picture), exit code 1; an ending signal does the same with 128 + its number. A worker that
// read a damaged data file makes the run end with code 3 once it is complete.
#pragma once

#include <cstdint>

constexpr int MaxJobs = 64;

// Splits the DemoTimes first..end-1 (first < end) rendered at fps frames per second into at
// most jobs ranges, starts[0] = first < starts[1] < ... < end; returns how many. A later
// range starts only where a seek lands on the frame of a run from the start at fps: any
// DemoTime at 100 frames per second, none at other rates (one range). The ranges are
// balanced by their cost in DemoTimes at 100 per second: the frames rendered and those the
// seek replays (SeekReplayFrom).
int PlanJobRanges(std::int32_t first, std::int32_t end, int fps, int jobs, std::int32_t* starts);

// Whether --jobs fits the command line (--shots, or --record with --lossless, at 100 frames
// per second); else the fault is told on standard error (exit code 2).
bool JobsFitTheRun();

// Runs Options' offline run in Options.Jobs workers started with the command line argv
// (without --jobs, --at, --start, --end and --record's file, which each worker gets its own
// of). Ends the program.
[[noreturn]] void RunOfflineJobs(int argc, char** argv);
