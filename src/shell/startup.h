// startup.h - the program's frame: start order, start-up log, start-up loader, shut-down.
//
// Start order: console, memory (ScreenBuffer), engine (banner, saturating-add table),
// rasterizer, then the Timeline; exit code 0 at the end. The log's tags are statuslog.h.
// Every start-up and shut-down step ends a line of its own and its tag lands on that line;
// the lines that are not steps (a saved picture, "error") never take one.
#pragma once

// The start-up failures that end the program before the demo plays, each after its log line
// (README, --help, man page): no display ("error"), no console window found ("[ ERROR ]" on
// "Finding Console Window Handle").
constexpr int NoDisplayExitCode = 5;
constexpr int NoConsoleWindowExitCode = 6;

// Start order up to the Timeline: console (its restore installed as an exit procedure),
// memory module, engine start-up (banner and saturating-add table), rasterizer start-up.
void StartModules();

// Reads the first data files, finds the console window, opens the music, allocates the
// 320x200 buffers, points the rasterizer at the work buffer, creates the clock.
void StartupLoad();

// Releases the two PPM textures, stops the music (the step "Stopping Music"), ends the program with
// exit code 0, or 128 + the signal's number when Ctrl-C or SIGTERM ended the frame loop
// (interrupts.h).
[[noreturn]] void ShutDown();
