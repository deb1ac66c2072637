// process.h - a child program fed through a pipe: started with an argument vector (never a
// shell command line), its standard input the write end of a pipe, its standard output and
// error shared with ours.
//
// One child at a time. The ending signals (signals.h: SIGINT, SIGTERM, SIGHUP, SIGQUIT) end
// both processes and remove the file named at the start (a partial output), so an
// interruption leaves nothing half-written; the child is also killed by the system when we
// end in any other way (even by SIGKILL), so it never runs on alone. Failing calls return
// false with a reason in ProcessRecord.Error.
//
// Workers: copies of this program (argument vectors of /proc/self/exe), each with a report
// pipe as its descriptor 3, on which it writes its progress (WorkerReport). Any number up to
// MaxWorkers at a time. The ending signals end them too (SIGTERM, so each removes its own
// partial file; then they are waited for) and remove the files named at their start; a
// worker also gets SIGTERM from the system when we end in any other way.
#pragma once

#include <cstddef>
#include <cstdint>

struct ProcessRecord {
    int Pid;      // 0 when no child runs
    int Pipe;     // write end of the child's standard input, -1 when closed
    bool Missing; // the last start failed because the program was not found
    char Error[512];
    char PartialFile[4096]; // removed on interruption; empty: none
};
extern ProcessRecord Process;

// Starts argv[0], searched on PATH, with the zero-terminated argument vector argv.
// partialFile (may be nullptr) is removed if the program is interrupted.
bool ProcessStart(const char* const* argv, const char* partialFile);
// Writes count bytes to the child's standard input; false when the child has gone.
bool ProcessWrite(const void* bytes, std::size_t count);
// Closes the pipe and waits for the child; returns its exit code (128 + signal number when
// it was killed, -1 when no child ran).
int ProcessFinish();
// Kills the child, waits for it, and removes the partial file.
void ProcessKill();

constexpr int MaxWorkers = 64;
constexpr int WorkerReportDescriptor = 3;
struct WorkerRecord {
    int Pid;                     // 0 when ended and waited for
    int Report;                  // read end of its report pipe, -1 when closed
    std::int64_t Done, Expected; // its last report: frames done of frames expected
    int ExitCode;                // once ended: the code, 128 + signal number when killed
    char File[4096];             // its output, removed on interruption; empty: none
};
struct WorkersRecord {
    int Count; // started so far, Worker[0..Count-1]
    WorkerRecord Worker[MaxWorkers];
};
extern WorkersRecord Workers;

// Starts this program (/proc/self/exe) with the argument vector argv (argv[0] its name in
// the process list) as worker Workers.Count; file (may be nullptr) is removed if we are
// interrupted; quiet: its standard output goes to /dev/null (its standard error stays ours).
// False with the reason in error.
bool WorkerStart(const char* const* argv, const char* file, bool quiet, char* error, int capacity);
// Waits up to milliseconds for reports and reads them; a worker whose report pipe has closed
// is waited for (its Pid becomes 0, its ExitCode set). Returns the index of one worker that
// ended in this call, or -1.
int WorkersPoll(int milliseconds);
// Sends SIGTERM to every worker still running and waits for all of them.
void WorkersKill();
// In a worker, first: the report pipe is not passed on to the worker's own children.
void WorkerReportKeep();
// In a worker: writes frames done and expected to the report pipe (nothing when it is closed).
void WorkerReport(std::int64_t done, std::int64_t expected);

// True when standard error is a terminal (progress lines then rewrite themselves).
bool StandardErrorIsTerminal();

// Standard error sent to /dev/null while libraries below SDL probe for devices and print
// their own diagnostics (the program reports the outcome itself). Returns the saved
// descriptor for RestoreStandardError (-1: nothing saved, restoring does nothing).
int SilenceStandardError();
void RestoreStandardError(int saved);
