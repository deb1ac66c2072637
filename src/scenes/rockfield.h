// rockfield.h - the rock field: RockMesh drawn once per rock (rocks 0..4, and rock 5 from
// DemoTime 6500 on), tumbling towards the viewer in red/blue stereo and laid over the
// picture the frame already holds, channel by channel.
//
// Rock k's centre moves from z = -100 k - Q + (T - 6000) towards the camera at one unit
// per DemoTime unit (T = DemoTime). Its depth base Q and offset P = Q - (T - 6000) live in
// the z of RockMesh.WorkVertices[1006 + k] and [1000 + k] (scenes.h), so only vertices
// below 1000 are ever placed. When P falls below -20 - 100 k (rocks 0..4 only) the rock
// has passed the camera at z = 10: Q grows by 200 + RandomBelow(50) and the rock gets a new
// side offset and new spin rates from the shared generator.
//
// Spin angles are e x rate degrees with e = (T - 7000) taken as an unsigned 32-bit number,
// so they restart from 0 at T = 7000. Each rotation's sine and cosine is taken once per
// rock (RockTurn) and applied to every vertex and normal with exactly the arithmetic of
// RotateZ, RotateY and RotateX about the origin (camera.h).
#pragma once

#include "scenes/scenes.h"
#include "engine3d/mesh.h"

// Sines and cosines (long double) of the three turns of one rock, in the order applied:
// Z, then Y, then X.
struct RockTurn {
    long double SineZ, CosineZ;
    long double SineY, CosineY;
    long double SineX, CosineX;
};

// The turns of spin angles e x rz, e x ry, e x rx (degrees).
RockTurn MakeRockTurn(double e, float spinX, float spinY, float spinZ);
// RotateX(RotateY(RotateZ(v))) about the origin, bit for bit, with the turn's sines.
Vector3 TurnRockVector(const RockTurn& turn, const Vector3& v);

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
