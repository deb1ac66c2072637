// rockfield.cpp - rock field (see rockfield.h).
#include "scenes/rockfield.h"

#include <algorithm>
#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/projection.h"
#include "engine3d/renderer.h"
#include "engine3d/rotations.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"

Mesh RockMesh;
RockFieldRecord RockField;
RockPlacementRecord RockPlacements;

constexpr int RespawningRocks = 5; // rocks 0..4 come back; rock 5 flies once
constexpr float RockEyeSeparation = 3;

float DrawRockOffset() {
    for (;;) {
        const float v = static_cast<float>((static_cast<int>(RandomBelow(401)) - 200) / 10.0);
        if (v > 16 || v < -16) return v;
    }
}

float DrawRockSpinRate() {
    return static_cast<float>((static_cast<int>(RandomBelow(201)) - 100) / 100.0);
}

void SetUpRockField() {
    RockStateEntry* rocks = RockField.RockState;
    for (int k = 0; k < RockStateCount; ++k)
        DrawRockMotion(rocks[k]);
    rocks[5].OffsetX = 0;
    rocks[5].OffsetY = 0;
    if (RockMesh.WorkVertices)
        for (int k = 0; k <= 5; ++k)
            RockMesh.WorkVertices[RockDepthBaseVertex + k].z = static_cast<float>(300 + 100 * k);
}

void DrawRockMotion(RockStateEntry& rock) {
    rock.OffsetX = DrawRockOffset();
    rock.OffsetY = DrawRockOffset();
    rock.SpinX = DrawRockSpinRate();
    rock.SpinY = DrawRockSpinRate();
    rock.SpinZ = DrawRockSpinRate();
}

static float& DepthBase(int k) {
    return RockMesh.WorkVertices[RockDepthBaseVertex + k].z;
}
static float& DepthOffset(int k) {
    return RockMesh.WorkVertices[RockDepthOffsetVertex + k].z;
}

void PlaceRock(int k, double e) {
    const RockStateEntry& rock = RockField.RockState[k];
    const TurnZYXRecord turn = MakeTurnZYX(e * rock.SpinZ, e * rock.SpinY, e * rock.SpinX);
    const double shiftZ = -100.0 * k - DepthOffset(k);
    // Vertices from 1000 on hold the rocks' depths, so they are never placed.
    const int count = std::min<int>(RockMesh.VertexCount, RockDepthOffsetVertex);
    // The turned vertices go to WorkVertices first, then move by the rock's offsets there.
    ApplyTurnZYXToArray(RockMesh.WorkVertices, RockMesh.BaseVertices, count, turn);
    ApplyTurnZYXToArray(RockMesh.VertexNormals, RockMesh.BaseVertexNormals, count, turn);
    for (int v = 0; v < count; ++v) {
        RockMesh.VertexNormals[v].flag = 0;
        Vector3& w = RockMesh.WorkVertices[v];
        w.x = static_cast<float>(static_cast<double>(w.x) + rock.OffsetX);
        w.y = static_cast<float>(static_cast<double>(w.y) + rock.OffsetY);
        w.z = static_cast<float>(w.z + shiftZ);
    }
    LightMesh(RockMesh);
}

// Red and blue of the rocks (in work) replace the held picture's where they are not 0;
// green and alpha of the held picture stay. The result goes to both buffers. Without
// branches (the channels the held picture keeps are a mask) and on buffers that do not
// overlap, so that the compiler may take several pixels at a time.
static void LayRocksOver(Pixel* __restrict work, Pixel* __restrict hold) {
    for (int p = 0; p < WorkPixels; ++p) {
        const Pixel rocks = work[p];
        const Pixel kept = 0xFF00FF00u | ((rocks & 0x00FF0000u) == 0 ? 0x00FF0000u : 0) |
                           ((rocks & 0x000000FFu) == 0 ? 0x000000FFu : 0);
        const Pixel laid = (hold[p] & kept) | (rocks & ~kept);
        hold[p] = laid;
        work[p] = laid;
    }
}

