// stereo_test.cpp - the two-pass red/blue frame: where each pass draws and what is left.
#include <gtest/gtest.h>

#include <vector>

#include "engine3d/rasterizer.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"

namespace {

class StereoFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        kept = Buffers;
        keptTarget = RasterTarget;
        work.assign(WorkPixels, 0x00000044);
        scratch.assign(WorkPixels, BlackEmpty);
        Buffers.WorkBuffer = work.data();
        Buffers.ScratchBuffer = scratch.data();
        BuildSaturatingAddTable();
    }
    void TearDown() override {
        Buffers = kept;
        RasterTarget = keptTarget;
    }
    static Pixel& W(int p) { return Buffers.WorkBuffer[p]; }
    std::vector<Pixel> work, scratch;
    SharedBuffersRecord kept;
    RasterTargetRecord keptTarget;
};

// Pass A sees the picture at entry, pass B an empty canvas; the frame is pass A with pass B
// composed in by the step passed, in the work buffer the frame began with, and the canvas is
// empty again. The raster target follows the work buffer through pass B and comes back.
TEST_F(StereoFrame, PassBDrawsOnAnEmptyCanvasAndTheFrameLandsInWorkBuffer) {
    struct Case {
        void (*Compose)();
        Pixel Drawn;     // pass A 0x11220033 over entry 0x00000044, pass B 0x7F405500
        Pixel Untouched; // neither pass drew: entry 0x00000044 in A, empty in B
    };
    const Case cases[] = {
        {ComposeRedIntoBlue, 0x11220073, 0x00000044},       // blue 0x33 + red 0x40
        {ComposeRedAsBlue, 0x11220040, 0x00000000},         // blue := red of B
        {ComposeMaskedRedIntoBlue, 0x11220040, 0x00000044}, // only where B drew
        {ComposeRedCyan, 0x11225540, 0x00000000},           // green and blue from B
    };
    for (const Case& c : cases) {
        FillBuffer(Buffers.WorkBuffer, 0x00000044);
        SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
        std::vector<Pixel> seen;
        std::vector<Pixel*> targets;
        DrawAnaglyphFrame(
            [&](AnaglyphPass pass) {
                seen.push_back(W(WorkPixels / 2));
                targets.push_back(RasterTarget.Pixels);
                EXPECT_EQ(RasterTarget.Pixels, Buffers.WorkBuffer);
                W(WorkPixels / 2) = pass == AnaglyphPassA ? 0x11220033u : 0x7F405500u;
            },
            c.Compose);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], 0x00000044u) << "pass A draws over the picture at entry";
        EXPECT_EQ(seen[1], BlackEmpty) << "pass B draws on an empty canvas";
        EXPECT_NE(targets[0], targets[1]);
        ASSERT_EQ(Buffers.WorkBuffer, work.data());
        ASSERT_EQ(Buffers.ScratchBuffer, scratch.data());
        EXPECT_EQ(RasterTarget.Pixels, work.data());
        EXPECT_EQ(work[WorkPixels / 2], c.Drawn);
        EXPECT_EQ(work[0], c.Untouched);
        for (int p = 0; p < WorkPixels; ++p)
            ASSERT_EQ(scratch[p], BlackEmpty) << p;
    }
}

// A raster target that is not the work buffer (a benchmark's, say) stays where it is.
TEST_F(StereoFrame, AnotherRasterTargetStaysPut) {
    std::vector<Pixel> other(WorkPixels, BlackEmpty);
    SetRasterTarget(WorkWidth, WorkHeight, 32, other.data());
    DrawAnaglyphFrame([&](AnaglyphPass) { EXPECT_EQ(RasterTarget.Pixels, other.data()); });
    EXPECT_EQ(RasterTarget.Pixels, other.data());
}

} // namespace
