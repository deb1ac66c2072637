// sharedshots.h - folders made once in the build tree and shared by every test that needs
// them, across test processes and executables: above all the offline renders (--shots) of
// the same data, times and frame rate.
//
// A shared folder is VANTOREL_BUILD_DIR/tests/shared/NAME, made for a key (a text naming
// everything its content depends on: for a render, the hashes of the vantorel executable
// and of the data folder, the times and the frame rate). Its file "key" is written last, so
// a folder with a matching key is complete and current; any other is made again. NAME.lock
// beside it serialises the processes: the first that finds the key stale makes the folder
// under an exclusive lock, the others wait and then read; a reader holds a shared lock
// until it exits, so that the folder is not replaced under it.
//
// A render holds shots/T.png and result (the run's exit code, then its standard error).
// CTest runs each render as a fixture set-up test (see tests/CMakeLists.txt), so the tests
// that read it wait for it without taking a slot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class ShotData {
    Minimal,  // the minimal data folder of testsupport (music file of garbage bytes)
    Generated // the build's generated data folder, VANTOREL_BUILD_DIR/data
};

struct ShotRender {
    const char* Name; // its shared folder is shots-NAME
    ShotData Data;
    const char* Times; // the --at list
    int Fps;           // the --fps value; 0: the program's default
};

struct RenderedShots {
    bool Made;          // false when the render could not be made or read (Errors says why)
    int ExitCode;       // the program's exit code
    std::string Errors; // its standard error
    std::string Folder; // the folder of the pictures: Folder + "/T.png"
};

// The minimal data at the default frame rate (100): the subtitle edges, the end of the
// schedule and the closing picture after it. Exits with 0.
extern const ShotRender EdgeShots;
// The minimal data at 50 frames per second, up to 19500, with another list of times than
// HalfRateShots (a second run of the same frames). Exits with 0.
extern const ShotRender SecondRunShots;
// The minimal data at 50 frames per second, up to 19500. Exits with 0.
extern const ShotRender HalfRateShots;
// The generated data at the default frame rate: the golden frames, the moments the scene
// picture tests look at and the times the seek test lands on.
extern const ShotRender GeneratedShots;

// The folder NAME for key: the one made before, or a new one that make(folder, error) fills
// (it starts empty). Empty, with error set, when it cannot be made.
std::string SharedFolder(const std::string& name, const std::string& key,
                         const std::function<bool(const std::string&, std::string&)>& make,
                         std::string& error);

// FNV-1a 64 of a file's bytes, as 16 hexadecimal digits.
std::string FileHash(const std::string& path);

// The render, made if the cached one is missing or stale. The result is kept for the rest of
// the process.
const RenderedShots& SharedShots(const ShotRender& render);

// The render is made, ends with exitCode, and holds the picture of every time in written
// (empty: every time of the render): the check of a shared render's fixture set-up test.
void ExpectRendered(const ShotRender& render, int exitCode,
                    const std::vector<std::string>& written = {});
