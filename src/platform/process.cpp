// process.cpp - posix_spawnp with a pipe to the child's standard input.
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

ProcessRecord Process = {0, -1, false, {0}, {0}, {}};

namespace {

const int HandledSignals[HandledSignalCount] = {SIGINT, SIGTERM, SIGHUP};
static_assert(sizeof(struct sigaction) <= SavedSignalActionBytes &&
              alignof(struct sigaction) <= 16);

struct sigaction* SavedAction(int i) {
    return reinterpret_cast<struct sigaction*>(Process.SavedActions[i]);
}

// Async-signal-safe: only kill, waitpid, unlink and _exit.
void OnInterrupt(int signal) {
    if (Process.Pid > 0) {
        kill(Process.Pid, SIGKILL);
        waitpid(Process.Pid, nullptr, 0);
    }
    if (Process.PartialFile[0]) unlink(Process.PartialFile);
    _exit(128 + signal);
}

void InstallInterruptHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < HandledSignalCount; ++i)
        sigaction(HandledSignals[i], &action, SavedAction(i));
}

void RestoreInterruptHandlers() {
    for (int i = 0; i < HandledSignalCount; ++i)
        sigaction(HandledSignals[i], SavedAction(i), nullptr);
}

} // namespace

bool ProcessStart(const char* const* argv, const char* partialFile) {
    Process.Missing = false;
    Process.Error[0] = '\0';
    if (Process.Pid > 0) {
        std::snprintf(Process.Error, sizeof Process.Error, "a child program already runs");
        return false;
    }
    std::snprintf(Process.PartialFile, sizeof Process.PartialFile, "%s",
                  partialFile ? partialFile : "");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::snprintf(Process.Error, sizeof Process.Error, "pipe: %s", std::strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // A child that dies must not kill us with SIGPIPE: writes then fail with EPIPE.
    signal(SIGPIPE, SIG_IGN);
    InstallInterruptHandlers();
    pid_t pid = 0;
    const int result =
        posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (result != 0) {
        close(fds[1]);
        RestoreInterruptHandlers();
        Process.Missing = result == ENOENT;
        std::snprintf(Process.Error, sizeof Process.Error, "cannot start %s: %s", argv[0],
                      std::strerror(result));
        return false;
    }
    Process.Pid = pid;
    Process.Pipe = fds[1];
    return true;
}

bool ProcessWrite(const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        if (Process.Pipe < 0) return false;
        const ssize_t n = write(Process.Pipe, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::snprintf(Process.Error, sizeof Process.Error, "write to the child: %s",
                          std::strerror(errno));
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

int ProcessFinish() {
    if (Process.Pipe >= 0) close(Process.Pipe);
    Process.Pipe = -1;
    if (Process.Pid <= 0) return -1;
    int status = 0;
    while (waitpid(Process.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    Process.Pid = 0;
    RestoreInterruptHandlers();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void ProcessKill() {
    if (Process.Pid > 0) {
        kill(Process.Pid, SIGKILL);
        ProcessFinish();
    }
    if (Process.PartialFile[0]) unlink(Process.PartialFile);
    Process.PartialFile[0] = '\0';
}

bool StandardErrorIsTerminal() {
    return isatty(2) != 0;
}

int SilenceStandardError() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
    return saved;
}

void RestoreStandardError(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}
