// scenefixture.cpp - the start-ups of the scene and timeline tests (see scenefixture.h).
#include "scenefixture.h"

#include <algorithm>

#include "engine3d/rasterizer.h"
#include "images/imagesetup.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "scenes/checkercube.h"
#include "scenes/cubefield.h"
#include "scenes/globemesh.h"
#include "scenes/roomorbit.h"
#include "scenes/stars.h"
#include "scenes/starstreaks.h"
#include "shell/mastersetup.h"
#include "shell/startup.h"
#include "testsupport.h"
#include "toolkit2d/democlock.h"
#include "toolkit2d/text.h"

namespace {

// What the start-ups made, kept for the whole process.
struct SceneFixtureRecord {
    // In the order StartOpeningScenes hands them out: work, scratch, hold and title backdrop.
    Pixel* OpeningBuffers[4];
    // Allocated once the four buffers exist; being non-null is also the mark that the opening
    // start-up has run.
    Pixel* OpeningTextureScratch;
    Pixel* OpeningSlots[3];
    std::string DataFolder; // the minimal data of StartOnMinimalData
    bool ObjectScenesStarted;
    bool TimelineStarted;
    // A copy of the shared pointers as the object set-ups left them. Putting it back restores
    // which storage they name, not the pixels in it.
    SharedBuffersRecord ObjectBuffers;
    Pixel* ObjectSlots[TextureSlotCount];
};
// Static storage starts zeroed, so the null pointers and false flags tested below mean "not
// started yet".
SceneFixtureRecord SceneFixture;

// OpeningSlots[k] goes into the slot numbered here, so k = 1 lands in slot 8.
constexpr int OpeningSlotNumbers[3] = {6, 8, 9};

Pixel* AllocateFilled(int pixels) {
    Pixel* p = static_cast<Pixel*>(AllocateMemory(std::size_t(pixels) * sizeof(Pixel)));
    for (int i = 0; i < pixels; ++i)
        p[i] = BlackEmpty;
    return p;
}

} // namespace

void StartOpeningScenes() {
    SceneFixtureRecord& f = SceneFixture;
    // Only the first call allocates. Later calls skip to the pointer assignments below and reuse
    // the same storage.
    if (!f.OpeningTextureScratch) {
        BuildSaturatingAddTable();
        RenderTarget = {WorkWidth, WorkHeight};
        StartRasterizer();
        for (Pixel*& buffer : f.OpeningBuffers)
            buffer = AllocateFilled(WorkPixels);
        f.OpeningTextureScratch = AllocateFilled(TexturePixels);
        for (Pixel*& slot : f.OpeningSlots)
            slot = AllocateFilled(TexturePixels);
    }
    // Only the pointers are put back. The pixels keep what was last drawn, because the BlackEmpty
    // fill belongs to the allocation.
    Buffers.WorkBuffer = f.OpeningBuffers[0];
    Buffers.ScratchBuffer = f.OpeningBuffers[1];
    Buffers.HoldBuffer = f.OpeningBuffers[2];
    Buffers.TitleBackdrop = f.OpeningBuffers[3];
    Buffers.TextureScratch = f.OpeningTextureScratch;
    for (int k = 0; k < 3; ++k)
        Textures.TextureSlots[OpeningSlotNumbers[k]] = f.OpeningSlots[k];
    RenderTarget = {WorkWidth, WorkHeight};
    SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
}

const std::string& StartOnMinimalData() {
    SceneFixtureRecord& f = SceneFixture;
    if (f.DataFolder.empty()) {
        f.DataFolder = MakeTemporaryFolder("scenes");
        // An ASSERT macro returns without a value, which does not compile in a function that
        // returns a reference, hence EXPECT.
        EXPECT_TRUE(WriteMinimalDataFolder(f.DataFolder));
        // The folder and the silent mode are chosen before the modules start and the load runs, so
        // that both already apply then.
        SetDataFolder(f.DataFolder.c_str());
        AudioSelectMode(AudioMode::Silent);
        StartModules();
        StartupLoad();
        RenderTarget = {WorkWidth, WorkHeight};
    }
    return f.DataFolder;
}

