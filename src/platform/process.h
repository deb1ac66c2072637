// process.h - a child program fed through a pipe: started with an argument vector (never a
// shell command line), its standard input the write end of a pipe, its standard output and
// error shared with ours.
//
// One child at a time. The ending signals (signals.h: SIGINT, SIGTERM, SIGHUP, SIGQUIT) end
// both processes and remove the file named at the start (a partial output), so an
// interruption leaves nothing half-written; the child is also killed by the system when we
// end in any other way (even by SIGKILL), so it never runs on alone. Failing calls return
// false with a reason in ProcessRecord.Error.
#pragma once

#include <cstddef>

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

// True when standard error is a terminal (progress lines then rewrite themselves).
bool StandardErrorIsTerminal();

// Standard error sent to /dev/null while libraries below SDL probe for devices and print
// their own diagnostics (the program reports the outcome itself). Returns the saved
// descriptor for RestoreStandardError (-1: nothing saved, restoring does nothing).
int SilenceStandardError();
void RestoreStandardError(int saved);
