// statuslog.cpp - the start-up log's tags and the audio error line.
#include "shell/statuslog.h"

#include "platform/audio.h"
#include "platform/console.h"

// The tag "[ TEXT ]": "[ " in the current colour, TEXT in colour, " ]" in light grey, at
// column 71 of the line above the cursor; then the line ends.
static void StatusTag(const char* text, int colour) {
    ConsoleMoveToColumnOfLineAbove(StatusTagColumn);
    ConsoleWrite("[ ");
    ConsoleSetColour(colour);
    ConsoleWrite(text);
    ConsoleSetColour(ConsoleLightGrey);
    ConsoleWrite(" ]");
    ConsoleEndLine();
}

void StatusDone() {
    StatusTag("DONE", ConsoleGreen);
}
void StatusError() {
    StatusTag("ERROR", ConsoleRed);
}

void ReportBassErrorCode(int code) {
    ConsoleWrite("bass error: ");
    ConsoleWriteInteger(code);
    ConsoleEndLine();
}

void ReportBassError() {
    ReportBassErrorCode(AudioErrorGetCode());
}
