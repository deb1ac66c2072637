// startup.h - the program's frame: start order, start-up log, start-up loader, shut-down.
//
// Start order: console, memory (ScreenBuffer), engine (banner, saturating-add table),
// rasterizer, then the Timeline; exit code 0 at the end. The log tags "[ DONE ]" and
// "[ ERROR ]" land at column 71 of the line of the step they report.
#pragma once

constexpr int StatusTagColumn = 71;

// Start order up to the Timeline: console, memory module, engine start-up (banner and
// saturating-add table), rasterizer start-up.
void StartModules();

// Writes "[ DONE ]" / "[ ERROR ]" at column 71 of the line above the cursor, ends the line.
void StatusDone();
void StatusError();
// "bass error: " and the audio layer's last error number, on a line of its own.
void ReportBassError();

// Reads the first data files, finds the console window, opens the music, allocates the
// 320x200 buffers, points the rasterizer at the work buffer, creates the clock.
void StartupLoad();

// Releases the two PPM textures, stops the music, ends the program with exit code 0.
[[noreturn]] void ShutDown();
