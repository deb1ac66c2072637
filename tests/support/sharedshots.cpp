// sharedshots.cpp - offline renders made once in the build tree (see sharedshots.h).
#include "sharedshots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "testsupport.h"

const ShotRender EdgeShots = {"edges", ShotData::Minimal,
                              "0,16000,16300,19477,19478,19500,26791,30000", 0};
const ShotRender UnreachedShots = {"unreached", ShotData::Minimal, "100,16000,19500,90000", 50};
const ShotRender HalfRateShots = {"halfrate", ShotData::Minimal, "16000,19477,19500", 50};
const ShotRender GeneratedShots = {
    "generated", ShotData::Generated,
    "1000,1500,2811,4600,4650,5000,7050,7100,7311,7450,8100,8800,9600,14700,14800,17000,"
    "21000,22500,24000,25560,26200",
    0};

namespace {

// The renders this process has read, by name; their lock files stay open (shared lock).
std::map<std::string, RenderedShots> Rendered;

std::string HexHash(std::uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string RenderKey(const ShotRender& render, const std::string& data) {
    const std::vector<std::uint8_t> program = ReadTestFileBytes(VANTOREL_EXECUTABLE);
    return "program " + HexHash(HashBytes(program.data(), program.size())) + "\ndata " +
           HexHash(HashFolder(data)) + "\nat " + render.Times + "\nfps " +
           std::to_string(render.Fps) + "\n";
}

// result: the exit code on the first line, then standard error.
bool ReadResult(const std::string& folder, RenderedShots& shots) {
    const std::string result = ReadTestFile(folder + "/result");
    const std::size_t end = result.find('\n');
    if (end == std::string::npos) return false;
    shots.ExitCode = std::atoi(result.substr(0, end).c_str());
    shots.Errors = result.substr(end + 1);
    shots.Folder = folder + "/shots";
    shots.Made = true;
    return true;
}

bool CurrentRender(const std::string& folder, const std::string& key, RenderedShots& shots) {
    return ReadTestFile(folder + "/key") == key && ReadResult(folder, shots);
}

} // namespace

const RenderedShots& SharedShots(const ShotRender& render) {
    const auto known = Rendered.find(render.Name);
    if (known != Rendered.end()) return known->second;
    RenderedShots& shots = Rendered[render.Name];
    shots = RenderedShots{false, -1, std::string(), std::string()};

    const std::string root = std::string(VANTOREL_BUILD_DIR) + "/tests/shots";
    const std::string folder = root + "/" + render.Name;
    std::error_code error;
    std::filesystem::create_directories(root, error);
    const int lock = open((folder + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) {
        shots.Errors = "cannot open the lock file " + folder + ".lock";
        return shots;
    }

    // The minimal data is written afresh for its hash; the generated data is the build's.
    std::string data = std::string(VANTOREL_BUILD_DIR) + "/data";
    if (render.Data == ShotData::Minimal) {
        data = MakeTemporaryFolder("shots-data");
        if (!WriteMinimalDataFolder(data)) {
            shots.Errors = "cannot write the minimal data into " + data;
            close(lock);
            return shots;
        }
    }
    const std::string key = RenderKey(render, data);

    flock(lock, LOCK_SH);
    if (!CurrentRender(folder, key, shots)) {
        flock(lock, LOCK_UN);
        flock(lock, LOCK_EX);
        if (!CurrentRender(folder, key, shots)) {
            std::filesystem::remove_all(folder, error);
            std::filesystem::create_directories(folder + "/shots", error);
            std::vector<std::string> arguments = {"--data",          data,   "--shots",
                                                  folder + "/shots", "--at", render.Times};
            if (render.Fps > 0) {
                arguments.push_back("--fps");
                arguments.push_back(std::to_string(render.Fps));
            }
            const ProgramResult run = RunVantorel(arguments, {}, 600);
            if (run.TimedOut) {
                shots.Errors = "the render timed out\n" + run.Errors;
            } else if (WriteTestFile(folder + "/result",
                                     std::to_string(run.ExitCode) + "\n" + run.Errors) &&
                       WriteTestFile(folder + "/key", key)) {
                ReadResult(folder, shots);
            } else {
                shots.Errors = "cannot write into " + folder;
            }
        }
        flock(lock, LOCK_SH); // not atomic, but the key is checked again by every reader
        if (shots.Made && !CurrentRender(folder, key, shots))
            shots = RenderedShots{false, -1, "the render was replaced", std::string()};
    }
    if (render.Data == ShotData::Minimal) RemoveFolder(data);
    return shots;
}

void ExpectRendered(const ShotRender& render, int exitCode,
                    const std::vector<const char*>& written) {
    const RenderedShots& shots = SharedShots(render);
    ASSERT_TRUE(shots.Made) << render.Name << ": " << shots.Errors;
    EXPECT_EQ(shots.ExitCode, exitCode) << render.Name << ": " << shots.Errors;
    for (const char* t : written)
        EXPECT_TRUE(std::filesystem::is_regular_file(shots.Folder + "/" + t + ".png"))
            << render.Name << " " << t;
}
