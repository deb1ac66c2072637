// parseoptions.h - runs the command-line parser on a list of arguments, as main does.
#pragma once

#include <string>
#include <vector>

#include "shell/options.h"

// Options keeps pointers into the arguments, so they live until the next parse.
// settingsFile: the settings file read before them (none when nullptr).
inline bool Parse(std::vector<std::string> args, const char* settingsFile = nullptr) {
    static std::vector<std::string> keep;
    keep = std::move(args);
    keep.insert(keep.begin(), "vantorel");
    std::vector<char*> argv;
    for (std::string& a : keep)
        argv.push_back(a.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), settingsFile);
}
