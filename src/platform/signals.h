// signals.h - the end of the program by a signal: SIGINT, SIGTERM, SIGHUP and SIGQUIT end it
// at once with exit code 128 + the signal's number (130, 143, 129, 131), leaving nothing
// behind, whatever it was doing (start-up, playing, --shots, --record).
//
// The handler does only what is safe inside a signal handler (kill, waitpid, unlink, write,
// _exit): it kills the child program of process.h and waits for it, removes that child's
// partial file and the one registered here, writes out what the console still holds (the
// log line kept for its tag at column 71) and restores the terminal's colour and title as
// the console's exit procedure does (console.h), then ends the process; the window and the
// audio device go with it. A child that outlives us anyway (we were killed by SIGKILL) is
// ended by the system: process.h asks for that.
#pragma once

// Installs the handlers; idempotent. Call early, before SDL starts: SDL then leaves them be.
void InstallSignalHandlers();

// The one file being written that a signal must not leave behind (a PNG's temporary name):
// the path is copied. nullptr: none any more.
void SetSignalPartialFile(const char* path);

// Exit code of the end by a signal: 128 + number.
constexpr int SignalExitCode(int number) {
    return 128 + number;
}
