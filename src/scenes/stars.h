// stars.h - the star meshes of the opening and object scenes, their set-ups, the additive
// star point and the spin helpers that turn the spheres.
//
// StarSphereA, StarSphereB: 3001 vertices each, no faces, every base vertex on the sphere
// of radius 256 about the origin; VertexNormals[v].x holds the star's brightness b, an
// integer 0..255 stored as a float (the other components 0): the meshes are never lit, so
// their normals are free for this. A star is drawn with intensity 255 - b: small b is
// bright. From DemoTime 4700 on the target display copies the star box's base positions
// into StarSphereA, and the star stream uses their z as each point's reference depth.
//
// StarBox: 3001 vertices, no faces; base x and y integers in -500..500, base z an integer
// in 30..285 when built (the star stream moves z later); drawn with intensity 285 - z.
//
// Both set-ups draw from the shared generator (4 draws per sphere star, 3 per box point),
// so they run only at their places in MasterSetup (right after the image set-up, spheres
// first).
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/projection.h"
#include "engine3d/rotations.h"

constexpr int StarCount = 3001;          // vertices of each star mesh
constexpr double StarSphereRadius = 256; // base distance of every sphere star

extern Mesh StarSphereA; // the opening scenes' sphere, later the stream's reference depths
extern Mesh StarSphereB; // the object scenes' sphere
extern Mesh StarBox;     // the flat box of points of the wipe, target display and stream

// Colour sets of AddStarPoint.
constexpr std::uint8_t StarRed = 1;
constexpr std::uint8_t StarBlue = 2;
constexpr std::uint8_t StarRedBlue = StarRed | StarBlue;

// If 0 <= x < 320 and 0 <= y < 200, WorkBuffer pixel (x, y) gets alpha 255 and each colour
// byte c of the set (red first, then blue) becomes min(c + k, 255) (SaturatingAddTable);
// points outside the buffer are skipped. k is meant to lie in 0..255; a value outside is
// clamped to it, so the table is never read outside its 65536 entries.
void AddStarPoint(std::int32_t x, std::int32_t y, std::int32_t k, std::uint8_t colours);

// out := RotateX(RotateY(RotateZ(in, SpinAngleZ), SpinAngleY), SpinAngleX) about the
// origin, with the shared spin angles of SceneSettings (out may be in), through one
// MakeTurnZYX (camera.h).
void TurnBySpinAngles(Vector3& out, const Vector3& in);
// The turn of the current spin angles, for turning many vectors by it.
TurnZYXRecord SpinAnglesTurn();

// Every working vertex of StarSphereA := its base turned by the spin angles; then
// ProjectMesh(StarSphereA) with the current camera.
void SpinAndProjectStarSphereA();

// AddStarPoint(projected point, 255 - b, red and blue) for every StarSphereA vertex with
// view z > 30 and projected x > leftEdge (after SpinAndProjectStarSphereA).
void DrawStarSphereA(double leftEdge);

// AddStarPoint(projected point, round(285 - z), colours) for every StarBox vertex with base
// z > nearestZ and projected x < rightEdge, z being its base z (after ProjectMesh(StarBox)).
void DrawStarBox(std::uint8_t colours, double nearestZ, double rightEdge);

// Builds StarSphereA, then StarSphereB (24008 draws; the spin angles end holding the last
// star's random angles).
void SetUpStarSpheres();

// Builds StarBox (9003 draws).
void SetUpStarBox();
