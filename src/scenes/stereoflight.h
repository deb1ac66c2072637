// stereoflight.h - what the object scenes share: the red/blue frame of one mesh, and the
// camera that flies from one point of a sphere about the origin towards another.
//
// RenderStereoMesh draws the anaglyph frame of one mesh, whose working vertices and
// lighting are final: pass A with the scene camera as it stands, then EyeOffset.x :=
// passBEyeX and pass B, composed with ComposeRedIntoBlue. On return WorkBuffer holds the
// frame and ScratchBuffer is filled with 0xFF000000.
//
// SphereFlightCamera, with t = DemoTime - 9100 and angles in degrees: ViewScaleX =
// ViewScaleY = 0.1, CameraUp (0, -1, 0), EyeOffset (-eyeX, 0, -1); CameraPosition := Start
// turned about the origin by RotateZ t / DivZ, then RotateY t / DivY, then RotateX t / DivX;
// CameraTarget := that position turned by RotateZ t / 8, RotateY t / 9, RotateX t / 14.
// Both stay at the distance of Start from the origin, so the line of sight crosses the
// sphere's middle.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

void RenderStereoMesh(Mesh& mesh, float passBEyeX);

// The same for a cube field inside the star sphere: each pass draws the stars first
// (DrawCubeFieldStars, single red pixels of depth 255, so the cubes cover them), then the
// field. StarSphereB is projected in pass A only, so the stars show no stereo depth. The
// field's working vertices are reset from its base vertices.
void RenderCubeFieldStereo(Mesh& field, float passBEyeX);

// ViewScaleX = ViewScaleY = viewScale and the four camera vectors of SceneSettings, without
// SetCamera.
void SetSceneView(double viewScale, const Vector3& up, const Vector3& position,
                  const Vector3& target, const Vector3& eyeOffset);

struct SphereFlightPath {
    Vector3 Start;
    double DivZ, DivY, DivX; // the position's turns are t / DivZ, t / DivY, t / DivX degrees
    float EyeX;              // pass A's eye is at -EyeX, pass B's at +EyeX
};

// Turns v about the origin by RotateZ z, then RotateY y, then RotateX x (degrees).
void TurnZYX(Vector3& v, double z, double y, double x);

void SphereFlightCamera(const SphereFlightPath& path, std::int32_t t);

// The two flights: inside the second room from (-40, -40, -40), turns t / 10 about all
// three axes, eyes 1.5 to the sides (roomflight.cpp); through the second cube field from
// (0, 0, -10), turns t / 8, t / 12, t / 10, eyes 2 to the sides (cubeflight.cpp).
extern const SphereFlightPath RoomFlightPath;
extern const SphereFlightPath CubeFlightPath;
