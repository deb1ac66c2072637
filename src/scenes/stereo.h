// stereo.h - the stereo helpers the scenes share: the two-pass red/blue frame, the opening
// camera and the red/blue frame of one mesh over it, the red/blue frame of one mesh under
// the scene camera, and the camera that flies from one point of a sphere about the origin
// towards another.
//
// DrawAnaglyphFrame: drawPass(AnaglyphPassA) over WorkBuffer as it stands; then
// drawPass(AnaglyphPassB) on an empty canvas: ScratchBuffer, 0xFF000000 between frames,
// trades places with WorkBuffer for the pass (and so does the raster target, where it is
// WorkBuffer), so the scene's eye moves there without pass A being copied away; then
// compose() (anaglyph.h) with pass A in WorkBuffer and pass B in ScratchBuffer. On return
// WorkBuffer holds the frame, ScratchBuffer is 0xFF000000 again, and both buffers and the
// raster target are where they were.
//
// RenderOpeningStereo: pass A with EyeOffset (-EyeSeparation, 0, eyeZ) of the opening camera
// drawn over WorkBuffer as it is; pass B with +EyeSeparation; composed with
// ComposeRedIntoBlue (DrawAnaglyphFrame, anaglyph.h). A ScreenShift, if given, moves the
// projected points of both passes.
//
// RenderStereoMesh draws the anaglyph frame of one mesh, whose working vertices and
// lighting are final: pass A with the scene camera as it stands, then EyeOffset.x :=
// passBEyeX and pass B, composed with ComposeRedIntoBlue. On return WorkBuffer holds the
// frame and ScratchBuffer is filled with 0xFF000000 (both helpers).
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
#include "toolkit2d/anaglyph.h"

// WorkBuffer and ScratchBuffer trade places; the raster target, if it is WorkBuffer, moves
// with it. Twice is no change.
void SwapStereoCanvas();

template <typename DrawPass>
void DrawAnaglyphFrame(DrawPass&& drawPass, void (*compose)() = ComposeRedIntoBlue) {
    drawPass(AnaglyphPassA);
    SwapStereoCanvas();
    drawPass(AnaglyphPassB);
    SwapStereoCanvas();
    compose();
}

// The opening scenes' camera: CameraUp (0, -1, 0), CameraTarget (0, 0, 0), CameraPosition
// (0, 0, 10), EyeOffset (eyeX, 0, eyeZ); then SetSceneCamera.
void AimOpeningCamera(double eyeX, double eyeZ);

// Shift of the projected points between ProjectMesh and RenderMesh: (x, y) :=
// (round(x + BaseX - D), round(y + BaseY - D)), halves to even.
struct ScreenShift {
    double BaseX;
    double BaseY;
    double D;
};

// The red/blue frame of one lit mesh over the opening camera (see above).
void RenderOpeningStereo(Mesh& mesh, double eyeZ, const ScreenShift* shift);

void RenderStereoMesh(Mesh& mesh, float passBEyeX);

// The scene camera for the pass: as it stands for pass A; EyeOffset.x := passBEyeX for pass
// B; then SetSceneCamera.
void AimStereoPass(AnaglyphPass pass, float passBEyeX);

// ViewScaleX = ViewScaleY = viewScale and the four camera vectors of SceneSettings, without
// SetCamera.
void SetSceneView(double viewScale, const Vector3& up, const Vector3& position,
                  const Vector3& target, const Vector3& eyeOffset);

struct SphereFlightPath {
    Vector3 Start;
    double DivZ, DivY, DivX; // the position's turns are t / DivZ, t / DivY, t / DivX degrees
    float EyeX;              // pass A's eye is at -EyeX, pass B's at +EyeX
};

void SphereFlightCamera(const SphereFlightPath& path, std::int32_t t);
