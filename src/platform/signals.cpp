// signals.cpp - handlers of the ending signals (see signals.h).
#include "platform/signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct SignalsRecord {
    bool Installed;
    volatile std::sig_atomic_t HavePartialFile; // PartialFile is complete and to be removed
    char PartialFile[MaxPathLength];
};
SignalsRecord Signals;

void WriteAll(const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(STDOUT_FILENO, bytes, count);
        if (n <= 0) return; // nothing more can be done about standard output here
        bytes += n;
        count -= std::size_t(n);
    }
}

void WriteText(const char* text) {
    WriteAll(text, std::strlen(text));
}

// The console's exit procedure, from its record, with write(2) only.
void RestoreConsoleNow() {
    if (!Console.Initialised || Console.Restored) return;
    Console.Restored = true;
    if (Console.IsTerminal) {
        WriteText("\x1b[0m\x1b[23;0t");
        return;
    }
    if (Console.HeldLength >= 0) {
        WriteAll(Console.HeldLine, std::size_t(Console.HeldLength));
        WriteText("\n");
    }
    WriteAll(Console.CurrentLine, std::size_t(Console.CurrentLength));
}

void OnEndingSignal(int number) {
    if (Process.Pid > 0) {
        kill(Process.Pid, SIGKILL);
        while (waitpid(Process.Pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (Process.PartialFile[0]) unlink(Process.PartialFile);
    // The workers end on SIGTERM, each removing its own partial file; then their outputs go.
    for (int i = 0; i < Workers.Count; ++i)
        if (Workers.Worker[i].Pid > 0) kill(Workers.Worker[i].Pid, SIGTERM);
    for (int i = 0; i < Workers.Count; ++i) {
        if (Workers.Worker[i].Pid > 0)
            while (waitpid(Workers.Worker[i].Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        if (Workers.Worker[i].File[0]) unlink(Workers.Worker[i].File);
    }
    if (Signals.HavePartialFile) unlink(Signals.PartialFile);
    RestoreConsoleNow();
    _exit(SignalExitCode(number));
}

} // namespace

void InstallSignalHandlers() {
    if (Signals.Installed) return;
    Signals.Installed = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnEndingSignal;
    // While one ending signal is handled, the others wait (the process ends first).
    sigemptyset(&action.sa_mask);
    for (int number : EndingSignals)
        sigaddset(&action.sa_mask, number);
    for (int number : EndingSignals)
        sigaction(number, &action, nullptr);
}

void SetSignalPartialFile(const char* path) {
    Signals.HavePartialFile = 0;
    if (!path) return;
    std::snprintf(Signals.PartialFile, sizeof Signals.PartialFile, "%s", path);
    Signals.HavePartialFile = 1;
}
