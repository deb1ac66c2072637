// starstreaks.h - the stereo star streaks and the turning star object drawn over them.
//
// StarStreakMesh: 501 streaks, no faces; vertices 2i and 2i + 1 are the ends of streak i,
// sharing z (-1000..0) and differing in x or y by 0..499. SetUpStarStreaks draws 2505
// values of the shared generator, so it runs only at its place in MasterSetup.
// StarMesh: data\3d\csillag.ase (centre at (0, 0, -300)), smooth, the logotex texture
// (LogotexTextureSlot), one white directional light; BaseVertexNormals keep the unrotated normals.
//
// SceneStarStreaks draws the streaks (pure red, alpha 0) as a red/blue frame; the timeline
// then calls ResetDepth and SceneStarObject, which draws the object over them with the
// masked composition and leaves every alpha byte at 255. Both leave ScratchBuffer filled
// with 0xFF000000.
#pragma once

#include "engine3d/mesh.h"

constexpr int StarStreakCount = 501;
constexpr int StarObjectShiftX = -133; // pixels: the object sits in the lower left
constexpr int StarObjectShiftY = 73;

extern Mesh StarStreakMesh;
extern Mesh StarMesh;

void SetUpStarStreaks();
void SetUpStarObject();

// The streak end's z at t = DemoTime - 8340: baseZ + 7 t, brought down by 1000 while it is
// above 0, so it lies in -1000 < z <= 0 (computed in floats, as the working vertex holds it).
float StreakDepth(float baseZ, int t);
