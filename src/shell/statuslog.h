// statuslog.h - the tags of the start-up log: "[ DONE ]" and "[ ERROR ]" at column 71 of the
// line of the step they report, and the audio layer's error line.
#pragma once

constexpr int StatusTagColumn = 71;

// Writes "[ DONE ]" / "[ ERROR ]" at column 71 of the line above the cursor, ends the line.
// "[ " stays in the current colour, the word is green or red, " ]" light grey.
void StatusDone();
void StatusError();
// "bass error: " and the audio layer's last error number, on a line of its own.
void ReportBassError();
// The same line for an error number kept from an earlier call.
void ReportBassErrorCode(int code);