void StartObjectScenes() {
    SceneFixtureRecord& f = SceneFixture;
    if (!f.ObjectScenesStarted) {
        // Set before the work, so the set-ups run at most once per process.
        f.ObjectScenesStarted = true;
        StartOnMinimalData();
        SetUpFont();
        SetUpImages();
        SetUpGlobe();
        SetUpStarSpheres();
        SetUpStarStreaks();
        SetUpStarObject();
        SetUpCheckerCube();
        SetUpCubeField(CubeFieldMesh, "data\\3d\\kocak.ase");
        SetUpRoomOrbit();
        // Taken after the last set-up, so that the copy holds whatever buffers and slots the
        // set-ups put in place.
        f.ObjectBuffers = Buffers;
        std::copy(Textures.TextureSlots, Textures.TextureSlots + TextureSlotCount, f.ObjectSlots);
    }
    Buffers = f.ObjectBuffers;
    std::copy(f.ObjectSlots, f.ObjectSlots + TextureSlotCount, Textures.TextureSlots);
    RenderTarget = {WorkWidth, WorkHeight};
    SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
    // The pointers alone would leave the previous scene's pixels in both buffers.
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    FillBuffer(Buffers.ScratchBuffer, BlackEmpty);
}

void StartTimeline() {
    SceneFixtureRecord& f = SceneFixture;
    if (f.TimelineStarted) return;
    f.TimelineStarted = true;
    StartOnMinimalData();
    MasterSetup();
}

void SetSceneTime(std::int32_t t) {
    DemoClock.DemoTime = t;
}

// One step in x adds 7 and one in y adds 13, modulo 256, so neighbours differ even across a wrap:
// x = 37, y = 0 gives 259, stored as 3. The mask keeps the value inside the red byte.
void FillPatternTexture(Pixel* texture) {
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x)
            texture[y * TextureSize + x] =
                0xFF000000u | (static_cast<Pixel>((x * 7 + y * 13) & 0xFF) << 16);
}

// Replays the generator step in 32-bit unsigned arithmetic, which wraps. Equal seeds give 0, and
// from 0 the seeds run 0, 1, 134775814, so reaching 1 takes one draw. The limit itself still
// counts as found.
int DrawsBetween(std::uint32_t from, std::uint32_t to, int limit) {
    std::uint32_t seed = from;
    for (int n = 0; n <= limit; ++n) {
        if (seed == to) return n;
        seed = seed * 134775813u + 1u;
    }
    return -1;
}

void ObjectSceneTest::SetUp() {
    BuildSaturatingAddTable();
    // Both records are copied before anything below changes them, since TearDown puts these copies
    // back.
    savedTextures = Textures;
    savedFiles = Files;
    folder = MakeTemporaryFolder("objectscenes");
    // A fatal failure in SetUp skips the test body, but TearDown still runs and restores the
    // records.
    ASSERT_TRUE(WriteMinimalDataFolder(folder));
    SetDataFolder(folder.c_str());
    // Kept for the whole run: the meshes set up here keep pointing at them.
    static std::vector<std::vector<Pixel>> store(Slots, std::vector<Pixel>(TexturePixels, 0));
    // The store is static and zeroed only once, so a test can meet pixels an earlier test wrote
    // here.
    textures = store.data();
    Textures = TexturesRecord{};
    for (int k = 0; k < Slots; ++k)
        Textures.TextureSlots[k] = textures[k].data();
}

void ObjectSceneTest::TearDown() {
    Textures = savedTextures;
    Files = savedFiles;
    RemoveFolder(folder);
}

// The name is relative to the folder's 3d directory, and a minimal mesh of the same name is
// replaced. A failed write ends only this helper; the calling test goes on, marked as failed.
void ObjectSceneTest::WriteMesh(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteTestFile(folder + "/3d/" + name, text));
}
