// spans_test.cpp - every vector span (SSE2 always, AVX2 where the processor has it) and
// every half walker against the scalar reference, bit for bit.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/projection.h"
#include "engine3d/rasterizer.h"
#include "engine3d/renderer.h"
#include "engine3d/spans.h"
#include "enginetest.h"
#include "testmesh.h"

#if defined(VANTOREL_SSE2)

namespace {

// Ties a span set to the label that failure messages print, so a mismatch names the instruction
// level it came from.
struct NamedSet {
    const char* Name;
    SpanSet Spans;
};

// The vector sets this build and processor run: those of the levels above Scalar up to
// Processor.Available.
std::vector<NamedSet> VectorSets() {
    std::vector<NamedSet> sets;
    const char* names[] = {"scalar", "SSE2", "AVX2"};
    // The level's integer value indexes names, so the labels must stay in the order of SimdLevel,
    // and a new level needs a label of its own. Starting at 1 leaves out the scalar set, which
    // would only be compared with itself. When Available is Scalar the result is empty, and the
    // loops over it in the tests run no trial.
    for (int level = 1; level <= static_cast<int>(Processor.Available); ++level) {
        sets.push_back({names[level], SpanSetFor(static_cast<SimdLevel>(level))});
    }
    return sets;
}

// Two spans of the same kind that must give identical pixels when called with identical arguments.
struct SpanPair {
    const char* Name;
    SpanFunction Scalar;
    SpanFunction Vector;
};

// Lists the row spans only. The half walkers of a set have no entry here; they are reached through
// DrawTriangle in the triangle test.
std::vector<SpanPair> Pairs(const SpanSet& set) {
    return {{"Texture", SpanTextureScalar, set.Texture},
            {"TextureShade", SpanTextureShadeScalar, set.TextureShade},
            {"TextureShadeDepth", SpanTextureShadeDepthScalar, set.TextureShadeDepth},
            {"Additive", SpanAdditiveScalar, set.Additive}};
}

// Each call advances the caller's generator. The tests seed theirs with constants, so a failing
// trial comes back on the next run as long as the number and order of the draws stay the same.
std::uint32_t Bits(std::mt19937& random) {
    return static_cast<std::uint32_t>(random());
}

// count pixels that end where an inaccessible page begins: a span that reads or writes
// past the target's last pixel ends the test with a fault.
struct GuardedPixels {
    // Stays null when the mapping fails, which the caller has to check before it copies anything
    // in.
    Pixel* Pixels = nullptr;
    void* Mapping = MAP_FAILED;
    std::size_t MappingSize = 0;

    explicit GuardedPixels(std::size_t count) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Rounds the pixel bytes up to whole pages, because protection works by the page. With
        // four-byte pixels and 4096-byte pages, 240 pixels take 960 bytes, which round up to 4096;
        // the guard page then makes MappingSize 8192.
        const std::size_t bytes = (count * sizeof(Pixel) + page - 1) / page * page;
        MappingSize = bytes + page;
        Mapping =
            mmap(nullptr, MappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Mapping == MAP_FAILED) {
            return;
        }
        char* base = static_cast<char*>(Mapping);
        mprotect(base + bytes, page, PROT_NONE);
        // The pixels are pushed against the end of the accessible pages rather than put at their
        // start. In the 960-byte example they begin at offset 3136, so the byte after the last
        // pixel is the first byte of the guard page. The unused bytes in front of the first pixel
        // remain accessible, so only running off the end faults.
        Pixels = reinterpret_cast<Pixel*>(base + bytes) - count;
    }
    ~GuardedPixels() {
        // One call releases the data pages and the guard page together, since MappingSize counts
        // both.
        if (Mapping != MAP_FAILED) {
            munmap(Mapping, MappingSize);
        }
    }
    // The object owns its mapping; a copy would unmap the same pages a second time.
    GuardedPixels(const GuardedPixels&) = delete;
    GuardedPixels& operator=(const GuardedPixels&) = delete;
};

} // namespace

