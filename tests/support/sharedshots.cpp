// sharedshots.cpp - offline renders made once in the build tree (see sharedshots.h).
#include "sharedshots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "testsupport.h"

// Makes costly test folders, mainly offline renders, once and shares them between test processes
// through a key file and an advisory lock. SharedShots builds the key from the program, its data
// and its options, then has SharedFolder reuse the folder with that key or run the program to fill
// a new one. The outcome, success or failure, is remembered for the process, and ExpectRendered
// checks it. The lock on a folder in use is held until the process exits, so its files can be read
// at any time after the call.
const ShotRender EdgeShots = {"edges", ShotData::Minimal,
                              "0,16000,16300,19477,19478,19500,26791,27250", 0};
const ShotRender SecondRunShots = {"second", ShotData::Minimal, "100,16000,19500", 50};
const ShotRender HalfRateShots = {"halfrate", ShotData::Minimal, "16000,19477,19500", 50};
const ShotRender GeneratedShots = {
    "generated", ShotData::Generated,
    "0,1000,1500,2700,2811,3300,4500,4501,4600,4650,4700,4701,5000,5500,5501,5800,6500,"
    "7000,7001,7050,7100,7311,7450,7500,7928,7929,8100,8800,9150,9600,10000,11450,13000,"
    "14550,14700,14800,15550,17000,19150,21000,22500,23150,24000,25550,25560,26100,26200,"
    "26791",
    0};

