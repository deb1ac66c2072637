// title.cpp - 3D title over the backdrop (see title.h).
#include "scenes/title.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine3d/asereader.h"
#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "engine3d/renderer.h"
#include "engine3d/rotations.h"
#include "images/textures.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/angles.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"

// Draws a textured title over a still backdrop in two stereo passes, with one run of its vertices
// swaying in depth. SetUpTitle stores the upright pose in the base vertices once. SceneTitle
// starts again from them each frame, so the sway is not accumulated, and projects the mesh anew in
// each pass because the eye differs.
Mesh TitleMesh;

constexpr float TitleEyeSeparation = 2;
constexpr float TitleDepth = 300; // the reader leaves the title centred on z = -300

void SetUpTitle() {
    ReadAseGeometry("data\\3d\\3d.ase", TitleMesh);
    ResetMeshVertices(TitleMesh);
    TitleMesh.ShadingMode = ShadingNone;
    MapTexturePlanar(TitleMesh, Textures.TextureSlots[LogotexTextureSlot], 1, 1.0, 1.0);
    // Stand the title up about its own centre and lower it.
    for (int v = 0; v < TitleMesh.VertexCount; ++v) {
        Vector3& p = TitleMesh.BaseVertices[v];
        p.z += TitleDepth;
        RotateX(p, p, Camera.OriginVector, 90);
        // Lowered after the turn: taken off before it, the 20 would have ended up in z.
        p.y -= 20;
        p.z -= TitleDepth;
    }
}

// Zero at t = 7311, where the swing begins; at t = 7470 the factor is 53 and the angle 270 degrees
// past whole turns, giving -53.
double TitleSway(std::int32_t t) {
    return (t - 7311) / 3.0 * std::sin(t * RadiansPerDegree16Digits);
}

void SceneTitle() {
    if (!TitleMesh.Faces) return; // not set up
    Pixel* const work = Buffers.WorkBuffer;
    const std::int32_t t = DemoClock.DemoTime;
    std::memcpy(work, Buffers.TitleBackdrop, WorkPixels * sizeof(Pixel));
    // Must follow the copy, which overwrites the alpha bytes that hold the depth.
    ResetDepth();
    for (int y = 0; y < WorkHeight; ++y) {
        Pixel& p = work[y * WorkWidth + WorkWidth - 1];
        p &= 0xFF000000u; // the backdrop's last column black, alpha kept
    }

    SceneSettingsRecord& s = SceneSettings;
    s.EyeSeparation = TitleEyeSeparation;
    Camera.ViewScaleX = 0.04;
    Camera.ViewScaleY = 0.04;
    AimSceneCamera({0.4f, -0.9f, 10, 0}, {0, 0, 0, 0}, {0, -1, 0, 0},
                   {static_cast<float>(-s.EyeSeparation), 0, -0.3f, 0});

    ResetMeshVertices(TitleMesh);
    const double sway = TitleSway(t);
    // Keeps the loop inside a smaller mesh: with 150 vertices it ends at 149, with 92 or fewer it
    // does not run.
    const int last = std::min<int>(TitleSwayLast, TitleMesh.VertexCount - 1);
    for (int v = TitleSwayFirst; v <= last; ++v)
        TitleMesh.WorkVertices[v].z = static_cast<float>(TitleMesh.BaseVertices[v].z + sway);

    DrawAnaglyphFrame(
        [&](AnaglyphPass pass) {
            if (pass == AnaglyphPassB) {
                // Turns the eye's x from -2 to 2 in the shared settings; the next frame's
                // AimSceneCamera sets it afresh. The camera has to be set before ProjectMesh for
                // the flip to show.
                s.EyeOffset.x = -s.EyeOffset.x;
                SetSceneCamera();
            }
            ProjectMesh(TitleMesh);
            if (pass == AnaglyphPassA) LightMesh(TitleMesh); // lit once, before pass A
            RenderMesh(TitleMesh);
        },
        ComposeMaskedRedIntoBlue);
    ResetDepth();
}