TEST(Spans, VectorSetsEqualScalarOnRandomRows) {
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
    // The two edges are drawn independently, so a row may begin left of column 0, may lie wholly
    // off the target, and may have edgeS to the right of edgeL.
    std::uniform_int_distribution<int> column(-400, 720);
    // Takes in two rows above the target and two below it, where a span has nothing to draw but
    // must still advance the row.
    std::uniform_int_distribution<int> row(-2, WorkHeight + 1);
    for (const NamedSet& set : VectorSets()) {
        for (const SpanPair& pair : Pairs(set.Spans)) {
            // Both pictures collect the results of all trials, so later rows are drawn over pixels
            // that earlier rows left, and the comparison is made once after the last trial.
            std::vector<Pixel> scalar = start, vector = start;
            for (int trial = 0; trial < 4000; ++trial) {
                // Edges are 16.16 fixed point: the column in the high half and a random fraction
                // in the low half. Column -400 with fraction 0x8000 stands for -399.5.
                const std::int32_t edgeS =
                    column(random) * 65536 + static_cast<int>(Bits(random) & 0xFFFF);
                const std::int32_t edgeL =
                    column(random) * 65536 + static_cast<int>(Bits(random) & 0xFFFF);
                AttributeLanes s, l, g;
                // Every fourth trial takes a gradient from the full 16-bit range, which makes
                // lanes wrap within a few pixels. The others stay in -512..511, stored modulo
                // 65536, so -512 becomes 0xFE00.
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
                // The span itself moves CurrentRow on by one, even for a row outside the target; a
                // caller that draws several rows relies on that.
                EXPECT_EQ(RasterTarget.CurrentRow, y + 1);
                SetRasterTarget(WorkWidth, WorkHeight, 32, vector.data());
                // The scalar call has already advanced the row, so it is set back; otherwise the
                // vector span would draw one row lower.
                RasterTarget.CurrentRow = y;
                pair.Vector(edgeS, edgeL, s, l, g);
                EXPECT_EQ(RasterTarget.CurrentRow, y + 1);
            }
            EXPECT_NE(scalar, start) << pair.Name; // the trials did draw
            ASSERT_EQ(scalar, vector) << set.Name << " " << pair.Name;
        }
    }
}

