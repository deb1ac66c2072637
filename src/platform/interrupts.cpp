// interrupts.cpp - notes SIGINT and SIGTERM for the frame loop (see interrupts.h).
#include "platform/interrupts.h"

#include <signal.h>

InterruptsRecord Interrupts;

static void NoteInterrupt(int number) {
    if (Interrupts.Pending != 0) {
        // Asked twice: the default action at once (the process ends by the signal).
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    Interrupts.Pending = number;
}

void InstallPlayInterrupts() {
    if (Interrupts.Installed) return;
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    Interrupts.Installed = true;
}

int PendingInterrupt() {
    return Interrupts.Pending;
}

int InterruptExitCode() {
    return Interrupts.Pending != 0 ? 128 + Interrupts.Pending : 0;
}
