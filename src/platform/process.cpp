// process.cpp - fork and exec with a pipe to the child's standard input.
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/signals.h"

// Runs child programs in two ways: one external program fed through a pipe to its standard input,
// and a set of workers that run this same executable and send progress back. Process holds the
// single child from ProcessStart through ProcessWrite to ProcessFinish or ProcessKill; Pid 0 and
// Pipe -1 mean none is running. Workers holds the others, whose pipes WorkersPoll watches; a
// closed pipe tells it that a worker has ended. On both ways the parent closes its copies of the
// child's pipe ends, since end-of-file appears only when the last writer has closed.
ProcessRecord Process = {0, -1, false, {0}, {0}};

namespace {

// The child, between fork and exec: only async-signal-safe calls. It asks to be killed when
// we end, however we end; if we are already gone, it does not start at all. An exec
// failure reports its error number through the status pipe.
[[noreturn]] void RunChild(const char* const* argv, int input, int status, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Checked after prctl, not before: a parent that ended between fork and prctl sends no signal
    // any more, but the changed parent number shows it.
    if (getppid() != parent) _exit(127);
    // The duplicate does not inherit close-on-exec, so standard input survives the exec while the
    // original pipe descriptors close.
    if (dup2(input, STDIN_FILENO) < 0) {
        const int error = errno;
        (void)!write(status, &error, sizeof error);
        _exit(127);
    }
    signal(SIGPIPE, SIG_DFL); // ignored here, which a child would inherit
    execvp(argv[0], const_cast<char* const*>(argv));
    const int error = errno;
    (void)!write(status, &error, sizeof error);
    // _exit rather than exit, so the stdio buffers copied from the parent are not flushed a second
    // time.
    _exit(127);
}

} // namespace

