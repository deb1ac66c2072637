// sharedshots.h - offline renders (--shots) made once and shared by every test that needs
// pictures of the same data, times and frame rate, across test processes and executables.
//
// A render lives in the build tree, in VANTOREL_BUILD_DIR/tests/shots/NAME/: shots/T.png,
// the run's exit code and standard error (result), and the key it was made for (key: the
// hashes of the vantorel executable and of the data folder, the times and the frame rate).
// The key is written last, so a folder with a matching key is a complete render of exactly
// this program and data; any other folder is rendered again. NAME.lock beside it serialises
// the processes: the first that finds the key stale renders under an exclusive lock, the
// others wait and then read; a reader holds a shared lock until it exits, so the render is
// not replaced under it. CTest runs each shared render as a fixture set-up test (see
// tests/CMakeLists.txt), so the tests that need it wait without taking a slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ShotData {
    Minimal,  // the minimal data folder of testsupport (music file of garbage bytes)
    Generated // the build's generated data folder, VANTOREL_BUILD_DIR/data
};

struct ShotRender {
    const char* Name; // folder name under the render root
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
// The minimal data at 50 frames per second (half the frames of the whole schedule), with a
// time no frame reaches. Exits with 1.
extern const ShotRender UnreachedShots;
// The minimal data at 50 frames per second, up to 19500. Exits with 0.
extern const ShotRender HalfRateShots;
// The generated data at the default frame rate: the golden frames and the moments the scene
// picture tests look at.
extern const ShotRender GeneratedShots;

// The render, made if the cached one is missing or stale. The result is kept for the rest of
// the process.
const RenderedShots& SharedShots(const ShotRender& render);

// The render is made, ends with exitCode, and holds the picture of every time in written:
// the check of a shared render's own fixture set-up test.
void ExpectRendered(const ShotRender& render, int exitCode,
                    const std::vector<const char*>& written);
