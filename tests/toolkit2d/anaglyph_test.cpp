// anaglyph_test.cpp - the composition steps of the stereo frame.
#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"

namespace {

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
        Pixel Work, Scratch, Expected;
    };
    const Case cases[] = {
        {0x00C80000, 0x11223364, 0x112233FF}, // red 200 over blue 100: 255
        {0x00000000, 0x11223364, 0x11223364}, // red 0: unchanged
        {0xFF320000, 0x7F010203, 0x7F010235}, // 50 + 3
    };
    for (const Case& c : cases) {
        FillBuffer(Buffers.WorkBuffer, c.Work);
        FillBuffer(Buffers.ScratchBuffer, c.Scratch);
        ComposeRedIntoBlue();
        EXPECT_EQ(S(0), c.Expected);
        EXPECT_EQ(S(WorkPixels - 1), c.Expected);
        EXPECT_EQ(W(0), c.Work);
    }
}

TEST_F(Anaglyph, ComposeMaskedRedIntoBlueOnlyWherePassBDrew) {
    FillBuffer(Buffers.ScratchBuffer, 0x40A0B0C0);
    FillBuffer(Buffers.WorkBuffer, 0xFF7F0000); // not drawn: alpha 255
    W(5) = 0x10330000;                          // drawn, red 0x33
    ComposeMaskedRedIntoBlue();
    EXPECT_EQ(S(0), 0x40A0B0C0u); // pass A's colours, green included
    EXPECT_EQ(S(5), 0x40A00033u); // blue := red of pass B, green := 0
}

TEST_F(Anaglyph, FinishMovesScratchIntoWorkAndEmptiesScratch) {
    FillBuffer(Buffers.ScratchBuffer, 0x12345678);
    FillBuffer(Buffers.WorkBuffer, 0);
    FinishAnaglyphFrame();
    for (int p = 0; p < WorkPixels; ++p) {
        ASSERT_EQ(W(p), 0x12345678u);
        ASSERT_EQ(S(p), BlackEmpty);
    }
}

TEST_F(Anaglyph, ResetDepthSetsOnlyAlpha) {
    FillBuffer(Buffers.WorkBuffer, 0x00123456);
    W(7) = 0x80FFFFFF;
    ResetDepth();
    EXPECT_EQ(W(0), 0xFF123456u);
    EXPECT_EQ(W(7), 0xFFFFFFFFu);
}

} // namespace
