// rockfield.h - the rock field: RockMesh drawn once per rock (rocks 0..4, and rock 5 from
// DemoTime 6500 on), tumbling towards the viewer in red/blue stereo and laid over the
// picture the frame already holds, channel by channel.
//
// Rock k's centre moves from z = -100 k - Q + (T - 6000) towards the camera at one unit
// per DemoTime unit (T = DemoTime). Its depth base Q and offset P = Q - (T - 6000) live in
// the z of RockMesh.WorkVertices[1006 + k] and [1000 + k] (below), so only vertices
// below 1000 are ever placed. When P falls below -20 - 100 k (rocks 0..4 only) the rock
// has passed the camera at z = 10: Q grows by 200 + RandomBelow(50) and the rock gets a new
// side offset and new spin rates from the shared generator.
//
// Spin angles are e x rate degrees with e = (T - 7000) taken as an unsigned 32-bit number,
// so they restart from 0 at T = 7000. Each rock's turn (MakeTurnZYX of e x rz, e x ry,
// e x rx, camera.h) is taken once and applied to every vertex and normal.
#pragma once

#include "engine3d/mesh.h"

// One rock's motion: sideways offset (ox, oy) and spin rates about X, Y, Z in degrees per
// DemoTime unit, all 32-bit floats. Entries 0..5 are used; the depth base Q and offset P of
// entry k live in the z of RockMesh.WorkVertices 1006 + k and 1000 + k.
struct RockStateEntry {
    float OffsetX;
    float OffsetY;
    float SpinX;
    float SpinY;
    float SpinZ;
};
constexpr int RockStateCount = 11;
constexpr int RockDepthBaseVertex = 1006;   // WorkVertices[1006 + k].z = Q of rock k
constexpr int RockDepthOffsetVertex = 1000; // WorkVertices[1000 + k].z = P of rock k

// The rock field's state between frames (RockMesh itself is read by the start-up loader).
struct RockFieldRecord {
    RockStateEntry RockState[RockStateCount];
};
extern RockFieldRecord RockField;

// Pass A's placement of each rock in the frame being drawn, which pass B copies when the
// rock's inputs are unchanged (they differ only for a rock that came back in pass A).
struct RockPlacementEntry {
    bool Valid; // set by pass A only
    double E;   // spin clock
    RockStateEntry State;
    float DepthOffset;
    Vector3 Vertices[RockDepthOffsetVertex]; // WorkVertices below min(VertexCount, 1000)
    Vector3 Normals[RockDepthOffsetVertex];  // VertexNormals likewise
};
struct RockPlacementRecord {
    RockPlacementEntry Rocks[6];
};
extern RockPlacementRecord RockPlacements;

// The rock data, at its place in MasterSetup (right after SetUpTunnel): every RockState
// entry from the shared generator (DrawRockMotion, entries 0..10 in order: 55 or more
// draws), then rock 5 put at the origin (offsets 0), and the depth bases 300 + 100 k of
// rocks 0..5 in RockMesh when it is loaded.
void SetUpRockField();

// (RandomBelow(401) - 200) / 10 stored as a float, drawn again until it lies outside
// -16..16 (the test made on the stored float).
float DrawRockOffset();
// (RandomBelow(201) - 100) / 100 stored as a float.
float DrawRockSpinRate();
// Offsets x, y (DrawRockOffset), then the three spin rates (DrawRockSpinRate), in that
// order: the draws of a new rock.
void DrawRockMotion(RockStateEntry& rock);

// Places rock k for spin clock e: every vertex below min(VertexCount, 1000) and its normal
// turned, the vertex moved by (ox, oy, -100 k - P); then LightMesh.
void PlaceRock(int k, double e);