TEST(Spans, EveryLengthAndDepthPatternEqualsScalar) {
    // Rows of 0 to 70 pixels at every alignment of the last partial group, over pixels whose
    // depths make whole groups fail, whole groups pass and mixtures, in the middle of the
    // target and at its very end (the last row up to the last column, where a partial group
    // may not read or write whole). Every pixel off the row, and the guard pixels after the
    // target, must keep their values; at the end an inaccessible page follows the target.
    StartEngineForTests();
    std::mt19937 random(77);
    std::vector<Pixel> texture(TexturePixels);
    for (Pixel& p : texture) {
        p = Bits(random);
    }
    Rasterizer.CurrentTexture = texture.data();
    // The picture has 240 target pixels followed by 16 guard pixels, 256 in all.
    const int width = 80, height = 3, guard = 16, size = width * height + guard;
    for (const NamedSet& set : VectorSets()) {
        for (const SpanPair& pair : Pairs(set.Spans)) {
            for (int pattern = 0; pattern < 4; ++pattern) {
                for (int length = 0; length <= 70; ++length) {
                    for (const bool atEnd : {false, true}) {
                        std::vector<Pixel> start(size);
                        for (int i = 0; i < size; ++i) {
                            // The top byte of a pixel is its depth. Pattern 2 alternates by fours:
                            // pixels 0 to 3 hold 0x00 and 4 to 7 hold 0xFF, so a group of eight
                            // contains both kinds.
                            const Pixel depth = pattern == 0   ? 0x00u // every test fails
                                                : pattern == 1 ? 0xFFu // every test passes
                                                : pattern == 2 ? (i / 4 % 2 ? 0xFFu : 0x00u)
                                                               : Bits(random) >> 24;
                            start[i] = depth << 24 | (Bits(random) & 0xFFFFFF);
                        }
                        const AttributeLanes lanes = {
                            {0x1234, 0x4321, 0, 0, 0x8000, 0xFF00, 0x2000,
                             static_cast<std::uint16_t>(0x4000 + length)}};
                        // Steps are 16-bit two's complement: 0xFF10 is -240 and 0xFFC0 is -64, so
                        // some lanes fall along the row while others rise.
                        const AttributeLanes gradient = {
                            {0x0123, 0xFF10, 7, 9, 0x0040, 0xFFC0, 0x0100, 0x0200}};
                        const std::int32_t row = atEnd ? height - 1 : 1;
                        // At the end the row always stops at column 80: length 70 starts at column
                        // 10. In the middle the start runs through columns 3 to 7, and the
                        // farthest stop is column 76 (length 69 from column 7), so the row stays
                        // inside the target.
                        const std::int32_t left = atEnd ? width - length : 3 + length % 5;
                        std::vector<Pixel> scalar = start, vector = start;
                        // Both spans start from equal copies of the same pixels and get the same
                        // edges, lanes and gradient. In the middle of the target the right edge
                        // has an extra half pixel, which must not add a pixel to the row.
                        for (std::vector<Pixel>* picture : {&scalar, &vector}) {
                            // At the end, the target is the guarded copy (its last pixel
                            // before an inaccessible page).
                            GuardedPixels guarded(width * height);
                            ASSERT_NE(guarded.Pixels, nullptr);
                            std::copy(picture->begin(), picture->begin() + width * height,
                                      guarded.Pixels);
                            SetRasterTarget(width, height, 32,
                                            atEnd ? guarded.Pixels : picture->data());
                            RasterTarget.CurrentRow = row;
                            (picture == &scalar ? pair.Scalar : pair.Vector)(
                                left * 65536, (left + length) * 65536 + (atEnd ? 0 : 0x8000), lanes,
                                lanes, gradient);
                            if (atEnd) {
                                // Brings the result back before guarded goes out of scope and
                                // unmaps its pages; the comparisons below read only the vectors.
                                std::copy(guarded.Pixels, guarded.Pixels + width * height,
                                          picture->begin());
                            }
                        }
                        ASSERT_EQ(scalar, vector)
                            << set.Name << " " << pair.Name << " pattern " << pattern << " length "
                            << length << (atEnd ? " at the end" : "");
                        // Index of the row's first pixel. Only the vector picture needs checking
                        // against start, as it has just been found equal to the scalar one. With
                        // length 0 the condition below holds for every index, so the whole picture
                        // must be unchanged.
                        const int first = row * width + left;
                        for (int i = 0; i < size; ++i) {
                            if (i < first || i >= first + length) {
                                ASSERT_EQ(vector[i], start[i]) << pair.Name << " outside " << i;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(Spans, HalfWalkersDrawWhatTheScalarSpansDrawRowByRow) {
    // Random triangles, also far outside the target (clipped rows and columns), with every
    // span: DrawTriangle with a vector set (its half walkers) against the scalar set.
    StartEngineForTests();
    std::mt19937 random(4242);
    std::vector<Pixel> texture(TexturePixels);
    for (Pixel& p : texture) {
        p = Bits(random);
    }
    std::vector<Pixel> start(WorkPixels);
    for (Pixel& p : start) {
        p = Bits(random);
    }
    std::uniform_int_distribution<int> nearX(-60, 380), farX(-40000, 40000);
    std::uniform_int_distribution<int> nearY(-30, 230), farY(-3000, 3000);
    for (const NamedSet& set : VectorSets()) {
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<Pixel> scalar = start, vector = start;
            for (int trial = 0; trial < 600; ++trial) {
                RasterVertex c[3];
                for (RasterVertex& v : c) {
                    // Every fifth trial takes far columns and every seventh far rows; trials
                    // divisible by 35 have both.
                    v.x = trial % 5 ? nearX(random) : farX(random);
                    v.y = trial % 7 ? nearY(random) : farY(random);
                    for (std::uint8_t& a : v.Attributes) {
                        a = static_cast<std::uint8_t>(Bits(random));
                    }
                }
                for (std::vector<Pixel>* picture : {&scalar, &vector}) {
                    // The set must be installed before the spans are read back from
                    // Rasterizer.Spans below, or CurrentSpan would belong to the set used for the
                    // previous picture.
                    UseSpanSet(picture == &scalar ? ScalarSpans : set.Spans);
                    SetRasterTarget(WorkWidth, WorkHeight, 32, picture->data());
                    Rasterizer.CurrentTexture = texture.data();
                    const SpanFunction spans[] = {
                        Rasterizer.Spans.Texture, Rasterizer.Spans.TextureShade,
                        Rasterizer.Spans.TextureShadeDepth, Rasterizer.Spans.Additive};
                    Rasterizer.CurrentSpan = spans[kind];
                    DrawTriangle(c[0], c[1], c[2]);
                }
            }
            // Comes before the checks because a failing ASSERT leaves the test at once, and later
            // tests would then run with this set.
            UseSpanSet(ChooseSpanSet());
            EXPECT_NE(scalar, start) << kind;
            ASSERT_EQ(scalar, vector) << set.Name << " kind " << kind;
        }
    }
}

TEST(Spans, VectorModulationEqualsTheTableForEveryPair) {
    StartEngineForTests();
    for (const NamedSet& set : VectorSets()) {
        // Texel (u, 0) has u in all three colour bytes; a row of 256 pixels steps u by one.
        std::vector<Pixel> texture(TexturePixels);
        // Only the first 256 texels are filled; the lanes used below keep the row on them.
        for (int u = 0; u < 256; ++u) {
            texture[u] = 0x01010101u * static_cast<Pixel>(u);
        }
        Rasterizer.CurrentTexture = texture.data();
        std::vector<Pixel> scalar(256 * 256, BlackEmpty), vector(256 * 256, BlackEmpty);
        // Lane 0 carries the texture column with eight fraction bits, so a step of 256 moves one
        // texel per pixel.
        const AttributeLanes gradient = {{256, 0, 0, 0, 0, 0, 0, 0}};
        for (int c = 0; c < 256; ++c) {
            // The shade sits in the high byte of its lane: 255 becomes 0xFF00, which still fits 16
            // bits. Row c and column t of the picture then hold the product of shade c and texel
            // t, so one picture covers all 65536 pairs.
            const std::uint16_t lane = static_cast<std::uint16_t>(c * 256);
            const AttributeLanes lanes = {{0, 0, 0, 0, lane, lane, lane, 0}};
            SetRasterTarget(256, 256, 32, scalar.data());
            RasterTarget.CurrentRow = c;
            SpanTextureShadeDepthScalar(0, 256 * 65536, lanes, lanes, gradient);
            SetRasterTarget(256, 256, 32, vector.data());
            RasterTarget.CurrentRow = c;
            set.Spans.TextureShadeDepth(0, 256 * 65536, lanes, lanes, gradient);
        }
        ASSERT_EQ(scalar, vector) << set.Name;
        for (int c = 0; c < 256; ++c) {
            for (int t = 0; t < 256; ++t) {
                // The division truncates: shade 128 with texel 3 gives 384 / 255 = 1, where
                // rounding to nearest would give 2. Looking at the low byte is enough here, since
                // the three colours get equal shades and texels and the other bytes were compared
                // with the scalar picture above.
                ASSERT_EQ(vector[c * 256 + t] & 0xFF, static_cast<Pixel>(c * t / 255))
                    << set.Name << " " << c << " " << t;
            }
        }
    }
}

namespace {

// A closed box room of 6 x 4 x 4 squares seen from inside, every fifth face additive.
void MakeRoom(Mesh& room, std::uint8_t shading, std::uint8_t depthMode, Pixel* texture) {
    CreateMesh(room, shading, depthMode);
    constexpr int Cells = 4;
    for (int wall = 0; wall < 6; ++wall) {
        // Walls 0 and 1 lie across axis 0 at -10 and +10, walls 2 and 3 across axis 1, walls 4 and
        // 5 across axis 2.
        const int axis = wall / 2;
        // Each wall adds its own 25 vertices, so those on the room's edges are repeated instead of
        // shared, and base marks where the wall's block begins.
        const int base = room.VertexCount;
        for (int j = 0; j <= Cells; ++j) {
            for (int i = 0; i <= Cells; ++i) {
                double p[3];
                p[axis] = wall % 2 ? 10 : -10;
                p[(axis + 1) % 3] = -10 + 5.0 * i;
                p[(axis + 2) % 3] = -10 + 5.0 * j;
                AddVertex(room, p[0], p[1], p[2]);
                Vector3 n = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                             static_cast<float>(p[2]), 0};
                // The normal points from the room's centre through the vertex, so it varies across
                // a wall. Its length before scaling cannot be zero, because one coordinate is
                // always 10 or -10.
                NormalizeVectorExtended(n);
                room.VertexNormals[room.VertexCount - 1] = n;
            }
        }
        for (int j = 0; j < Cells; ++j) {
            for (int i = 0; i < Cells; ++i) {
                // A row of the grid has five vertices, so the square at i = 1, j = 2 starts at
                // base + 11; its diagonal corner is base + 17, and both triangles share that
                // diagonal.
                const int a = base + j * (Cells + 1) + i;
                AddFace(room, static_cast<std::int16_t>(a), static_cast<std::int16_t>(a + 1),
                        static_cast<std::int16_t>(a + Cells + 2));
                AddFace(room, static_cast<std::int16_t>(a),
                        static_cast<std::int16_t>(a + Cells + 2),
                        static_cast<std::int16_t>(a + Cells + 1));
            }
        }
    }
    for (int f = 0; f < room.FaceCount; ++f) {
        Face& face = room.Faces[f];
        face.Additive = f % 5 == 0 ? 1 : 0;
        face.Normal = room.VertexNormals[face.A];
        for (int k = 0; k < 3; ++k) {
            // Texture coordinates wrap at 256: face 10, corner 2 gives 370 + 180 = 550, stored as
            // 38.
            face.CornerUV[k][0] = static_cast<std::uint8_t>(f * 37 + k * 90);
            face.CornerUV[k][1] = static_cast<std::uint8_t>(f * 11 + k * 70);
        }
    }
    AddLight(room, 0, 0, 0, 255, 200, 150, LightPoint, 1);
    AddLight(room, 1, 0, 0, 64, 64, 64, LightDirectional, 1);
    room.HasTexture = 1;
    room.Texture = texture;
    // Runs last because the normals and lights must be in place. The room is lit once here, so the
    // frames drawn later with different span sets share the same lighting.
    LightMesh(room);
}

// Both eyes of a stereo frame from inside the room, into picture.
void RenderRoomFrame(Mesh& room, std::vector<Pixel>& picture) {
    // Cleared once, before the loop, so the second eye draws over the pixels and depths of the
    // first.
    picture.assign(WorkPixels, BlackEmpty);
    SetRasterTarget(WorkWidth, WorkHeight, 32, picture.data());
    Camera.ViewScaleX = 0.02;
    Camera.ViewScaleY = 0.02;
    for (float eye : {-0.2f, 0.2f}) {
        SetCamera({2, -1.5f, 1, 0}, {-6, 3, 7, 0}, {0, 0, 1, 0}, {eye, 0, -0.2f, 0});
        // Projection has to be repeated after each SetCamera, as RenderMesh draws from the screen
        // points and view depths it leaves in the mesh.
        ProjectMesh(room);
        RenderMesh(room);
    }
}

} // namespace

TEST(Spans, WholeFramesAreTheSameWithEitherSet) {
    StartEngineForTests();
    std::mt19937 random(99);
    std::vector<Pixel> texture(TexturePixels);
    for (Pixel& p : texture) {
        p = static_cast<Pixel>(random());
    }
    // Pairs of shading and depth mode, as MakeRoom takes them.
    const std::uint8_t modes[][2] = {{2, 1}, {1, 0}, {0, 0}};
    for (const NamedSet& set : VectorSets()) {
        for (const auto& mode : modes) {
            TestMesh room;
            MakeRoom(room, mode[0], mode[1], texture.data());
            std::vector<Pixel> scalar, chosen;
            UseSpanSet(ScalarSpans);
            RenderRoomFrame(room, scalar);
            UseSpanSet(set.Spans);
            RenderRoomFrame(room, chosen);
            EXPECT_GT(room.ClipFaceCount, 0); // the frame exercises clipping too
            std::size_t drawn = 0;
            for (Pixel p : scalar) {
                drawn += p != BlackEmpty ? 1 : 0;
            }
            // The camera stands inside a closed box, so no pixel may keep the clear value. This
            // also stops two empty pictures from counting as a match.
            EXPECT_EQ(drawn, scalar.size()) << "the room fills the picture";
            ASSERT_EQ(scalar, chosen) << set.Name << " " << int{mode[0]} << int{mode[1]};
        }
    }
    UseSpanSet(ChooseSpanSet());
}

#endif

TEST(Spans, ChooseSpanSetTakesTheSetOfTheChosenLevel) {
    // ChooseSpanSet goes by Processor.Level, which the loop overwrites. The checks use EXPECT, so
    // a mismatch does not end the test before the level is put back.
    const SimdLevel kept = Processor.Level;
    struct Case {
        SimdLevel Level;
        SpanSet Expected;
    };
    std::vector<Case> cases = {{SimdLevel::Scalar, ScalarSpans}};
#if defined(VANTOREL_SSE2)
    cases.push_back({SimdLevel::Sse2, Sse2Spans});
#endif
#if defined(VANTOREL_AVX2)
    // A build may contain the AVX2 spans while the processor lacks them, so the case is added only
    // where that level is available.
    if (Processor.Available == SimdLevel::Avx2) {
        cases.push_back({SimdLevel::Avx2, Avx2Spans});
    }
#endif
    for (const Case& c : cases) {
        Processor.Level = c.Level;
        const SpanSet chosen = ChooseSpanSet();
        // One row span and one half walker are compared as samples of the whole set.
        EXPECT_EQ(chosen.Additive, c.Expected.Additive) << static_cast<int>(c.Level);
        EXPECT_EQ(chosen.TextureShadeDepthHalf, c.Expected.TextureShadeDepthHalf);
    }
    EXPECT_EQ(SpanSetFor(SimdLevel::Scalar).AdditiveHalf, nullptr);
    Processor.Level = kept;
}
