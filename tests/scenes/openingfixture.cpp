// openingfixture.cpp - helpers of the opening-scene tests (see openingfixture.h).
#include "openingfixture.h"

#include "engine3d/rasterizer.h"
#include "images/textures.h"
#include "platform/runtime.h"
#include "shell/music.h"

// Starts the engine once for the opening-scene tests and keeps one set of buffers for the whole
// run; each later start only points the shared globals back at them. Pixels are blackened at
// allocation only, so drawing left by one test is still there for the next.
static Pixel* AllocateFilled(int pixels) {
    Pixel* p = static_cast<Pixel*>(AllocateMemory(std::size_t(pixels) * sizeof(Pixel)));
    for (int i = 0; i < pixels; ++i)
        p[i] = BlackEmpty;
    return p;
}

// Other tests point the shared buffers at storage of their own, so every start points them
// back at this fixture's.
void StartOpeningScenes() {
    static Pixel* buffers[4];
    static Pixel* textureScratch;
    static Pixel* slots[3];
    constexpr int SlotNumbers[3] = {6, 8, 9};
    // Null only before the first call, so this pointer doubles as the flag for the one-time work.
    if (!textureScratch) {
        BuildSaturatingAddTable();
        RenderTarget = {WorkWidth, WorkHeight};
        StartRasterizer();
        for (Pixel*& buffer : buffers)
            buffer = AllocateFilled(WorkPixels);
        textureScratch = AllocateFilled(TexturePixels);
        for (Pixel*& slot : slots)
            slot = AllocateFilled(TexturePixels);
    }
    Buffers.WorkBuffer = buffers[0];
    Buffers.ScratchBuffer = buffers[1];
    Buffers.HoldBuffer = buffers[2];
    Buffers.TitleBackdrop = buffers[3];
    Buffers.TextureScratch = textureScratch;
    // Slots 6, 8 and 9 alone are replaced; the others keep their pointers.
    for (int k = 0; k < 3; ++k)
        Textures.TextureSlots[SlotNumbers[k]] = slots[k];
    RenderTarget = {WorkWidth, WorkHeight};
    // Must follow the WorkBuffer assignment, whose new pointer it passes on.
    SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
}

void SetOpeningTime(std::int32_t t) {
    DemoClock.DemoTime = t;
}

void FillPatternTexture(Pixel* texture) {
    // Red wraps at 256: x = 30, y = 5 gives 275, stored as 19.
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x)
            texture[y * TextureSize + x] =
                0xFF000000u | (static_cast<Pixel>((x * 7 + y * 13) & 0xFF) << 16);
}
