// sceneproperties_test.cpp - exact properties of the scenes on the program's own start-up:
// StartupLoad and MasterSetup on the generated data, in this process, then a scene routine
// called at a chosen DemoTime. What is checked follows from the rules (geometry, order,
// channels, counts), not from the content of a texture or a mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "engine3d/rasterizer.h"
#include "engine3d/renderer.h"
#include "engine3d/rotations.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "scenes/cubefield.h"
#include "scenes/globemesh.h"
#include "scenes/rockfield.h"
#include "scenes/roomorbit.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "scenes/starstreaks.h"
#include "shell/mastersetup.h"
#include "shell/music.h"
#include "shell/startup.h"
#include "toolkit2d/buffers.h"

namespace {

constexpr Vector3 Origin = {0, 0, 0, 0};

class ProgramScenes : public testing::Test {
  protected:
    // The program's start as far as the first frame: seed 0, the modules, the start-up
    // loader and every set-up; once per process.
    static void SetUpTestSuite() {
        if (started) return;
        started = true;
        const std::string data = VANTOREL_BUILD_DIR "/data";
        available = static_cast<bool>(std::ifstream(data + "/3d/kocak2.ase"));
        if (!available) return;
        static std::string folder = data;
        SetDataFolder(folder.c_str());
        AudioSelectMode(AudioMode::Silent);
        Random.RandomSeed = 0;
        StartModules();
        StartupLoad();
        RenderTarget = {WorkWidth, WorkHeight};
        MasterSetup();
        seedAfterSetUp = Random.RandomSeed;
        startBuffers = Buffers;
    }
    void SetUp() override {
        if (!available) GTEST_SKIP() << "no generated data in " VANTOREL_BUILD_DIR "/data";
        Buffers = startBuffers;
        RenderTarget = {WorkWidth, WorkHeight};
        SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
        FillBuffer(Buffers.ScratchBuffer, BlackEmpty);
    }
    static std::vector<Pixel> Frame() {
        return std::vector<Pixel>(Buffers.WorkBuffer, Buffers.WorkBuffer + WorkPixels);
    }
    static void ExpectScratchEmpty() {
        for (int p = 0; p < WorkPixels; ++p)
            ASSERT_EQ(Buffers.ScratchBuffer[p], BlackEmpty) << p;
    }
    static inline bool started = false, available = false;
    static inline std::uint32_t seedAfterSetUp = 0;
    static inline SharedBuffersRecord startBuffers{};
};

// ---- The set-ups' draws ---------------------------------------------------------------

// The seed after n draws from seed 0.
std::uint32_t SeedAfter(int n) {
    std::uint32_t seed = 0;
    for (int i = 0; i < n; ++i)
        seed = seed * 134775813u + 1u;
    return seed;
}

// Whether the draws that follow the first n draws from seed 0 reproduce what matches()
// compares (it draws as the set-up does), and how many draws it made; the generator is
// given back as it was.
struct DrawsAt {
    bool Matches;
    int Count;
};
DrawsAt MatchesAfter(int n, const std::function<bool()>& matches) {
    const std::uint32_t saved = Random.RandomSeed;
    Random.RandomSeed = SeedAfter(n);
    const bool ok = matches();
    int count = 0;
    for (std::uint32_t seed = SeedAfter(n); seed != Random.RandomSeed && count < 100000; ++count)
        seed = seed * 134775813u + 1u;
    Random.RandomSeed = saved;
    return {ok, count};
}

int Draw(std::uint32_t n) {
    return static_cast<int>(RandomBelow(n));
}

// The first eight brightnesses of a star sphere: the fourth draw of each star.
bool SphereStartsHere(const Mesh& sphere) {
    for (int i = 0; i < 8; ++i) {
        Draw(361), Draw(361), Draw(361);
        if (sphere.VertexNormals[i].x != Draw(256)) return false;
    }
    return true;
}

bool StarBoxStartsHere() {
    for (int i = 0; i < 4; ++i) {
        const Vector3& v = StarBox.BaseVertices[i];
        if (v.x != Draw(1001) - 500 || v.y != Draw(1001) - 500 || v.z != Draw(256) + 30)
            return false;
    }
    return true;
}

// All eleven rocks: offsets redrawn until outside -16..16, then three spin rates; rock 5's
// offset is set to the origin afterwards.
bool RocksStartHere() {
    auto offset = [] {
        for (;;) {
            const float v = static_cast<float>((Draw(401) - 200) / 10.0);
            if (v > 16 || v < -16) return v;
        }
    };
    auto spin = [] { return static_cast<float>((Draw(201) - 100) / 100.0); };
    bool same = true;
    for (int k = 0; k < RockStateCount; ++k) {
        const RockStateEntry& r = RockField.RockState[k];
        const float x = offset(), y = offset();
        if (k != 5 && (r.OffsetX != x || r.OffsetY != y)) same = false;
        const float a = spin(), b = spin(), c = spin();
        if (r.SpinX != a || r.SpinY != b || r.SpinZ != c) same = false;
    }
    return same;
}

bool StreaksStartHere() {
    for (int i = 0; i < 3; ++i) {
        const Vector3& a = StarStreakMesh.BaseVertices[2 * i];
        const Vector3& b = StarStreakMesh.BaseVertices[2 * i + 1];
        if (a.x != Draw(1001) - 500 || a.y != Draw(1001) - 500 || a.z != -Draw(1001)) return false;
        const bool alongX = Draw(2) == 0;
        const int length = Draw(500);
        if (b.x != a.x + (alongX ? length : 0) || b.y != a.y + (alongX ? 0 : length)) return false;
    }
    return true;
}

// A cube is additive where its draw of RandomBelow(3) is 0.
bool CubesStartHere(const Mesh& field) {
    for (int c = 0; c < CubeFieldCubes; ++c)
        if ((field.Faces[CubeFieldFacesPerCube * c].Additive != 0) != (Draw(3) == 0)) return false;
    return true;
}

// Every drawing set-up starts at the draw its place in the order gives it: 2 x 3001 x 4
// for the two spheres, 3001 x 3 for the box, the rocks' own count (their offsets are drawn
// again while inside the band), 2505 for the streaks, 55 for each cube field; the seed
// after the last draw is 1584323905.
TEST_F(ProgramScenes, SetUpsDrawInTheirOrderAndTheSeedAfterThemIs1584323905) {
    EXPECT_EQ(seedAfterSetUp, 1584323905u);
    struct Step {
        const char* Name;
        std::function<bool()> Matches;
        int Draws; // -1: as many as the step made
    };
    const Step steps[] = {
        {"star sphere A", [] { return SphereStartsHere(StarSphereA); }, 3001 * 4},
        {"star sphere B", [] { return SphereStartsHere(StarSphereB); }, 3001 * 4},
        {"star box", StarBoxStartsHere, 3001 * 3},
        {"rocks", RocksStartHere, -1},
        {"streaks", StreaksStartHere, 2505},
        {"cube field", [] { return CubesStartHere(CubeFieldMesh); }, CubeFieldCubes},
        {"cube field 2", [] { return CubesStartHere(CubeFieldMesh2); }, CubeFieldCubes},
    };
    int n = 0;
    for (const Step& s : steps) {
        const DrawsAt at = MatchesAfter(n, s.Matches);
        EXPECT_TRUE(at.Matches) << s.Name << " does not start after " << n << " draws";
        n += s.Draws >= 0 ? s.Draws : at.Count;
    }
    EXPECT_EQ(n, 33011 + 151 + 2505 + 2 * CubeFieldCubes);
    EXPECT_EQ(SeedAfter(n), seedAfterSetUp); // the last field's draws are the last ones
}

// ---- Fighter ---------------------------------------------------------------------------

// At T = 3269 (t = 209) every working vertex is the base vertex turned by 180, 49.1, 20 and
// 20 degrees, moved by -18 + 20.9 in x and y and by -10.45 in z, added as reals and
// rounded once to a float.
TEST_F(ProgramScenes, FighterPositionsAddTheirOffsetsAsReals) {
    ASSERT_GT(FighterMesh.VertexCount, 0);
    DemoClock.DemoTime = 3269;
    SceneFighter();
    const double t = 209;
    int differ = 0; // vertices where float addition would have given another value
    for (int v = 0; v < FighterMesh.VertexCount; ++v) {
        Vector3 p = FighterMesh.BaseVertices[v];
        RotateZ(p, p, Origin, 180);
        RotateX(p, p, Origin, 70 - t / 10);
        RotateZ(p, p, Origin, 20);
        RotateY(p, p, Origin, 20);
        const Vector3& w = FighterMesh.WorkVertices[v];
        ASSERT_EQ(w.x, static_cast<float>(double(p.x) - 18 + t / 10)) << v;
        ASSERT_EQ(w.y, static_cast<float>(double(p.y) - 18 + t / 10)) << v;
        ASSERT_EQ(w.z, static_cast<float>(double(p.z) - t / 20)) << v;
        differ += w.x != static_cast<float>((p.x - 18) + t / 10);
    }
    EXPECT_GT(differ, 0) << "no vertex tells float from double addition";
    ExpectScratchEmpty();
}

// ---- Star stream -----------------------------------------------------------------------

// Saturating add of a star's level k into one channel byte of the picture.
void AddLevel(std::vector<Pixel>& picture, const ScreenPoint& s, int k, int shift) {
    if (s.x < 0 || s.x >= WorkWidth || s.y < 0 || s.y >= WorkHeight) return;
    Pixel& p = picture[s.y * WorkWidth + s.x];
    const int level = std::min(255, static_cast<int>(p >> shift & 0xFF) + k);
    p = (p & ~(0xFFu << shift)) | (static_cast<Pixel>(level) << shift);
}

// The stream at T = 5600 with the settings the timeline and the target display leave
// there (MotionRate 0.125, eye separation e = 100 x 200 / 3000, view scales 1.1): every
// point with base z above 30 adds round(285 - z) to the blue byte where the eye at -e sees
// it and to the red byte where the eye at +e sees it; nothing else is written.
TEST_F(ProgramScenes, StarStreamAddsEachPointToBlueForTheLeftEyeAndRedForTheRight) {
    DemoClock.DemoTime = 5500;
    SceneTargetDisplay(); // the box's positions become the stream's reference depths
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    const double e = 100 * 200 / 3000.0;
    SceneSettings.MotionRate = 0.125;
    SceneSettings.EyeSeparation = e;
    Camera.ViewScaleX = Camera.ViewScaleY = 1.1;
    DemoClock.DemoTime = 5600;
    SceneStarStream();
    const std::vector<Pixel> frame = Frame();

    std::vector<Pixel> expected(WorkPixels, BlackEmpty);
    const ScreenPoint* passB = StarBox.ScreenPoints; // the last projection is the right eye's
    std::vector<ScreenPoint> right(passB, passB + StarBox.VertexCount);
    SetCamera({0, 0, 10, 0}, Origin, {0, -1, 0, 0}, {static_cast<float>(-e), 0, -1.5f, 0});
    ProjectMesh(StarBox);
    int drawn = 0;
    for (int v = 0; v < StarBox.VertexCount; ++v) {
        const float z = StarBox.BaseVertices[v].z;
        if (!(z > 30)) continue;
        const int k = static_cast<int>(std::nearbyint(285 - z));
        AddLevel(expected, StarBox.ScreenPoints[v], k, 0);
        AddLevel(expected, right[v], k, 16);
        ++drawn;
    }
    EXPECT_GT(drawn, 1000);
    for (int p = 0; p < WorkPixels; ++p)
        ASSERT_EQ(frame[p], expected[p]) << "pixel " << p % WorkWidth << "," << p / WorkWidth;
}

// ---- Target display --------------------------------------------------------------------

// The target display's green before its blur, drawn by the rules of its steps; the blur
// itself is BlurGreen's.
struct TargetModel {
    std::vector<Pixel> Green = std::vector<Pixel>(WorkPixels, BlackEmpty);
    void Set(int x, int y, int g) {
        Pixel& p = Green[y * WorkWidth + x];
        p = (p & 0xFFFF00FFu) | static_cast<Pixel>(g & 0xFF) << 8;
    }
    void Marker(int f) {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                Set(145 + x, 85 + y,
                    int(std::nearbyint(Textures.TargetImage[y * 30 + x] * f / 100.0)));
    }
    void Bar(int n, int g) {
        for (int x = 168; x <= 168 + n; ++x)
            Set(x, 100, g);
    }
    void Diagonal(int m, int g) {
        for (int i = 0; i <= m; ++i)
            Set(201 + i / 4, 100 + i / 4, g);
    }
    void Pointers(double d) {
        auto at = [d](double base) { return static_cast<std::int16_t>(std::nearbyint(base - d)); };
        DrawLine(at(296), at(255), at(356), at(195), 0x0000FF00u, Green.data());
        DrawLine(at(296), at(255), at(296), at(299), 0x0000FF00u, Green.data());
        DrawLine(at(356), at(195), at(419), at(195), 0x0000FF00u, Green.data());
    }
    // The globe's pass A replaced these pixels (their depth lies strictly between the
    // pointers' 0 and the empty 255); its texels carry no green.
    void Globe(const std::vector<Pixel>& frame) {
        for (int p = 0; p < WorkPixels; ++p) {
            const Pixel depth = frame[p] >> 24;
            if (depth != 0 && depth != 255) Green[p] &= 0xFFFF00FFu;
        }
    }
    void Phases(int t, const std::vector<Pixel>& frame) {
        auto slide = [](int u) { return 100 * std::sin(u * 0.0174532925222222 * 90 / 100); };
        if (t >= 0 && t <= 100) {
            Marker(t);
        } else if (t > 100 && t <= 200) {
            Bar((t - 100) / 3, 255);
        } else if (t > 200 && t <= 300) {
            Diagonal(t - 200, 255);
            Pointers(slide(t - 200));
            Globe(frame);
        } else if (t >= 600 && t <= 699) {
            Diagonal(100, 255);
            Pointers(slide(300 - t));
            Globe(frame);
        } else if (t >= 700 && t <= 800) {
            const int g = int(std::nearbyint(255.0 * (800 - t) / 100));
            Marker(800 - t);
            Bar(33, g);
            Diagonal(100, g);
        }
        if (t > 100 && t < 700) Marker(100);
        if (t > 200 && t < 700) Bar(33, 255);
        if (t > 300 && t < 600) {
            Diagonal(100, 255);
            Pointers(100);
            Globe(frame);
        }
    }
};

// The frame of SceneTargetDisplay at t, over a cleared buffer, and the check that its green
// is the model's, blurred; red, blue and depth are the frame's own (the stars, the globe).
void ExpectTargetGreen(int t) {
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    DemoClock.DemoTime = 4700 + t;
    SceneTargetDisplay();
    const std::vector<Pixel> frame(Buffers.WorkBuffer, Buffers.WorkBuffer + WorkPixels);
    TargetModel model;
    model.Phases(t, frame);
    std::vector<Pixel> expected(WorkPixels);
    for (int p = 0; p < WorkPixels; ++p)
        expected[p] = (frame[p] & 0xFFFF00FFu) | (model.Green[p] & 0x0000FF00u);
    BlurGreen(expected.data());
    for (int p = 0; p < WorkPixels; ++p)
        ASSERT_EQ(frame[p], expected[p])
            << "t = " << t << ", pixel " << p % WorkWidth << "," << p / WorkWidth;
}

// Every phase edge: the marker fading in, the bar from one pixel (t = 101, under the
// marker) to columns 168..201 (t = 200), the diagonal and pointers sliding in with the
// globe, the steady part, the slide out and the fade.
TEST_F(ProgramScenes, TargetDisplayGreenFollowsItsStepsAtEveryPhaseEdge) {
    for (int t : {0,   37,  100, 101, 104, 150, 199, 200, 201, 250, 300,
                  301, 450, 599, 600, 650, 699, 700, 750, 799, 800})
        ExpectTargetGreen(t);
    ExpectScratchEmpty();
}

// The globe moved (in its base positions) to cover the marker: between 200 and 300 the
// marker and bar are drawn after the globe and lie over it; between 300 and 600 they are
// drawn first and the globe covers them.
TEST_F(ProgramScenes, TargetDisplayDrawsMarkerAndBarAfterTheGlobeOnlyWhileItSlidesIn) {
    const std::vector<Vector3> saved(GlobeMesh.BaseVertices,
                                     GlobeMesh.BaseVertices + GlobeMesh.VertexCount);
    struct Case {
        int T;       // RotateY(base, T): 270 degrees turns (x, y, z) into (z, y, -x)
        bool Turned; // else T is a whole number of turns
        bool MarkerOnTop;
    };
    for (const Case c : {Case{4950, true, true}, Case{5040, false, false}}) {
        const int t = c.T - 4700;
        const double d = t <= 300 ? 100 * std::sin((t - 200) * 0.0174532925222222 * 0.9) : 100;
        // The world offset that brings the globe's centre to about pixel (160, 100) after the
        // shift (210 - d, 160 - d): x and y of view = -x and -y of world, 54.5 pixels per
        // unit of x / (z + 1) at depth 14.
        const float ox = static_cast<float>((210 - d) * 14 / 54.5);
        const float oy = static_cast<float>((160 - d) * 14 / 54.5);
        for (int v = 0; v < GlobeMesh.VertexCount; ++v) {
            Vector3& b = GlobeMesh.BaseVertices[v];
            b = saved[v];
            if (c.Turned) {
                b.y += oy;
                b.z += ox;
            } else {
                b.x += ox;
                b.y += oy;
            }
        }
        ExpectTargetGreen(t);
        int covered = 0, lit = 0; // marker pixels that the globe's pass A drew over
        for (int y = 85; y < 115; ++y)
            for (int x = 145; x < 175; ++x) {
                const Pixel p = Buffers.WorkBuffer[y * WorkWidth + x];
                const bool globe = (p >> 24) != 0 && (p >> 24) != 255;
                covered += globe && Textures.TargetImage[(y - 85) * 30 + x - 145] != 0;
                lit += globe && (p >> 8 & 0xFF) != 0;
            }
        EXPECT_GT(covered, 10) << c.T;
        if (c.MarkerOnTop) {
            EXPECT_GT(lit, 10) << c.T;
        } else {
            EXPECT_EQ(lit, 0) << c.T;
        }
    }
    std::copy(saved.begin(), saved.end(), GlobeMesh.BaseVertices);
}

// ---- Star streaks ----------------------------------------------------------------------

// All 501 streaks from (0, 0, -700) to (100, 0, -700). At t = 90 they have flown to z =
// -70 and turned by RotateZ(90): the far end lies at (0, -100), below the centre on the
// screen (view y = -world y). Pass A (eye -6) draws column 182, pass B (eye +6) column
// 138, rows 100..199, level round(930 / 4) = 232.
TEST_F(ProgramScenes, StreaksTurnByRotateZOfT) {
    const std::vector<Vector3> saved(StarStreakMesh.BaseVertices,
                                     StarStreakMesh.BaseVertices + StarStreakMesh.VertexCount);
    for (int i = 0; i < StarStreakCount; ++i) {
        StarStreakMesh.BaseVertices[2 * i] = {0, 0, -700, 1};
        StarStreakMesh.BaseVertices[2 * i + 1] = {100, 0, -700, 1};
    }
    DemoClock.DemoTime = 8340 + 90;
    SceneStarStreaks();
    const Vector3& far = StarStreakMesh.WorkVertices[1];
    EXPECT_NEAR(far.x, 0, 1e-3);
    EXPECT_NEAR(far.y, -100, 1e-3);
    EXPECT_EQ(far.z, -70);
    for (int y = 0; y < WorkHeight; ++y)
        for (int x = 0; x < WorkWidth; ++x) {
            const bool line = y >= 100;
            const Pixel red = line && x == 182 ? 232 : 0;
            const Pixel blue = line && x == 138 ? 232 : 0;
            const Pixel alpha = red ? 0 : 0xFF;
            ASSERT_EQ(Buffers.WorkBuffer[y * WorkWidth + x], alpha << 24 | red << 16 | blue)
                << x << "," << y;
        }
    std::copy(saved.begin(), saved.end(), StarStreakMesh.BaseVertices);
    ExpectScratchEmpty();
}

// ---- Room orbit ------------------------------------------------------------------------

// One eye's picture of a mesh: the scene camera as it stands with EyeOffset.x := eyeX,
// projected, every projected point moved by (dx, dy), and rendered into a black, empty
// picture of its own.
std::vector<Pixel> OneEye(Mesh& mesh, float eyeX, int dx = 0, int dy = 0) {
    std::vector<Pixel> picture(WorkPixels, BlackEmpty);
    SceneSettings.EyeOffset.x = eyeX;
    SetSceneCamera();
    SetRasterTarget(WorkWidth, WorkHeight, 32, picture.data());
    ProjectMesh(mesh);
    for (int i = 0; i < mesh.VertexCount + mesh.ClipVertexCount; ++i) {
        mesh.ScreenPoints[i].x += dx;
        mesh.ScreenPoints[i].y += dy;
    }
    RenderMesh(mesh);
    SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
    return picture;
}

// The camera at T is (-40, -40, -40) turned by T / 10 degrees about Z, Y and X in turn,
// always aimed at the centre; the frame is the eye at -1.5 whole, with the red of the eye
// at +1.5 added into its blue.
TEST_F(ProgramScenes, RoomOrbitFrameIsLeftEyeWithRightEyeRedInBlue) {
    for (int T : {11401, 12977, 14500}) {
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
        DemoClock.DemoTime = T;
        SceneRoomOrbit();
        const std::vector<Pixel> frame = Frame();
        Vector3 position = {-40, -40, -40, 0};
        RotateZ(position, position, Origin, T / 10.0);
        RotateY(position, position, Origin, T / 10.0);
        RotateX(position, position, Origin, T / 10.0);
        const Vector3& camera = SceneSettings.CameraPosition;
        EXPECT_EQ(camera.x, position.x) << T;
        EXPECT_EQ(camera.y, position.y) << T;
        EXPECT_EQ(camera.z, position.z) << T;
        EXPECT_EQ(SceneSettings.CameraTarget.x, 0);
        const std::vector<Pixel> left = OneEye(RoomMeshA, -1.5f);
        const std::vector<Pixel> right = OneEye(RoomMeshA, 1.5f);
        int both = 0;
        for (int p = 0; p < WorkPixels; ++p) {
            const Pixel blue = std::min<Pixel>(255, (left[p] & 0xFF) + (right[p] >> 16 & 0xFF));
            ASSERT_EQ(frame[p], (left[p] & 0xFFFFFF00u) | blue) << T << " pixel " << p;
            both += (left[p] >> 16 & 0xFF) != 0 && (right[p] >> 16 & 0xFF) != 0;
        }
        EXPECT_GT(both, WorkPixels / 4) << T;
    }
    ExpectScratchEmpty();
}

// ---- Star object -----------------------------------------------------------------------

// Over a picture that stands for the streaks (depth emptied), the star object's frame is:
// pass A (eye -3) over that picture; where pass B (eye +3) drew, blue := its red and green
// := 0; then every depth byte 255. Both passes shifted by (-133, +73).
TEST_F(ProgramScenes, StarObjectFrameIsMaskedRightEyeOverLeftEye) {
    constexpr Pixel Streaks = 0xFF204060u;
    for (int T : {8341, 8800, 9300}) {
        std::fill(Buffers.WorkBuffer, Buffers.WorkBuffer + WorkPixels, Streaks);
        DemoClock.DemoTime = T;
        SceneStarObject();
        const std::vector<Pixel> frame = Frame();
        const std::vector<Pixel> left = OneEye(StarMesh, -3, StarObjectShiftX, StarObjectShiftY);
        const std::vector<Pixel> right = OneEye(StarMesh, 3, StarObjectShiftX, StarObjectShiftY);
        int masked = 0;
        for (int p = 0; p < WorkPixels; ++p) {
            Pixel expected = left[p] >> 24 != 0xFF ? left[p] : Streaks;
            if (right[p] >> 24 != 0xFF) {
                expected = (expected & 0xFFFF0000u) | (right[p] >> 16 & 0xFF);
                ++masked;
            }
            ASSERT_EQ(frame[p], expected | 0xFF000000u) << T << " pixel " << p;
        }
        EXPECT_GT(masked, 100) << T;
    }
    ExpectScratchEmpty();
}

// ---- Rock field ------------------------------------------------------------------------

// The rocks keep their depth base Q in the z of RockMesh's working vertex 1006 + k and
// their depth offset P in that of 1000 + k: the set-up leaves Q = 300 + 100 k; at T = 6100
// every rock k = 0..4 has P = Q - 100 (none has passed the camera yet), and the last one
// drawn, rock 4, stands at z - 100 k - P.
TEST_F(ProgramScenes, RockDepthsLiveInTheirVertexSlots) {
    for (int k = 0; k <= 5; ++k)
        EXPECT_EQ(RockMesh.WorkVertices[1006 + k].z, 300 + 100 * k) << k;
    DemoClock.DemoTime = 6100;
    SceneRockField();
    for (int k = 0; k <= 4; ++k) {
        EXPECT_EQ(RockMesh.WorkVertices[1006 + k].z, 300 + 100 * k) << k;
        EXPECT_EQ(RockMesh.WorkVertices[1000 + k].z, 200 + 100 * k) << k;
    }
    const RockStateEntry& rock = RockField.RockState[4];
    const double e = 4294967296.0 + 6100 - 7000;
    for (int v = 0; v < std::min<int>(RockMesh.VertexCount, 1000); v += 97) {
        Vector3 p = RockMesh.BaseVertices[v];
        RotateZ(p, p, Origin, e * rock.SpinZ);
        RotateY(p, p, Origin, e * rock.SpinY);
        RotateX(p, p, Origin, e * rock.SpinX);
        EXPECT_EQ(RockMesh.WorkVertices[v].z, static_cast<float>(double(p.z) - 400 - 600)) << v;
    }
    ExpectScratchEmpty();
}

// ---- Cube flight -----------------------------------------------------------------------

// With t = T - 9100: the camera is (0, 0, -10) turned by t / 8, t / 12, t / 10 degrees
// about Z, Y, X; its target is that position turned again by t / 8, t / 9, t / 14; both
// stay at distance 10 from the centre.
TEST_F(ProgramScenes, CubeFlightCameraFollowsItsPath) {
    for (int T : {23101, 23500, 25500}) {
        DemoClock.DemoTime = T;
        SceneCubeFlight();
        const double t = T - 9100;
        Vector3 position = {0, 0, -10, 0};
        RotateZ(position, position, Origin, t / 8);
        RotateY(position, position, Origin, t / 12);
        RotateX(position, position, Origin, t / 10);
        Vector3 target = position;
        RotateZ(target, target, Origin, t / 8);
        RotateY(target, target, Origin, t / 9);
        RotateX(target, target, Origin, t / 14);
        const SceneSettingsRecord& s = SceneSettings;
        EXPECT_EQ(s.CameraPosition.x, position.x) << T;
        EXPECT_EQ(s.CameraPosition.y, position.y) << T;
        EXPECT_EQ(s.CameraPosition.z, position.z) << T;
        EXPECT_EQ(s.CameraTarget.x, target.x) << T;
        EXPECT_EQ(s.CameraTarget.y, target.y) << T;
        EXPECT_EQ(s.CameraTarget.z, target.z) << T;
        EXPECT_EQ(s.EyeOffset.x, 2) << T;
        EXPECT_NEAR(std::hypot(position.x, position.y, position.z), 10, 1e-4);
        EXPECT_NEAR(std::hypot(target.x, target.y, target.z), 10, 1e-4);
    }
    ExpectScratchEmpty();
}

} // namespace