bool ProcessStart(const char* const* argv, const char* partialFile) {
    Process.Missing = false;
    Process.Error[0] = '\0';
    // There is one record, so a running child must be ended by ProcessFinish or ProcessKill before
    // the next start.
    if (Process.Pid > 0) {
        std::snprintf(Process.Error, sizeof Process.Error, "a child program already runs");
        return false;
    }
    std::snprintf(Process.PartialFile, sizeof Process.PartialFile, "%s",
                  partialFile ? partialFile : "");
    int fds[2];
    // Without O_CLOEXEC the child would keep its own copy of the write end, and its standard input
    // would never reach the end.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::snprintf(Process.Error, sizeof Process.Error, "pipe: %s", std::strerror(errno));
        return false;
    }
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        std::snprintf(Process.Error, sizeof Process.Error, "pipe: %s", std::strerror(errno));
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    // A child that dies must not kill us with SIGPIPE: writes then fail with EPIPE.
    signal(SIGPIPE, SIG_IGN);
    InstallSignalHandlers();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) RunChild(argv, fds[0], status[1], parent);
    // Saved at once, because the close calls below may change errno.
    const int forkError = errno;
    close(fds[0]);
    close(status[1]);
    // The status pipe closes at the exec (no bytes) or carries the exec's error number.
    int error = 0;
    ssize_t got;
    // Blocks until the child has reached its exec: 0 bytes mean the program runs, a whole int is
    // the reason it does not.
    while ((got = read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(status[0]);
    if (pid < 0 || got == ssize_t(sizeof error)) {
        close(fds[1]);
        // A child whose exec failed has still been forked and must be waited for, or it would
        // remain as a zombie.
        if (pid > 0)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        const int reason = pid < 0 ? forkError : error;
        // Tells a program that was not found from other reasons, such as EACCES, which leave
        // Missing false.
        Process.Missing = reason == ENOENT;
        std::snprintf(Process.Error, sizeof Process.Error, "cannot start %s: %s", argv[0],
                      std::strerror(reason));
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
        // write may take fewer bytes than asked, for example when a signal interrupts it, so the
        // loop goes on with the remainder.
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

int ProcessFinish() {
    // Closed before the wait: a child that reads to the end of its input would otherwise never
    // finish, and waitpid would block for good.
    if (Process.Pipe >= 0) close(Process.Pipe);
    Process.Pipe = -1;
    if (Process.Pid <= 0) return -1;
    int status = 0;
    while (waitpid(Process.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    Process.Pid = 0;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell's convention: a child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void ProcessKill() {
    if (Process.Pid > 0) {
        kill(Process.Pid, SIGKILL);
        ProcessFinish();
    }
    // Removed only after the child has been reaped, so it can no longer write to the file or
    // create it again.
    if (Process.PartialFile[0]) unlink(Process.PartialFile);
    Process.PartialFile[0] = '\0';
}

WorkersRecord Workers;

bool WorkerStart(const char* const* argv, const char* file, bool quiet, char* error, int capacity) {
    if (Workers.Count >= MaxWorkers) {
        std::snprintf(error, capacity, "more than %d workers", MaxWorkers);
        return false;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        std::snprintf(error, capacity, "pipe: %s", std::strerror(errno));
        return false;
    }
    // The slot is filled in place but counted only at the end, so a failed start leaves it free
    // for the next one.
    WorkerRecord& worker = Workers.Worker[Workers.Count];
    worker = WorkerRecord{};
    worker.Report = -1;
    std::snprintf(worker.File, sizeof worker.File, "%s", file ? file : "");
    signal(SIGPIPE, SIG_IGN);
    InstallSignalHandlers();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Between fork and exec only async-signal-safe calls; the report pipe becomes
        // descriptor 3, kept open across the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        if (dup2(report[1], WorkerReportDescriptor) < 0) _exit(127);
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
        }
        signal(SIGPIPE, SIG_DFL);
        // Starts the running executable itself. If this fails, nothing is reported here: the
        // worker exits with 127, its pipe closes, and WorkersPoll finds it ended.
        execv("/proc/self/exe", const_cast<char* const*>(argv));
        _exit(127);
    }
    const int forkError = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        std::snprintf(error, capacity, "cannot start a worker: %s", std::strerror(forkError));
        return false;
    }
    worker.Pid = pid;
    worker.Report = report[0];
    worker.ExitCode = -1;
    ++Workers.Count;
    return true;
}

// May be called again for the same worker: Report -1 and Pid 0 mark what is already done, and the
// ExitCode from the first call stays.
static void WaitForWorker(WorkerRecord& worker) {
    if (worker.Report >= 0) close(worker.Report);
    worker.Report = -1;
    if (worker.Pid <= 0) return;
    int status = 0;
    while (waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.Pid = 0;
    worker.ExitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                      : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                            : -1;
}

int WorkersPoll(int milliseconds) {
    pollfd fds[MaxWorkers];
    int index[MaxWorkers];
    int n = 0;
    for (int i = 0; i < Workers.Count; ++i)
        if (Workers.Worker[i].Report >= 0) {
            fds[n] = {Workers.Worker[i].Report, POLLIN, 0};
            index[n++] = i;
        }
    // -1 covers a timeout, an interrupted poll and no open pipes alike, so it does not mean that
    // all workers have ended.
    if (n == 0 || poll(fds, static_cast<nfds_t>(n), milliseconds) <= 0) return -1;
    int ended = -1;
    for (int k = 0; k < n; ++k) {
        // Tests for any event, not just POLLIN, because a closed pipe can show as POLLHUP alone.
        if (fds[k].revents == 0) continue;
        WorkerRecord& worker = Workers.Worker[index[k]];
        std::int64_t report[64][2];
        // Takes up to 64 reports at once. If 48 bytes arrive, 48 / 16 - 1 = 2 picks the third
        // report, and the two older ones are skipped.
        const ssize_t got = read(worker.Report, report, sizeof report);
        if (got >= static_cast<ssize_t>(sizeof report[0])) {
            // Reports are 16 bytes, written whole (below PIPE_BUF): the last whole one counts.
            const ssize_t last = got / static_cast<ssize_t>(sizeof report[0]) - 1;
            worker.Done = report[last][0];
            worker.Expected = report[last][1];
        }
        // Zero bytes mean that no writer is left. An interrupted read is not an end; the worker is
        // looked at again at the next poll.
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            WaitForWorker(worker);
            ended = index[k];
        }
    }
    return ended;
}

void WorkersKill() {
    // All are signalled before the first wait, so they shut down side by side and not one after
    // the other.
    for (int i = 0; i < Workers.Count; ++i)
        if (Workers.Worker[i].Pid > 0) kill(Workers.Worker[i].Pid, SIGTERM);
    for (int i = 0; i < Workers.Count; ++i)
        WaitForWorker(Workers.Worker[i]);
}

void WorkerReportKeep() {
    // The descriptor came through the worker's own exec without close-on-exec. Setting it now
    // keeps programs the worker starts from holding the pipe open after the worker has ended.
    fcntl(WorkerReportDescriptor, F_SETFD, FD_CLOEXEC);
}

void WorkerReport(std::int64_t done, std::int64_t expected) {
    const std::int64_t report[2] = {done, expected};
    ssize_t n;
    while ((n = write(WorkerReportDescriptor, report, sizeof report)) < 0 && errno == EINTR) {
    }
}

bool StandardErrorIsTerminal() {
    return isatty(2) != 0;
}

int SilenceStandardError() {
    // Sends text written so far to the real standard error before the descriptor changes.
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
    // Flushed while the descriptor is still redirected, so text buffered during the silence does
    // not appear afterwards. saved is closed below and can be used only once.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}
