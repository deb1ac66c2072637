// stereo.cpp - the stereo canvas swap, the opening camera, the stereo frames of one mesh and
// the sphere flight camera (see stereo.h).
#include "scenes/stereo.h"

#include "engine3d/camera.h"
#include "engine3d/fixedmath.h"
#include "engine3d/projection.h"
#include "engine3d/rasterizer.h"
#include "engine3d/renderer.h"
#include "engine3d/rotations.h"
#include "scenes/scenes.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"

namespace {

void ShiftScreenPoints(Mesh& mesh, const ScreenShift& shift) {
    const int count = mesh.VertexCount + mesh.ClipVertexCount;
    for (int i = 0; i < count; ++i) {
        ScreenPoint& p = mesh.ScreenPoints[i];
        p.x = FastRoundToInt32((p.x + shift.BaseX) - shift.D);
        p.y = FastRoundToInt32((p.y + shift.BaseY) - shift.D);
    }
}

void DrawStereoPass(Mesh& mesh, const ScreenShift* shift) {
    ProjectMesh(mesh);
    if (shift) ShiftScreenPoints(mesh, *shift);
    RenderMesh(mesh);
}

} // namespace

void SwapStereoCanvas() {
    Pixel* const work = Buffers.WorkBuffer;
    Buffers.WorkBuffer = Buffers.ScratchBuffer;
    Buffers.ScratchBuffer = work;
    // Compared with the saved pointer because WorkBuffer already names the other canvas here; a
    // raster target set to some third buffer stays put.
    if (RasterTarget.Pixels == work) RasterTarget.Pixels = Buffers.WorkBuffer;
}

void AimOpeningCamera(double eyeX, double eyeZ) {
    AimSceneCamera(Vector3{0, 0, 10, 0}, Vector3{0, 0, 0, 0}, Vector3{0, -1, 0, 0},
                   Vector3{static_cast<float>(eyeX), 0, static_cast<float>(eyeZ), 0});
}

void RenderOpeningStereo(Mesh& mesh, double eyeZ, const ScreenShift* shift) {
    const double separation = SceneSettings.EyeSeparation;
    AimOpeningCamera(-separation, eyeZ);
    DrawAnaglyphFrame([&](AnaglyphPass pass) {
        if (pass == AnaglyphPassB) {
            // Pass A's aim already set the other camera vectors, so only the eye's x changes: with
            // EyeSeparation 6 it goes from -6 to 6, and stays there after the return.
            SceneSettings.EyeOffset.x = static_cast<float>(separation);
            SetSceneCamera();
        }
        DrawStereoPass(mesh, shift);
    });
}

void AimStereoPass(AnaglyphPass pass, float passBEyeX) {
    // The new x outlasts the frame, so the caller must set EyeOffset again before the next pass A.
    if (pass == AnaglyphPassB) SceneSettings.EyeOffset.x = passBEyeX;
    SetSceneCamera();
}

void RenderStereoMesh(Mesh& mesh, float passBEyeX) {
    DrawAnaglyphFrame([&](AnaglyphPass pass) {
        AimStereoPass(pass, passBEyeX);
        ProjectMesh(mesh);
        RenderMesh(mesh);
    });
}

void SetSceneView(double viewScale, const Vector3& up, const Vector3& position,
                  const Vector3& target, const Vector3& eyeOffset) {
    // Only stores the values, so a caller may still turn the vectors before SetSceneCamera uses
    // them.
    Camera.ViewScaleX = viewScale;
    Camera.ViewScaleY = viewScale;
    SceneSettings.CameraUp = up;
    SceneSettings.CameraPosition = position;
    SceneSettings.CameraTarget = target;
    SceneSettings.EyeOffset = eyeOffset;
}

void SphereFlightCamera(const SphereFlightPath& path, std::int32_t t) {
    Vector3 position = path.Start;
    TurnZYX(position, t / path.DivZ, t / path.DivY, t / path.DivX);
    Vector3 target = position;
    // Starts from the turned position, not from Start; at t = 72 the further turns are 9, 8 and
    // about 5.14 degrees.
    TurnZYX(target, t / 8.0, t / 9.0, t / 14.0);
    SetSceneView(0.1, {0, -1, 0, 0}, position, target, {-path.EyeX, 0, -1, 0});
}
