// stars.cpp - the star meshes (two spheres and the box), the additive star point and the
// spin helpers (see stars.h).
#include "scenes/stars.h"

#include <algorithm>
#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/projection.h"
#include "engine3d/rotations.h"
#include "scenes/scenes.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/rounding.h"

Mesh StarSphereA;
Mesh StarSphereB;
Mesh StarBox;

namespace {

constexpr float StarNearestViewZ = 30; // sphere stars at view z <= 30 are not drawn
constexpr double StarBoxFarZ = 285;    // intensity of a box point = 285 - z

void BuildStarSphere(Mesh& sphere) {
    CreateMesh(sphere, ShadingSmooth, 1);
    SceneSettingsRecord& s = SceneSettings;
    for (int i = 0; i < StarCount; ++i) {
        s.SpinAngleX = static_cast<float>(RandomBelow(361));
        s.SpinAngleY = static_cast<float>(RandomBelow(361));
        s.SpinAngleZ = static_cast<float>(RandomBelow(361));
        const std::uint32_t brightness = RandomBelow(256);
        AddVertex(sphere, StarSphereRadius, 0, 0);
        Vector3& base = sphere.BaseVertices[i];
        TurnBySpinAngles(base, base);
        sphere.VertexNormals[i] = Vector3{static_cast<float>(brightness), 0, 0, 0};
    }
}

} // namespace

TurnZYXRecord SpinAnglesTurn() {
    const SceneSettingsRecord& s = SceneSettings;
    return MakeTurnZYX(s.SpinAngleZ, s.SpinAngleY, s.SpinAngleX);
}

void SetUpStarSpheres() {
    BuildStarSphere(StarSphereA);
    BuildStarSphere(StarSphereB);
}

void SetUpStarBox() {
    CreateMesh(StarBox, ShadingSmooth, 1);
    for (int i = 0; i < StarCount; ++i) {
        const int x = static_cast<int>(RandomBelow(1001)) - 500;
        const int y = static_cast<int>(RandomBelow(1001)) - 500;
        const int z = static_cast<int>(RandomBelow(256)) + 30;
        AddVertex(StarBox, x, y, z);
    }
}

void AddStarPoint(std::int32_t x, std::int32_t y, std::int32_t k, std::uint8_t colours) {
    if (x < 0 || x >= WorkWidth || y < 0 || y >= WorkHeight) return;
    const Pixel add = static_cast<Pixel>(std::clamp(k, 0, 255));
    Pixel& p = Buffers.WorkBuffer[y * WorkWidth + x];
    Pixel out = (p & 0x00FFFFFFu) | 0xFF000000u;
    // min(byte + add, 255): the saturating-add table's entry, without its memory.
    if (colours & StarRed) {
        const Pixel red = std::min<Pixel>(((out >> 16) & 0xFF) + add, 255);
        out = (out & 0xFF00FFFFu) | (red << 16);
    }
    if (colours & StarBlue) {
        const Pixel blue = std::min<Pixel>((out & 0xFF) + add, 255);
        out = (out & 0xFFFFFF00u) | blue;
    }
    p = out;
}

void TurnBySpinAngles(Vector3& out, const Vector3& in) {
    ApplyTurnZYX(out, in, SpinAnglesTurn());
}

