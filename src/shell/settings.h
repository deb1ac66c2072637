// settings.h - the settings file: defaults of the player's options that stay from run to run,
// which the command line overrides.
//
// The file is $XDG_CONFIG_HOME/vantorel/vantorel.conf, or ~/.config/vantorel/vantorel.conf
// when XDG_CONFIG_HOME is unset or empty ($HOME; no file when neither is set). A missing file
// is no fault. Each line is one "name = value" (spaces around either are ignored), a comment
// from '#' to the line's end, or blank. The names and their values:
//   stereo          a mode of --stereo             comfort   on|off  (--comfort)
//   fit             integer|aspect (--fit)         window    on|off  (--window)
//   size            WxH (--size)                   mute      on|off  (--mute)
//   volume          0..100, percent (--volume)     osd       on|off  (off: --no-osd)
//   screenshot-dir  a folder (--screenshot-dir)    pause-on-focus-loss  on|off
//                                                  (--pause-on-focus-loss)
// on|off also take yes|no, true|false and 1|0. A screenshot-dir beginning with "~/" is taken
// from $HOME, as a shell would on the command line. An unknown name, a line without '=' or a
// value the option refuses is a warning on standard error that names the file and the line
// ("vantorel: FILE:LINE: ..."); that line is ignored and the rest still applies.
#pragma once

constexpr int MaxSettingsBytes = 65536; // a longer file is read up to here
constexpr int MaxSettingsPath = 4096;

struct SettingsRecord {
    char Path[MaxSettingsPath];   // the file read last ("" none)
    char Text[MaxSettingsBytes];  // its lines, cut at their ends: the values Options point to
    char Folder[MaxSettingsPath]; // screenshot-dir with "~/" taken from $HOME
    int Warnings;                 // lines ignored
};
extern SettingsRecord Settings;

// The settings file's path from XDG_CONFIG_HOME and HOME as above (nullptr: neither set).
const char* SettingsFilePath(const char* xdgConfigHome, const char* home);
// Applies the file's settings to Options (after ParseOptions's defaults, before the command
// line); false when it could not be opened (missing: no fault, nothing applied).
bool ApplySettingsFile(const char* path);
