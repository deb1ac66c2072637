// interrupts.h - Ctrl-C (SIGINT) and SIGTERM while the demo plays in its window.
//
// The handlers only note the signal; the presentation reads the note at every pumped frame
// and ends the demo as Escape does, and the shut-down then exits with 128 + the signal's
// number (130 for SIGINT, 143 for SIGTERM) after the music has stopped, the display has been
// released and the console restored. A second signal of either kind while the first is
// pending ends the process at once with the system's default action. Offline rendering
// keeps its own handling (process.h).
#pragma once

#include <csignal>

struct InterruptsRecord {
    volatile std::sig_atomic_t Pending; // the signal's number, 0: none
    bool Installed;
};
extern InterruptsRecord Interrupts;

// Installs the handlers for SIGINT and SIGTERM (idempotent).
void InstallPlayInterrupts();
// The pending signal's number, 0 when none arrived.
int PendingInterrupt();
// The exit code for the pending signal: 128 + its number, or 0 when none arrived.
int InterruptExitCode();
