// main.cpp - the demo program: command line, then the start order and the timeline.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "shell/offline.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/timeline.h"

// The data folder when --data is not given: "data" beside the executable (the build tree),
// else the installed "../share/vantorel" beside it, else "./data" (SetDataFolder's own
// choice between the first and the last).
static const char* DefaultDataFolder(std::string& storage) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return nullptr;
    const std::filesystem::path folder = executable.parent_path();
    if (std::filesystem::is_directory(folder / "data", error)) return nullptr;
    const std::filesystem::path installed = folder / ".." / "share" / "vantorel";
    if (!std::filesystem::is_directory(installed, error)) return nullptr;
    storage = installed.lexically_normal().string();
    return storage.c_str();
}

int main(int argc, char** argv) {
    if (!ParseOptions(argc, argv)) return 2;
    if (Options.Mode == RunMode::Help) {
        PrintUsage();
        return 0;
    }
    if (Options.Mode == RunMode::Version) {
        std::printf("vantorel %s\n", VANTOREL_VERSION);
        return 0;
    }
    InstallSignalHandlers(); // before SDL starts, which then keeps them
    std::string installedData;
    SetDataFolder(Options.DataFolder ? Options.DataFolder : DefaultDataFolder(installedData));
    if (Options.Mode == RunMode::Shots || Options.Mode == RunMode::Record)
        StartOffline();
    else if (Options.Mute)
        AudioSelectMode(AudioMode::Silent);
    StartModules();
    Timeline();
}
