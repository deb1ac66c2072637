// spans_test.cpp - every SSE2 span against its scalar reference, bit for bit.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/rasterizer.h"
#include "engine3d/spans.h"
#include "enginetest.h"

#if defined(VANTOREL_HAVE_SSE2_SPANS)

namespace {

struct SpanPair {
    const char* Name;
    SpanFunction Scalar;
    SpanFunction Sse2;
};

const SpanPair Pairs[] = {
    {"Texture", SpanTextureScalar, SpanTextureSse2},
    {"TextureShade", SpanTextureShadeScalar, SpanTextureShadeSse2},
    {"TextureShadeDepth", SpanTextureShadeDepthScalar, SpanTextureShadeDepthSse2},
    {"Additive", SpanAdditiveScalar, SpanAdditiveSse2},
};

std::uint32_t Bits(std::mt19937& random) {
    return static_cast<std::uint32_t>(random());
}

} // namespace

TEST(Spans, Sse2EqualsScalarOnRandomRows) {
    StartEngineForTests();
    std::mt19937 random(2024);
    std::vector<Pixel> texture(TexturePixels);
    for (Pixel& p : texture) {
        p = Bits(random);
    }
    Rasterizer.CurrentTexture = texture.data();
    std::vector<Pixel> start(WorkPixels);
    for (Pixel& p : start) {
        p = Bits(random);
    }
    std::uniform_int_distribution<int> column(-400, 720);
    std::uniform_int_distribution<int> row(-2, WorkHeight + 1);
    for (const SpanPair& pair : Pairs) {
        std::vector<Pixel> scalar = start, sse2 = start;
        for (int trial = 0; trial < 4000; ++trial) {
            const std::int32_t edgeS =
                column(random) * 65536 + static_cast<int>(Bits(random) & 0xFFFF);
            const std::int32_t edgeL =
                column(random) * 65536 + static_cast<int>(Bits(random) & 0xFFFF);
            AttributeLanes s, l, g;
            for (int k = 0; k < LaneCount; ++k) {
                s.Lane[k] = static_cast<std::uint16_t>(Bits(random));
                l.Lane[k] = static_cast<std::uint16_t>(Bits(random));
                // Small gradients mostly, any 16-bit value sometimes.
                g.Lane[k] = static_cast<std::uint16_t>(
                    trial % 4 ? static_cast<int>(Bits(random) % 1024) - 512
                              : static_cast<int>(Bits(random)));
            }
            const std::int32_t y = row(random);
            SetRasterTarget(WorkWidth, WorkHeight, 32, scalar.data());
            RasterTarget.CurrentRow = y;
            pair.Scalar(edgeS, edgeL, s, l, g);
            EXPECT_EQ(RasterTarget.CurrentRow, y + 1);
            SetRasterTarget(WorkWidth, WorkHeight, 32, sse2.data());
            RasterTarget.CurrentRow = y;
            pair.Sse2(edgeS, edgeL, s, l, g);
            EXPECT_EQ(RasterTarget.CurrentRow, y + 1);
        }
        EXPECT_NE(scalar, start) << pair.Name; // the trials did draw
        ASSERT_EQ(scalar, sse2) << pair.Name;
    }
}

TEST(Spans, Sse2ModulationEqualsTheTableForEveryPair) {
    StartEngineForTests();
    // Texel (u, 0) has u in all three colour bytes; a row of 256 pixels steps u by one.
    std::vector<Pixel> texture(TexturePixels);
    for (int u = 0; u < 256; ++u) {
        texture[u] = 0x01010101u * static_cast<Pixel>(u);
    }
    Rasterizer.CurrentTexture = texture.data();
    std::vector<Pixel> scalar(256 * 256, BlackEmpty), sse2(256 * 256, BlackEmpty);
    const AttributeLanes gradient = {{256, 0, 0, 0, 0, 0, 0, 0}};
    for (int c = 0; c < 256; ++c) {
        const std::uint16_t lane = static_cast<std::uint16_t>(c * 256);
        const AttributeLanes lanes = {{0, 0, 0, 0, lane, lane, lane, 0}};
        SetRasterTarget(256, 256, 32, scalar.data());
        RasterTarget.CurrentRow = c;
        SpanTextureShadeDepthScalar(0, 256 * 65536, lanes, lanes, gradient);
        SetRasterTarget(256, 256, 32, sse2.data());
        RasterTarget.CurrentRow = c;
        SpanTextureShadeDepthSse2(0, 256 * 65536, lanes, lanes, gradient);
    }
    ASSERT_EQ(scalar, sse2);
    for (int c = 0; c < 256; ++c) {
        for (int t = 0; t < 256; ++t) {
            ASSERT_EQ(sse2[c * 256 + t] & 0xFF, static_cast<Pixel>(c * t / 255)) << c << " " << t;
        }
    }
}

#endif

TEST(Spans, ChooseSpanSetPrefersSse2) {
#if defined(VANTOREL_HAVE_SSE2_SPANS)
    EXPECT_EQ(ChooseSpanSet().Additive, Sse2Spans.Additive);
#else
    EXPECT_EQ(ChooseSpanSet().Additive, ScalarSpans.Additive);
#endif
}
