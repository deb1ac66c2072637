// settings.cpp - reading the settings file (see settings.h).
#include "shell/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/options.h"

// Turns the text of a settings file into changes to Options. The whole file is read into one
// static buffer and cut in place into lines, names and values, so nothing is allocated and the
// handlers receive pointers into that buffer. Each line is matched against a table that either
// sets a switch directly or hands the value to the command-line option's handler. A line that
// fails is reported and counted, and reading goes on with the next.
SettingsRecord Settings;

// Only builds the path, without looking whether the file exists. The result points to
// Settings.Path, so the next call overwrites it.
const char* SettingsFilePath(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome && *xdgConfigHome)
        std::snprintf(Settings.Path, sizeof Settings.Path, "%s/vantorel/vantorel.conf",
                      xdgConfigHome);
    else if (home && *home)
        std::snprintf(Settings.Path, sizeof Settings.Path, "%s/.config/vantorel/vantorel.conf",
                      home);
    else
        return nullptr;
    return Settings.Path;
}

// A setting: a switch sets its field of Options (Inverted: off sets it), any other passes its
// value to the option's handler, as the command line would.
struct SettingRow {
    const char* Name;
    // Must be a name FindOptionRow knows, since ApplyLine uses the row it returns without a null
    // test.
    const char* Option;         // the option whose handler takes the value; nullptr: a switch
    bool OptionsRecord::*Field; // a switch's field
    bool Inverted;
};

constexpr SettingRow SettingRows[] = {
    {"stereo", "--stereo", nullptr, false},
    {"comfort", nullptr, &OptionsRecord::Comfort, false},
    {"fit", "--fit", nullptr, false},
    {"window", nullptr, &OptionsRecord::Window, false},
    {"size", "--size", nullptr, false},
    {"mute", nullptr, &OptionsRecord::Mute, false},
    {"volume", "--volume", nullptr, false},
    {"osd", nullptr, &OptionsRecord::NoOsd, true},
    {"screenshot-dir", "--screenshot-dir", nullptr, false},
    {"pause-on-focus-loss", nullptr, &OptionsRecord::PauseOnFocusLoss, false},
};

// on|yes|true|1 and off|no|false|0.
static bool ParseSwitch(const char* value, bool& on) {
    // The order matters: the first four words mean on, the rest off. Case counts, so "On" is
    // refused.
    static const char* const words[] = {"on", "yes", "true", "1", "off", "no", "false", "0"};
    for (int i = 0; i < 8; ++i)
        if (std::strcmp(value, words[i]) == 0) {
            on = i < 4;
            return true;
        }
    return false;
}

static void Warn(int line, const char* what, const char* text) {
    std::fprintf(stderr, "vantorel: %s:%d: %s '%s'; the line is ignored\n", Settings.Path, line,
                 what, text);
    ++Settings.Warnings;
}

// Cuts the spaces and tabs around text in place.
static char* Trim(char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    char* end = text + std::strlen(text);
    // The '\r' goes too, so files with CRLF line ends read the same.
    while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
        *--end = '\0';
    return text;
}

static void ApplyLine(char* line, int number) {
    if (char* comment = std::strchr(line, '#')) *comment = '\0';
    char* text = Trim(line);
    if (*text == '\0') return;
    // The first '=' splits the line, so a value may itself contain '='.
    char* equals = std::strchr(text, '=');
    if (!equals) return Warn(number, "not a line of name = value:", text);
    *equals = '\0';
    const char* name = Trim(text);
    const char* value = Trim(equals + 1);
    const SettingRow* row = nullptr;
    for (const SettingRow& r : SettingRows)
        if (std::strcmp(name, r.Name) == 0) row = &r;
    if (!row) return Warn(number, "no setting is named", name);
    if (*value == '\0') return Warn(number, "no value for", name);
    if (!row->Option) {
        bool on = false;
        if (!ParseSwitch(value, on)) return Warn(number, "not on or off:", value);
        // With Inverted, "osd = off" gives false != true, which sets NoOsd.
        Options.*(row->Field) = on != row->Inverted;
        return;
    }
    const char* home = std::getenv("HOME");
    if (std::strcmp(row->Name, "screenshot-dir") == 0 && std::strncmp(value, "~/", 2) == 0 &&
        home && *home) {
        // value + 1 skips only the '~': "~/shots" with HOME "/home/u" becomes "/home/u/shots".
        std::snprintf(Settings.Folder, sizeof Settings.Folder, "%s%s", home, value + 1);
        value = Settings.Folder;
    }
    // The handler's own message tells what is wrong with the value.
    if (!FindOptionRow(row->Option)->Handle(value)) Warn(number, "a wrong value of", name);
}

bool ApplySettingsFile(const char* path) {
    // The path may be Settings.Path itself, as SettingsFilePath returns it; snprintf must not copy
    // a buffer onto itself.
    if (path != Settings.Path) std::snprintf(Settings.Path, sizeof Settings.Path, "%s", path);
    Settings.Warnings = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    // One byte is kept back for the closing zero that the string searches rely on.
    const std::size_t size = std::fread(Settings.Text, 1, sizeof Settings.Text - 1, file);
    std::fclose(file);
    Settings.Text[size] = '\0';
    char* line = Settings.Text;
    for (int number = 1; line; ++number) {
        char* end = std::strchr(line, '\n');
        if (end) *end = '\0';
        ApplyLine(line, number);
        // A last line without a newline is still applied.
        line = end ? end + 1 : nullptr;
    }
    return true;
}
