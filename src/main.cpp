// main.cpp - the demo program: command line, then the start order and the timeline.
#include <cstdio>
#include <cstdlib>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/signals.h"
#include "shell/music.h"
#include "shell/offline.h"
#include "shell/offlinejobs.h"
#include "shell/options.h"
#include "shell/player.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/timeline.h"

#include "commit.h" // VANTOREL_COMMIT, written by the build

int main(int argc, char** argv) {
    if (!ParseOptions(argc, argv,
                      SettingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))))
        return 2;
    Music.Volume = Options.Volume;
    if (Options.Mode == RunMode::Help) {
        PrintUsage();
        return 0;
    }
    if (Options.Mode == RunMode::Version) {
        if (VANTOREL_COMMIT[0] != '\0')
            std::printf("vantorel %s (commit %s)\n", VANTOREL_VERSION, VANTOREL_COMMIT);
        else
            std::printf("vantorel %s\n", VANTOREL_VERSION);
        return 0;
    }
    if (Options.Start && !ParseStartTime(Options.Start, Player.SeekTarget)) return 2;
    if (Options.Start && Options.Mode == RunMode::Shots && !ShotsFollowStart(Player.SeekTarget))
        return 2;
    if (Options.Mode == RunMode::Record &&
        !RecordEndFollowsStart(Options.Start ? Player.SeekTarget : 0))
        return 2;
    if (!JobsFitTheRun()) return 2;
    // Before SDL starts, which then keeps them: every ending signal ends at once (128 + n,
    // terminal restored, partial files removed); while playing, SIGINT and SIGTERM instead
    // end the demo as Escape does (interrupts.h).
    InstallSignalHandlers();
    SetDataFolder(Options.DataFolder); // nullptr: the default search of files.h
    if (Options.Jobs > 1 && !Options.Worker) RunOfflineJobs(argc, argv);
    if (Options.Mode == RunMode::Shots || Options.Mode == RunMode::Record)
        StartOffline();
    else
        InstallPlayInterrupts();
    if (Options.Mode == RunMode::Play && Options.Mute) AudioSelectMode(AudioMode::Silent);
    StartModules();
    Timeline();
}
