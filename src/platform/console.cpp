// console.cpp - the log console on standard output: ANSI on a terminal, plain text with
// held lines on a file or a pipe.
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

ConsoleRecord Console;

// ANSI foreground colour for each console colour number 0..15 (the console numbers its
// colours blue = 1, green = 2, red = 4; ANSI numbers red = 1, green = 2, blue = 4).
static const int AnsiColour[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// A log nobody reads any more (a closed pipe, a full disk) loses its lines quietly: the
// run goes on and its exit code says how the run went, not how the log did.
static void Emit(const char* text, std::size_t length) {
    (void)std::fwrite(text, 1, length, stdout);
}
static void Emit(const char* text) {
    Emit(text, std::strlen(text));
}

// A held line is final once it is written out: flushed at once, so that a log read from a
// file or a pipe while the demo runs shows every finished line.
static void WriteHeldLine() {
    if (Console.HeldLength < 0) return;
    Emit(Console.HeldLine, std::size_t(Console.HeldLength));
    Emit("\n", 1);
    std::memcpy(Console.WrittenLine, Console.HeldLine, std::size_t(Console.HeldLength));
    Console.WrittenLength = Console.HeldLength;
    Console.HeldLength = -1;
    std::fflush(stdout);
}

// File mode: writes text into the held line at the edit column, padding with spaces and
// overwriting what stood there.
static void WriteIntoHeldLine(const char* text) {
    for (const char* c = text; *c; ++c) {
        const int index = Console.EditColumn - 1;
        if (index >= ConsoleLineCapacity) break;
        while (Console.HeldLength < index)
            Console.HeldLine[Console.HeldLength++] = ' ';
        Console.HeldLine[index] = *c;
        if (Console.HeldLength <= index) Console.HeldLength = index + 1;
        ++Console.EditColumn;
    }
}

static void AppendToCurrentLine(const char* text) {
    for (const char* c = text; *c && Console.CurrentLength < ConsoleLineCapacity; ++c)
        Console.CurrentLine[Console.CurrentLength++] = *c;
}

void RestoreConsole() {
    if (!Console.Initialised || Console.Restored) return;
    Console.Restored = true;
    ConsoleRestoreAttribute();
    if (Console.IsTerminal) Emit("\x1b[23;0t"); // pop the title saved at start
    ConsoleFlush();
}

void InitConsole() {
    if (Console.Initialised) return;
    Console.Initialised = true;
    Console.IsTerminal = isatty(STDOUT_FILENO) == 1;
    // A closed pipe on standard output (`vantorel ... | head`) fails the writes with EPIPE
    // instead of ending the program with SIGPIPE (the ffmpeg child gets the default back).
    signal(SIGPIPE, SIG_IGN);
    Console.Attribute = ConsoleLightGrey;
    Console.InitialAttribute = ConsoleLightGrey;
    Console.HeldLength = -1;
    // Unbuffered: what was written is out, so that an end by a signal (which cannot flush
    // safely) loses nothing but the record's own held and current lines, which it writes.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Console.WrittenLength = -1;
    if (Console.IsTerminal) Emit("\x1b[22;0t"); // push the terminal's title, to be restored at exit
    static bool atExit = false;
    if (!atExit) std::atexit(RestoreConsole);
    atExit = true;
}

void ConsoleWrite(const char* text) {
    if (!Console.Initialised) InitConsole();
    if (Console.IsTerminal) {
        Emit(text);
    } else if (Console.EditingHeld) {
        WriteIntoHeldLine(text);
    } else {
        WriteHeldLine();
        AppendToCurrentLine(text);
    }
}

void ConsoleWriteInteger(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    ConsoleWrite(text);
}

void ConsoleEndLine() {
    if (!Console.Initialised) InitConsole();
    if (Console.IsTerminal) {
        Emit("\n", 1);
    } else if (Console.EditingHeld) {
        // Back below the held line: its tag is written, so the line is finished.
        Console.EditingHeld = false;
        WriteHeldLine();
    } else {
        WriteHeldLine();
        Console.WrittenLength = -1; // the line above is now the one held
        std::memcpy(Console.HeldLine, Console.CurrentLine, std::size_t(Console.CurrentLength));
        Console.HeldLength = Console.CurrentLength;
        Console.CurrentLength = 0;
    }
}

void ConsoleEndPlainLine() {
    if (!Console.Initialised) InitConsole();
    if (Console.IsTerminal) {
        Emit("\n", 1);
        return;
    }
    if (Console.EditingHeld) ConsoleEndLine(); // the tag's line is finished first
    WriteHeldLine();
    Emit(Console.CurrentLine, std::size_t(Console.CurrentLength));
    Emit("\n", 1);
    std::fflush(stdout);
    Console.CurrentLength = 0;
    Console.WrittenLength = -1; // nothing above takes a tag
}

void ConsoleMoveToColumnOfLineAbove(int column) {
    if (!Console.Initialised) InitConsole();
    if (Console.IsTerminal) {
        char sequence[32];
        std::snprintf(sequence, sizeof sequence, "\x1b[1A\x1b[%dG", column);
        Emit(sequence);
        return;
    }
    if (Console.HeldLength < 0) {
        // The line above was already written out (it had its tag): a copy of it takes the
        // new tag on a line of its own, as the console shows it overwritten. Nothing above:
        // an empty line.
        Console.HeldLength = Console.WrittenLength > 0 ? Console.WrittenLength : 0;
        std::memcpy(Console.HeldLine, Console.WrittenLine, std::size_t(Console.HeldLength));
    }
    Console.EditingHeld = true;
    Console.EditColumn = column;
}

void ConsoleSetColour(int colour) {
    if (!Console.Initialised) InitConsole();
    const int foreground = colour > 15 ? ((colour & 15) | 0x80) : colour;
    Console.Attribute = (Console.Attribute & 0x70) | foreground;
    if (Console.IsTerminal) {
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "\x1b[%dm", AnsiColour[foreground & 15]);
        Emit(sequence);
    }
}