namespace {

// What this process has read, by name: the renders, and the shared folders (whose lock
// files it keeps open, under a shared lock, until it exits).
struct SharedShotsRecord {
    // Map nodes do not move, so the references SharedShots returns stay valid while other renders
    // are added.
    std::map<std::string, RenderedShots> Rendered;
    // Holds successes only; a name missing here goes through the locking again.
    std::map<std::string, std::string> Taken;
};
SharedShotsRecord SharedShotsState;

// Sixteen digits with leading zeros, so that hashes have equal length in the key text.
std::string HexHash(std::uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A missing key file reads as empty text, so an absent or unfinished folder does not match a
// non-empty key.
bool CurrentFolder(const std::string& folder, const std::string& key) {
    return ReadTestFile(folder + "/key") == key;
}

} // namespace

// A file that cannot be read hashes like an empty one, since the reader returns no bytes for it.
std::string FileHash(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadTestFileBytes(path);
    return HexHash(HashBytes(bytes.data(), bytes.size()));
}

std::string SharedFolder(const std::string& name, const std::string& key,
                         const std::function<bool(const std::string&, std::string&)>& make,
                         std::string& error) {
    std::map<std::string, std::string>& taken = SharedShotsState.Taken;
    const auto known = taken.find(name);
    // The lookup goes by name alone and does not compare the key, so within one process a name
    // must stand for one key.
    if (known != taken.end()) return known->second;
    const std::string root = std::string(VANTOREL_BUILD_DIR) + "/tests/shared";
    const std::string folder = root + "/" + name;
    std::error_code fault;
    std::filesystem::create_directories(root, fault);
    // The lock file lies beside the folder because remaking the folder deletes everything inside
    // it. O_CLOEXEC keeps the descriptor out of the programs started here, which would otherwise
    // share the lock and could hold it after this process ends.
    const int lock = open((folder + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) {
        error = "cannot open the lock file " + folder + ".lock";
        return std::string();
    }
    // A shared lock is enough when the folder is current, so many readers can pass at once.
    flock(lock, LOCK_SH);
    if (!CurrentFolder(folder, key)) {
        flock(lock, LOCK_UN);
        flock(lock, LOCK_EX);
        // Another process may have made the folder while this one held no lock, so the key is
        // checked again before anything is deleted.
        if (!CurrentFolder(folder, key)) {
            std::filesystem::remove_all(folder, fault);
            std::filesystem::create_directories(folder, fault);
            // The key goes in only after make succeeds, so a failed or interrupted attempt leaves
            // no matching key and a later process starts again.
            if (!make(folder, error) || !WriteTestFile(folder + "/key", key)) {
                if (error.empty()) error = "cannot write into " + folder;
                close(lock);
                return std::string();
            }
        }
        flock(lock, LOCK_SH); // not atomic: the key is read again below
        // In the gap between the two locks a process with a different key, for instance from a
        // rebuilt program, could have replaced the folder.
        if (!CurrentFolder(folder, key)) {
            error = folder + " was replaced by another process";
            close(lock);
            return std::string();
        }
    }
    taken[name] = folder; // the lock stays held until the process exits
    return folder;
}

const RenderedShots& SharedShots(const ShotRender& render) {
    std::map<std::string, RenderedShots>& rendered = SharedShotsState.Rendered;
    const auto known = rendered.find(render.Name);
    if (known != rendered.end()) return known->second;
    RenderedShots& shots = rendered[render.Name];
    // The failure record is stored first, so each early return below leaves it in the map with its
    // error text, and the render is not tried again in this process.
    shots = RenderedShots{false, -1, std::string(), std::string()};

    // The minimal data is written afresh for its hash; the generated data is the build's.
    std::string data = std::string(VANTOREL_BUILD_DIR) + "/data";
    if (render.Data == ShotData::Minimal) {
        data = MakeTemporaryFolder("shots-data");
        if (!WriteMinimalDataFolder(data)) {
            shots.Errors = "cannot write the minimal data into " + data;
            return shots;
        }
    }
    // A change in any of these parts makes the cached render stale. The data hash uses relative
    // paths, so the random name of a temporary folder does not matter.
    const std::string key = "program " + FileHash(VANTOREL_EXECUTABLE) + "\ndata " +
                            HexHash(HashFolder(data)) + "\nat " + render.Times + "\nfps " +
                            std::to_string(render.Fps) + "\n";
    const std::string folder = SharedFolder(
        std::string("shots-") + render.Name, key,
        [&](const std::string& into, std::string& error) {
            std::vector<std::string> arguments = {"--data",        data,   "--shots",
                                                  into + "/shots", "--at", render.Times};
            // At 0 the option is left out and the program picks its own rate.
            if (render.Fps > 0) {
                arguments.push_back("--fps");
                arguments.push_back(std::to_string(render.Fps));
            }
            std::error_code fault;
            std::filesystem::create_directories(into + "/shots", fault);
            const ProgramResult run = RunVantorel(arguments, {}, 600);
            if (run.TimedOut) error = "the render timed out\n" + run.Errors;
            // A run that ends with a non-zero code still counts as made: the code is stored for
            // ExpectRendered to judge. Only a timeout or a failed write rejects the folder.
            return !run.TimedOut && WriteTestFile(into + "/result",
                                                  std::to_string(run.ExitCode) + "\n" + run.Errors);
        },
        shots.Errors);
    // Removed only after SharedFolder returns, because the render reads this data through the
    // captured path.
    if (render.Data == ShotData::Minimal) RemoveFolder(data);
    if (folder.empty()) return shots;
    // result: the exit code on the first line, then standard error.
    const std::string result = ReadTestFile(folder + "/result");
    const std::size_t end = result.find('\n');
    if (end == std::string::npos) {
        shots.Errors = "no result in " + folder;
        return shots;
    }
    shots = RenderedShots{true, std::atoi(result.substr(0, end).c_str()), result.substr(end + 1),
                          folder + "/shots"};
    return shots;
}

void ExpectRendered(const ShotRender& render, int exitCode,
                    const std::vector<std::string>& written) {
    const RenderedShots& shots = SharedShots(render);
    ASSERT_TRUE(shots.Made) << render.Name << ": " << shots.Errors;
    EXPECT_EQ(shots.ExitCode, exitCode) << render.Name << ": " << shots.Errors;
    std::vector<std::string> times = written;
    // No times given means all of the render's own. "16000,19477,19500" is cut at commas 5 and 11,
    // then the last piece runs to the end and sets the position to npos, which stops the loop.
    if (times.empty()) {
        std::string list = render.Times;
        for (std::size_t at = 0; at != std::string::npos;) {
            const std::size_t comma = list.find(',', at);
            times.push_back(list.substr(at, comma == std::string::npos ? comma : comma - at));
            at = comma == std::string::npos ? comma : comma + 1;
        }
    }
    for (const std::string& t : times)
        EXPECT_TRUE(std::filesystem::is_regular_file(shots.Folder + "/" + t + ".png"))
            << render.Name << " " << t;
}