// The rock has passed the camera: further back, new side offset and spin.
static void RespawnRock(int k) {
    DepthBase(k) += static_cast<float>(200 + RandomBelow(50));
    DrawRockMotion(RockField.RockState[k]);
}

// PlaceRock, or in pass B the copy of pass A's placement when the rock's inputs (spin clock,
// motion, depth offset) are the same bits: PlaceRock is a function of them, of the base
// arrays and of the pivot, which no pass changes, so the copy is what it would compute.
// LightMesh runs again.
static void PlaceRockOnce(int k, double e, AnaglyphPass pass) {
    RockPlacementEntry& kept = RockPlacements.Rocks[k];
    const RockStateEntry& state = RockField.RockState[k];
    const float depthOffset = DepthOffset(k);
    const int count = std::min<int>(RockMesh.VertexCount, RockDepthOffsetVertex);
    const std::size_t bytes = sizeof(Vector3) * static_cast<std::size_t>(std::max(count, 0));
    if (pass == AnaglyphPassB && kept.Valid && std::memcmp(&kept.E, &e, sizeof e) == 0 &&
        std::memcmp(&kept.State, &state, sizeof state) == 0 &&
        std::memcmp(&kept.DepthOffset, &depthOffset, sizeof depthOffset) == 0) {
        std::memcpy(RockMesh.WorkVertices, kept.Vertices, bytes);
        std::memcpy(RockMesh.VertexNormals, kept.Normals, bytes);
        LightMesh(RockMesh);
        return;
    }
    PlaceRock(k, e);
    kept.Valid = pass == AnaglyphPassA;
    if (!kept.Valid) return;
    kept.E = e;
    kept.State = state;
    kept.DepthOffset = depthOffset;
    std::memcpy(kept.Vertices, RockMesh.WorkVertices, bytes);
    std::memcpy(kept.Normals, RockMesh.VertexNormals, bytes);
}

static void DrawRock(int k, double e, float eyeX, AnaglyphPass pass) {
    PlaceRockOnce(k, e, pass);
    AimSceneCamera({0, 0, 10, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}, {eyeX, 0, -6, 0});
    ProjectMesh(RockMesh);
    RenderMesh(RockMesh);
}

void SceneRockField() {
    if (!RockMesh.WorkVertices) return; // not loaded
    Pixel* const work = Buffers.WorkBuffer;
    Pixel* const hold = Buffers.HoldBuffer;
    const std::int32_t t = DemoClock.DemoTime;
    const int last = t < 6500 ? 4 : 5;
    const double e = static_cast<std::uint32_t>(t - 7000);
    const float flown = static_cast<float>(t - 6000);

    SceneSettings.EyeSeparation = RockEyeSeparation;
    const float eyeX = static_cast<float>(SceneSettings.EyeSeparation);
    std::memcpy(hold, work, WorkPixels * sizeof(Pixel)); // the picture the rocks go over
    FillBuffer(work, BlackEmpty);
    Camera.ViewScaleX = 2;
    Camera.ViewScaleY = 2;

    // The rocks alone, in work; scratch empty again.
    DrawAnaglyphFrame([&](AnaglyphPass pass) {
        if (pass == AnaglyphPassB) SceneSettings.EyeOffset.x = -SceneSettings.EyeOffset.x;
        for (int k = 0; k <= last; ++k) {
            DepthOffset(k) = DepthBase(k) - flown;
            // Rocks come back in pass A only; pass B draws them at their new place too.
            if (pass == AnaglyphPassA && k < RespawningRocks &&
                DepthOffset(k) < -20.0f - 100.0f * k)
                RespawnRock(k);
            DrawRock(k, e, pass == AnaglyphPassA ? -eyeX : eyeX, pass);
        }
    });

    LayRocksOver(work, hold);
}
