// objectfixture.cpp - helpers of the object-scene tests (see objectfixture.h).
#include "objectfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine3d/rasterizer.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "scenes/checkercube.h"
#include "scenes/cubefield.h"
#include "scenes/globemesh.h"
#include "scenes/roomorbit.h"
#include "scenes/stars.h"
#include "scenes/starstreaks.h"
#include "shell/music.h"
#include "shell/startup.h"
#include "testsupport.h"
#include "toolkit2d/text.h"

namespace {
// Gives the object-scene tests one expensive set-up and a cheap reset before each test. The first
// call builds a data folder, loads everything and records the buffer and texture slot pointers;
// every successful call then puts those pointers back and empties the drawing buffers.
std::string folder;
SharedBuffersRecord started;
Pixel* startedSlots[TextureSlotCount];
} // namespace

void StartObjectScenes() {
    // The folder name doubles as the mark that loading has been done.
    if (folder.empty()) {
        folder = MakeTemporaryFolder("objectscenes");
        ASSERT_TRUE(WriteMinimalDataFolder(folder));
        SetDataFolder(folder.c_str());
        AudioSelectMode(AudioMode::Silent);
        StartModules();
        StartupLoad();
        RenderTarget = {WorkWidth, WorkHeight};
        SetUpFont();
        SetUpImages();
        SetUpGlobe();
        SetUpStarSpheres();
        SetUpStarStreaks();
        SetUpStarObject();
        SetUpCheckerCube();
        SetUpCubeField(CubeFieldMesh, "data\\3d\\kocak.ase");
        SetUpRoomOrbit();
        started = Buffers;
        std::copy(Textures.TextureSlots, Textures.TextureSlots + TextureSlotCount, startedSlots);
    }
    // The pointers come back first, because the raster target and the fills below use them.
    Buffers = started;
    std::copy(startedSlots, startedSlots + TextureSlotCount, Textures.TextureSlots);
    RenderTarget = {WorkWidth, WorkHeight};
    SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    FillBuffer(Buffers.ScratchBuffer, BlackEmpty);
}

void SetObjectTime(std::int32_t t) {
    DemoClock.DemoTime = t;
}

const std::string& ObjectDataFolder() {
    return folder;
}

// Steps the generator's recurrence, modulo 2^32, until it meets the target: from 0 to 1 is one
// draw, equal seeds give 0, and -1 means not reached within the limit.
int DrawsBetween(std::uint32_t from, std::uint32_t to, int limit) {
    std::uint32_t seed = from;
    for (int n = 0; n <= limit; ++n) {
        if (seed == to) return n;
        seed = seed * 134775813u + 1u;
    }
    return -1;
}