namespace {

// What the last turn of StarSphereA started from and left: the spin angles, the pivot, the
// base vertices and the working vertices. The turn is a function of the first three, so
// when all four are found again the working vertices already hold its result.
struct SpunSphereRecord {
    bool Valid;
    float X, Y, Z;
    Vector3 Pivot;
    int Count;
    Vector3 Base[StarCount];
    Vector3 Work[StarCount];
};
SpunSphereRecord SpunSphere;

bool SphereStillSpun(int count) {
    const SceneSettingsRecord& s = SceneSettings;
    const SpunSphereRecord& k = SpunSphere;
    const std::size_t bytes = sizeof(Vector3) * static_cast<std::size_t>(count);
    return k.Valid && k.Count == count && std::memcmp(&k.X, &s.SpinAngleX, sizeof k.X) == 0 &&
           std::memcmp(&k.Y, &s.SpinAngleY, sizeof k.Y) == 0 &&
           std::memcmp(&k.Z, &s.SpinAngleZ, sizeof k.Z) == 0 &&
           std::memcmp(&k.Pivot, &Camera.OriginVector, sizeof k.Pivot) == 0 &&
           std::memcmp(k.Base, StarSphereA.BaseVertices, bytes) == 0 &&
           std::memcmp(k.Work, StarSphereA.WorkVertices, bytes) == 0;
}

// What the last projection of StarSphereA left and its camera, made from the working
// vertices of SpunSphere (it is dropped whenever the sphere is turned again). ProjectMesh of
// a mesh without faces is a function of the working vertices and the two matrices, and
// writes the view vertices, the screen points, no clip vertices or faces and the depth
// range -1 .. 1: with the same matrices, and those outputs still as it left them, it would
// write the same again.
struct ProjectedSphereRecord {
    bool Valid;
    Matrix4 View, Projection;
    Vector3 ViewVertices[StarCount];
    ScreenPoint Points[StarCount];
};
ProjectedSphereRecord ProjectedSphere;

bool SphereStillProjected(int count) {
    const ProjectedSphereRecord& k = ProjectedSphere;
    return k.Valid && StarSphereA.FaceCount <= 0 &&
           std::memcmp(&k.View, &Camera.ViewMatrix, sizeof k.View) == 0 &&
           std::memcmp(&k.Projection, &Camera.ProjectionMatrix, sizeof k.Projection) == 0 &&
           std::memcmp(k.ViewVertices, StarSphereA.ViewVertices,
                       sizeof(Vector3) * static_cast<std::size_t>(count)) == 0 &&
           std::memcmp(k.Points, StarSphereA.ScreenPoints,
                       sizeof(ScreenPoint) * static_cast<std::size_t>(count)) == 0;
}

} // namespace

void SpinAndProjectStarSphereA() {
    const int count = std::clamp<int>(StarSphereA.VertexCount, 0, MaxMeshVertices);
    if (count > StarCount || !SphereStillSpun(count)) {
        const TurnZYXRecord turn = SpinAnglesTurn();
        ApplyTurnZYXToArray(StarSphereA.WorkVertices, StarSphereA.BaseVertices, count, turn);
        ProjectedSphere.Valid = false;
        SpunSphere.Valid = count <= StarCount;
        if (SpunSphere.Valid) {
            const SceneSettingsRecord& s = SceneSettings;
            const std::size_t bytes = sizeof(Vector3) * static_cast<std::size_t>(count);
            SpunSphere.X = s.SpinAngleX;
            SpunSphere.Y = s.SpinAngleY;
            SpunSphere.Z = s.SpinAngleZ;
            SpunSphere.Pivot = Camera.OriginVector;
            SpunSphere.Count = count;
            std::memcpy(SpunSphere.Base, StarSphereA.BaseVertices, bytes);
            std::memcpy(SpunSphere.Work, StarSphereA.WorkVertices, bytes);
        }
    } else if (SphereStillProjected(count)) {
        StarSphereA.ClipVertexCount = 0;
        StarSphereA.ClipFaceCount = 0;
        Camera.DepthMax = 1; // ProjectMesh's range of no faces
        Camera.DepthMin = -1;
        return;
    }
    ProjectMesh(StarSphereA);
    ProjectedSphere.Valid = SpunSphere.Valid && StarSphereA.FaceCount <= 0;
    if (ProjectedSphere.Valid) {
        ProjectedSphere.View = Camera.ViewMatrix;
        ProjectedSphere.Projection = Camera.ProjectionMatrix;
        std::memcpy(ProjectedSphere.ViewVertices, StarSphereA.ViewVertices,
                    sizeof(Vector3) * static_cast<std::size_t>(count));
        std::memcpy(ProjectedSphere.Points, StarSphereA.ScreenPoints,
                    sizeof(ScreenPoint) * static_cast<std::size_t>(count));
    }
}

void DrawStarSphereA(double leftEdge) {
    for (int v = 0; v < StarSphereA.VertexCount; ++v) {
        const ScreenPoint& p = StarSphereA.ScreenPoints[v];
        if (StarSphereA.ViewVertices[v].z <= StarNearestViewZ || !(p.x > leftEdge)) continue;
        AddStarPoint(p.x, p.y, 255 - static_cast<std::int32_t>(StarSphereA.VertexNormals[v].x),
                     StarRedBlue);
    }
}

void DrawStarBox(std::uint8_t colours, double nearestZ, double rightEdge) {
    for (int v = 0; v < StarBox.VertexCount; ++v) {
        const double z = StarBox.BaseVertices[v].z;
        const ScreenPoint& p = StarBox.ScreenPoints[v];
        if (!(z > nearestZ) || !(p.x < rightEdge)) continue;
        AddStarPoint(p.x, p.y, RoundToInt32(StarBoxFarZ - z), colours);
    }
}
