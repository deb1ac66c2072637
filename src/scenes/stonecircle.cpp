// stonecircle.cpp - flight through the stone circle: the joined 3SB and ASE landscape, lit
// once, and a stereo camera gliding along a slowly turning line.
#include "scenes/stonecircle.h"

#include <cmath>

#include "engine3d/asereader.h"
#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/pdoreader.h"
#include "engine3d/rotations.h"
#include "images/textures.h"
#include "scenes/scenelights.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/angles.h"
#include "toolkit2d/democlock.h"

Mesh StoneCircleMesh;
StoneCircleRecord StoneCircle;

// Fits the faces of "data\3d\naptar.3sb"; runs 2, 7 and 10 lie inside runs 1, 6 and 9.
const FaceIndexRun QuadFaceFlipTable[QuadFaceFlipRuns] = {
    {568, 757}, {686, 687}, {830, 831},   {902, 903},   {914, 915},  {916, 967},
    {926, 927}, {976, 985}, {1058, 1111}, {1070, 1071}, {1130, 1191}};

// The stone-henge model: scaled down by 13, mirrored in z and lowered onto the ground.
constexpr double HengeScale = 13;
constexpr double HengeLift = 2.7;
// The ASE reader moves every base vertex by this in z; the 3SB part is moved back.
constexpr float AseDepthShift = 300;

void FlipFaceWinding(Mesh& mesh, int face) {
    if (face < 0 || face >= mesh.FaceCount) return;
    Face& f = mesh.Faces[face];
    const std::int32_t a = f.A;
    f.A = f.B;
    f.B = a;
}

void CentreVertexRange(Mesh& mesh, int first, int last) {
    if (last <= first || first < 0 || last >= mesh.VertexCount) return;
    Vector3* p = mesh.BaseVertices;
    float sx = p[0].x, sy = p[0].y, sz = p[0].z;
    for (int i = first; i <= last; ++i) {
        sx += p[i].x;
        sy += p[i].y;
        sz += p[i].z;
    }
    const float divisor = static_cast<float>(last - first);
    const float mx = sx / divisor, my = sy / divisor, mz = sz / divisor;
    for (int i = first; i <= last; ++i) {
        p[i].x -= mx;
        p[i].y -= my;
        p[i].z -= mz;
    }
}

void SetUpStoneCircle() {
    Mesh& mesh = StoneCircleMesh;
    CreateMesh(mesh, ShadingSmooth, 1);
    Read3sbFile("data\\3d\\naptar.3sb", StoneCircle.Table);
    Add3sbToMesh(mesh, StoneCircle.Table, Textures.TextureSlots);
    const int s = mesh.VertexCount; // the table part is vertices 0 .. s - 1
    for (const FaceIndexRun& run : QuadFaceFlipTable)
        for (int f = run.First; f <= run.Last; ++f)
            FlipFaceWinding(mesh, f);
    ComputeMeshNormals(mesh);

    // The reader appends the henge and moves every vertex by -300 in z: the table part
    // goes back to its place.
    ReadAseMesh("data\\3d\\stonhen.ase", mesh, 0, 0);
    for (int i = 0; i < s; ++i)
        mesh.BaseVertices[i].z += AseDepthShift;
    const int n = mesh.VertexCount;
    CentreVertexRange(mesh, s, n - 1);
    // The henge's normals turned round; its positions scaled down, mirrored in z and set
    // on the ground of the circle.
    for (int i = s; i < n; ++i) {
        Vector3& normal = mesh.VertexNormals[i];
        normal.x = -normal.x;
        normal.y = -normal.y;
        normal.z = -normal.z;
    }
    for (int i = s; i < n; ++i) {
        Vector3& p = mesh.BaseVertices[i];
        p.x = static_cast<float>(p.x / HengeScale);
        p.y = static_cast<float>(p.y / HengeScale);
        p.z = static_cast<float>(-p.z / HengeScale - HengeLift);
    }
    ResetMeshVertices(mesh);

    AddAxisLights(mesh);
    AddLight(mesh, 1, 0, 1, 255, 255, 255, LightDirectional, 1);
    LightMesh(mesh);
}

void StoneCircleCamera(std::int32_t t) {
    // z is up in this scene.
    const Vector3 position = {static_cast<float>(-20 + (t - 15500) / 100.0), 0, -2.1f, 0};
    // The target swings along the camera's line: 0.36 degrees per DemoTime unit, written
    // as this chain of factors, whose order fixes its rounding.
    const double a = (15501 - t) * RadiansPerDegreePi10 / 10 * 180 / 3600 * 36 * 2;
    Vector3 target = position;
    target.x = static_cast<float>(10 * std::cos(static_cast<long double>(a)));
    SetSceneView(0.02, {0, 0, 1, 0}, position, target, {-0.2f, 0, -0.2f, 0});
    // The line turns once about the z axis over the scene, the target's 60 degrees further.
    SceneSettingsRecord& s = SceneSettings;
    RotateZ(s.CameraTarget, s.CameraTarget, Camera.OriginVector, (5500 - t) / 10.0 - 90);
    RotateZ(s.CameraPosition, s.CameraPosition, Camera.OriginVector, (5500 - t) / 10.0 - 30);
}

void SceneStoneCircle() {
    if (StoneCircleMesh.Faces == nullptr) return; // set-up not run
    StoneCircleCamera(DemoClock.DemoTime);
    RenderStereoMesh(StoneCircleMesh, 0.2f);
}