void ConsoleRestoreAttribute() {
    Console.Attribute = Console.InitialAttribute;
    if (Console.IsTerminal) Emit("\x1b[0m");
}

void ConsoleFlush() {
    if (!Console.IsTerminal) {
        WriteHeldLine();
        Emit(Console.CurrentLine, std::size_t(Console.CurrentLength));
        Console.CurrentLength = 0;
        Console.EditingHeld = false;
    }
    std::fflush(stdout);
}

void ConsoleGetTitle(char* out, int capacity) {
    std::snprintf(out, std::size_t(capacity), "%s", Console.Title);
}

void ConsoleSetTitle(const char* title) {
    if (!Console.Initialised) InitConsole();
    std::snprintf(Console.Title, sizeof Console.Title, "%s", title);
    if (Console.IsTerminal) {
        if (Console.Title[0] == 0)
            Emit("\x1b[23;0t\x1b[22;0t"); // no title of ours: the terminal's own, saved again
        else {
            Emit("\x1b]0;");
            Emit(Console.Title);
            Emit("\x07");
        }
        std::fflush(stdout);
    }
}

int ConsoleListWindows(ConsoleWindow* out, int capacity) {
    if (Console.OverrideWindows) {
        const int n = Console.WindowCount < capacity ? Console.WindowCount : capacity;
        std::memcpy(out, Console.Windows, sizeof(ConsoleWindow) * std::size_t(n));
        return n;
    }
    if (capacity < 1) return 0;
    out[0].Handle = 1; // the console itself
    std::snprintf(out[0].Title, sizeof out[0].Title, "%s", Console.Title);
    return 1;
}

void ConsoleOverrideWindows(const ConsoleWindow* windows, int count) {
    Console.OverrideWindows = true;
    Console.WindowCount = count < 0 ? 0 : count < MaxListedWindows ? count : MaxListedWindows;
    if (Console.WindowCount > 0) // no window: windows may be nullptr
        std::memcpy(Console.Windows, windows,
                    sizeof(ConsoleWindow) * std::size_t(Console.WindowCount));
}

void SleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec delay{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0) {
    }
}

double MonotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
