// stereoflight.cpp - the stereo frame of one mesh and the sphere flight camera.
#include "scenes/stereoflight.h"

#include "engine3d/camera.h"
#include "engine3d/normals.h"
#include "engine3d/renderer.h"
#include "scenes/cubefield.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "toolkit2d/anaglyph.h"

namespace {

// The scene camera as it stands for pass A; EyeOffset.x := passBEyeX for pass B.
void AimPass(AnaglyphPass pass, float passBEyeX) {
    // Pass A relies on the EyeOffset.x that SetSceneView or the caller stored earlier.
    if (pass == AnaglyphPassB) SceneSettings.EyeOffset.x = passBEyeX;
    SetSceneCamera();
}

} // namespace

// Projection is repeated for each eye, but the working vertices are used as the caller left them.
void RenderStereoMesh(Mesh& mesh, float passBEyeX) {
    DrawAnaglyphFrame([&](AnaglyphPass pass) {
        AimPass(pass, passBEyeX);
        ProjectMesh(mesh);
        RenderMesh(mesh);
    });
}

// Unlike RenderStereoMesh, this resets the field itself, discarding earlier changes to its working
// vertices.
void RenderCubeFieldStereo(Mesh& field, float passBEyeX) {
    DrawAnaglyphFrame([&](AnaglyphPass pass) {
        AimPass(pass, passBEyeX);
        if (pass == AnaglyphPassA) {
            // Done in pass A alone, so pass B does not project the sphere again for its own eye.
            ResetMeshVertices(StarSphereB);
            ProjectMesh(StarSphereB);
        }
        DrawCubeFieldStars();
        // One reset serves both passes, because the eye affects only the projection that follows.
        if (pass == AnaglyphPassA) ResetMeshVertices(field);
        ProjectMesh(field);
        RenderMesh(field);
    });
}

void SetSceneView(double viewScale, const Vector3& up, const Vector3& position,
                  const Vector3& target, const Vector3& eyeOffset) {
    Camera.ViewScaleX = viewScale;
    Camera.ViewScaleY = viewScale;
    SceneSettings.CameraUp = up;
    SceneSettings.CameraPosition = position;
    SceneSettings.CameraTarget = target;
    SceneSettings.EyeOffset = eyeOffset;
}

// Turns v in place about Camera.OriginVector. The order z, y, x matters, since rotations about
// different axes do not commute.
void TurnZYX(Vector3& v, double z, double y, double x) {
    RotateZ(v, v, Camera.OriginVector, z);
    RotateY(v, v, Camera.OriginVector, y);
    RotateX(v, v, Camera.OriginVector, x);
}

void SphereFlightCamera(const SphereFlightPath& path, std::int32_t t) {
    Vector3 position = path.Start;
    TurnZYX(position, t / path.DivZ, t / path.DivY, t / path.DivX);
    // The target starts from the already turned position, so its angles add to that turn: at t =
    // 72 it is turned a further 9 degrees about z and 8 about y.
    Vector3 target = position;
    TurnZYX(target, t / 8.0, t / 9.0, t / 14.0);
    // This stores pass A's eye at -EyeX; the caller supplies pass B's through passBEyeX when
    // rendering.
    SetSceneView(0.1, {0, -1, 0, 0}, position, target, {-path.EyeX, 0, -1, 0});
}
