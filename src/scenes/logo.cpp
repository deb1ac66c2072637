// logo.cpp - turning group logo.
#include "scenes/logo.h"

#include "engine3d/asereader.h"
#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/rotations.h"
#include "images/textures.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/democlock.h"

Mesh LogoMesh;

void SetUpLogo() {
    Mesh& mesh = LogoMesh;
    ReadAseMesh("data\\3d\\kb.ase", mesh, 1, 1);
    // The turn goes into the base vertices once, so each later ResetMeshVertices starts from the
    // turned logo. Taking LogoCentreZ off first turns it about that centre, not the origin.
    for (int i = 0; i < mesh.VertexCount; ++i) {
        Vector3 p = mesh.BaseVertices[i];
        p.z -= LogoCentreZ;
        RotateX(p, p, Camera.OriginVector, 90);
        RotateY(p, p, Camera.OriginVector, 45);
        p.z += LogoCentreZ;
        mesh.BaseVertices[i].x = p.x;
        mesh.BaseVertices[i].y = p.y;
        mesh.BaseVertices[i].z = p.z;
    }
    mesh.ShadingMode = ShadingSmooth;
    MapTexturePlanar(mesh, Textures.TextureSlots[VenusmapTextureSlot], 1, 1, 1);
    AddLight(mesh, 10, 3, -1, 255, 255, 255, LightDirectional, 1);
    LightMesh(mesh);
}

// Starts from the base vertices on each call, so t is the whole angle in degrees, not a step: t =
// 90 is a quarter turn.
void PoseLogo(std::int32_t t) {
    Mesh& mesh = LogoMesh;
    ResetMeshVertices(mesh);
    Vector3* work = mesh.WorkVertices;
    for (int i = 0; i < mesh.VertexCount; ++i)
        work[i].z -= LogoCentreZ;
    RotateYToArray(work, work, mesh.VertexCount, CachedSineCosine(t));
    // Tilting after the spin keeps the spin axis leaning by a fixed 30 degrees; in the other order
    // the tilt would go round with the logo.
    RotateXToArray(work, work, mesh.VertexCount, CachedSineCosine(-30));
    for (int i = 0; i < mesh.VertexCount; ++i)
        work[i].z += LogoCentreZ;
    // The normals must follow the turned vertices before the mesh is lit again.
    ComputeMeshNormals(mesh);
    LightMesh(mesh);
}

void SceneLogo() {
    if (LogoMesh.Faces == nullptr) return; // set-up not run
    // A very close camera with a narrow view: the logo fills it from 300 units away.
    SetSceneView(0.001, {0, -1, 0, 0}, {0, 0, 0.01f, 0}, {0, 0, 0, 0}, {-3, 0, -0.02f, 0});
    PoseLogo(DemoClock.DemoTime);
    RenderStereoMesh(LogoMesh, 3);
}
