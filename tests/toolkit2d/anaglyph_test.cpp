// anaglyph_test.cpp - the composition steps of the stereo frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/processor.h"
#include "platform/runtime.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"

namespace {

using Step = std::function<void()>;

// A plain step at every level this build and processor run, scalar first: each call sets
// Processor.Level for the step, as the start-up choice and VANTOREL_SIMD would.
std::vector<Step> Versions(void (*step)()) {
    std::vector<Step> steps;
    for (int level = 0; level <= static_cast<int>(Processor.Available); ++level) {
        steps.push_back([step, level] {
            const SimdLevel kept = Processor.Level;
            Processor.Level = static_cast<SimdLevel>(level);
            step();
            Processor.Level = kept;
        });
    }
    return steps;
}

class Anaglyph : public ::testing::Test {
  protected:
    void SetUp() override {
        for (Pixel** b : {&Buffers.WorkBuffer, &Buffers.ScratchBuffer})
            if (!*b) *b = static_cast<Pixel*>(AllocateMemory(WorkPixels * sizeof(Pixel)));
        BuildSaturatingAddTable();
    }
    static Pixel& W(int p) { return Buffers.WorkBuffer[p]; }
    static Pixel& S(int p) { return Buffers.ScratchBuffer[p]; }
};

TEST_F(Anaglyph, ComposeRedIntoBlueAddsWithSaturation) {
    struct Case {
        Pixel PassB, PassA, Expected;
    };
    const Case cases[] = {
        {0x00C80000, 0x11223364, 0x112233FF}, // red 200 over blue 100: 255
        {0x00000000, 0x11223364, 0x11223364}, // red 0: unchanged
        {0xFF320000, 0x7F010203, 0x7F010235}, // 50 + 3
        {0x00FFFFFF, 0xFFFFFF00, 0xFFFFFFFF}, // 255 + 0
        {0x00FF0000, 0x000000FF, 0x000000FF}, // 255 + 255
    };
    for (Step compose : Versions(ComposeRedIntoBlue))
        for (const Case& c : cases) {
            FillBuffer(Buffers.WorkBuffer, c.PassA);
            FillBuffer(Buffers.ScratchBuffer, c.PassB);
            compose();
            EXPECT_EQ(W(0), c.Expected);
            EXPECT_EQ(W(WorkPixels - 1), c.Expected);
            EXPECT_EQ(S(0), BlackEmpty);
            EXPECT_EQ(S(WorkPixels - 1), BlackEmpty);
        }
}

TEST_F(Anaglyph, ComposeMaskedRedIntoBlueOnlyWherePassBDrew) {
    for (Step compose : Versions(ComposeMaskedRedIntoBlue)) {
        FillBuffer(Buffers.WorkBuffer, 0x40A0B0C0);
        FillBuffer(Buffers.ScratchBuffer, 0xFF7F0000); // not drawn: alpha 255
        S(5) = 0x10330000;                             // drawn, red 0x33
        S(6) = 0xFE7F0000;                             // drawn, farthest but one
        compose();
        EXPECT_EQ(W(0), 0x40A0B0C0u); // pass A's colours, green included
        EXPECT_EQ(W(5), 0x40A00033u); // blue := red of pass B, green := 0
        EXPECT_EQ(W(6), 0x40A0007Fu);
        EXPECT_EQ(S(5), BlackEmpty);
    }
}

// Each SSE2 and AVX2 composition step, and ResetDepth, against its scalar reference (their
// own results are checked above and below): random buffers (a quarter of pass B's pixels
// left undrawn, alpha 255), then every pair of the edge bytes 0, 1, 127, 128, 254, 255 as
// pass B's red and pass A's blue, with pass B's alpha 0, 254 or 255.
TEST_F(Anaglyph, VectorStepsEqualScalarBitForBit) {
    const std::vector<Step> steps[] = {
        Versions(ComposeRedIntoBlue), Versions(ComposeMaskedRedIntoBlue),
        Versions(ComposeRedAsBlue),   Versions(ComposeRedCyan),
        Versions(ResetDepth),
    };
    std::vector<Pixel> passA(WorkPixels), passB(WorkPixels);
    std::uint32_t seed = 12345;
    for (int p = 0; p < WorkPixels; ++p) {
        passA[p] = seed = seed * 1664525u + 1013904223u;
        passB[p] = seed = seed * 1664525u + 1013904223u;
        if ((seed >> 8) % 4 == 0) passB[p] |= 0xFF000000u;
    }
    const Pixel edges[] = {0, 1, 127, 128, 254, 255};
    const Pixel alphas[] = {0, 254, 255};
    int p = 0;
    for (Pixel red : edges)
        for (Pixel blue : edges)
            for (Pixel alpha : alphas) {
                passB[p] = (alpha << 24) | (red << 16) | 0x5A5A;
                passA[p] = 0x80C0E000u | blue;
                ++p;
            }
    const std::size_t bytes = WorkPixels * sizeof(Pixel);
    for (const std::vector<Step>& versions : steps) {
        std::vector<Pixel> frame, scratch;
        for (Step step : versions) {
            std::memcpy(Buffers.WorkBuffer, passA.data(), bytes);
            std::memcpy(Buffers.ScratchBuffer, passB.data(), bytes);
            step();
            if (frame.empty()) { // the scalar reference
                frame.assign(Buffers.WorkBuffer, Buffers.WorkBuffer + WorkPixels);
                scratch.assign(Buffers.ScratchBuffer, Buffers.ScratchBuffer + WorkPixels);
                continue;
            }
            for (int q = 0; q < WorkPixels; ++q) {
                ASSERT_EQ(W(q), frame[q]) << q;
                ASSERT_EQ(S(q), scratch[q]) << q;
            }
        }
    }
}

TEST_F(Anaglyph, ResetDepthSetsOnlyAlpha) {
    for (Step reset : Versions(ResetDepth)) {
        FillBuffer(Buffers.WorkBuffer, 0x00123456);
        W(7) = 0x80FFFFFF;
        reset();
        EXPECT_EQ(W(0), 0xFF123456u);
        EXPECT_EQ(W(7), 0xFFFFFFFFu);
        EXPECT_EQ(W(WorkPixels - 1), 0xFF123456u);
    }
}

} // namespace
