// console.h - the text console the demo logs to: standard output.
//
// On a terminal, colours and cursor moves are ANSI sequences and the title is the
// terminal's title sequence (restored at exit). When standard output is a file or a pipe no
// escape sequence is written and the log reads the same: the last ended line is held back
// until the next write, so that a tag placed "on the line above" lands in that line at its
// column, padded with spaces.
//
// The top-level windows that a console-window search enumerates are the windows this layer
// knows: the console itself, under the title last set. Tests may replace that list.
#pragma once

#include <cstdint>

constexpr int ConsoleTitleCapacity = 255; // characters, terminating zero included
constexpr int MaxListedWindows = 8;
constexpr int ConsoleLineCapacity = 1024; // longer lines are cut in file mode

// Colour numbers of the console attribute (foreground 0..15).
constexpr int ConsoleGreen = 2;
constexpr int ConsoleRed = 4;
constexpr int ConsoleLightGrey = 7;

struct ConsoleWindow {
    std::uintptr_t Handle; // never 0
    char Title[ConsoleTitleCapacity];
};

struct ConsoleRecord {
    bool Initialised;
    bool Restored;        // the exit procedure ran: colour and title are the terminal's
    bool IsTerminal;      // standard output is a terminal: ANSI sequences in use
    int Attribute;        // current text attribute: background bits 0x70, colour 0..15
    int InitialAttribute; // restored by the console's exit procedure
    char Title[ConsoleTitleCapacity];
    // File mode: the last ended line is held back (HeldLength -1: none) and the current
    // line is collected; EditingHeld while the cursor was moved up into the held line.
    char HeldLine[ConsoleLineCapacity];
    int HeldLength;
    char WrittenLine[ConsoleLineCapacity]; // the line above once written out (-1: none)
    int WrittenLength;
    char CurrentLine[ConsoleLineCapacity];
    int CurrentLength;
    bool EditingHeld;
    int EditColumn;       // 1-based column of the cursor in the held line
    bool OverrideWindows; // tests: use Windows below instead of the console itself
    ConsoleWindow Windows[MaxListedWindows];
    int WindowCount;
};
extern ConsoleRecord Console;

// Binds the console to standard output (detects a terminal; output unbuffered) and saves
// the terminal title; registers RestoreConsole with atexit() too, for libraries that end
// the process with exit() (Xlib, on a lost X connection). Idempotent; every writing call
// below starts the console itself when needed.
void InitConsole();
// Restores the text attribute and the terminal title saved by InitConsole and writes any
// held line: the exit procedure that the start order installs right after InitConsole
// (runtime.h). Runs once (later calls do nothing); every way out of the program runs it.
void RestoreConsole();

void ConsoleWrite(const char* text);
void ConsoleWriteInteger(long long value);
void ConsoleEndLine();
// Ends a line that is not a start-up step and never takes a tag: written out at once, also
// to a file or a pipe, and a later tag cannot land on it.
void ConsoleEndPlainLine();
// Moves the cursor to column (1-based) of the line above the cursor.
void ConsoleMoveToColumnOfLineAbove(int column);
// Keeps the background bits (0x70) and takes colour as the foreground; a number above 15
// becomes (colour and 15) or 0x80.
void ConsoleSetColour(int colour);
void ConsoleRestoreAttribute();
// Writes any held line and flushes standard output.
void ConsoleFlush();

// Title: up to ConsoleTitleCapacity - 1 characters, copied into out.
void ConsoleGetTitle(char* out, int capacity);
void ConsoleSetTitle(const char* title);

// Fills out with the known top-level windows; returns how many (at most capacity).
int ConsoleListWindows(ConsoleWindow* out, int capacity);
// Tests: replace the window list by count entries of windows (count 0: no window at all).
void ConsoleOverrideWindows(const ConsoleWindow* windows, int count);

// Sleeps for the given number of milliseconds (0 yields the rest of the time slice).
void SleepMilliseconds(int milliseconds);
// Seconds of the monotonic clock since an arbitrary origin, for measuring wall time.
double MonotonicSeconds();
