// cubefield.cpp - the two cube fields, their stars and their stereo frame (see cubefield.h).
#include "scenes/cubefield.h"

#include "engine3d/asereader.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "engine3d/renderer.h"
#include "images/textures.h"
#include "scenes/scenelights.h"
#include "scenes/stars.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"

Mesh CubeFieldMesh;
Mesh CubeFieldMesh2;

namespace {

constexpr float StarNearestZ = 30; // star points at view z <= 30 are not drawn

} // namespace

// The corner coordinates are built in three steps whose order matters: the planar mapping, the
// whole texture on cube 0's first two faces, then the copy from each cube's first two faces to its
// other ten.
void SetUpCubeField(Mesh& mesh, const char* fileName) {
    ReadAseMesh(fileName, mesh, 1, 1);
    CentreMesh(mesh);
    ResetMeshVertices(mesh);
    mesh.ShadingMode = ShadingSmooth;
    AddRoomLights(mesh);
    MapTexturePlanar(mesh, Textures.TextureSlots[VolcrckTextureSlot], 1, 0.25, 0.25);
    Face* faces = mesh.Faces;
    static const std::uint8_t whole[2][3][2] = {{{0, 0}, {255, 0}, {255, 255}},
                                                {{0, 0}, {255, 255}, {0, 255}}};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 2; ++c) {
            faces[0].CornerUV[k][c] = whole[0][k][c];
            faces[1].CornerUV[k][c] = whole[1][k][c];
        }
    for (int c = 0; c < CubeFieldCubes; ++c) {
        const int first = CubeFieldFacesPerCube * c;
        // Even offsets copy face first, odd ones first + 1: in cube 2, face 31 takes its corners
        // from face 25. Starting at first + 2 leaves both sources untouched.
        for (int f = first + 2; f < first + CubeFieldFacesPerCube; ++f)
            for (int k = 0; k < 3; ++k)
                for (int u = 0; u < 2; ++u)
                    faces[f].CornerUV[k][u] = faces[first + (f - first) % 2].CornerUV[k][u];
    }
    for (int c = 0; c < CubeFieldCubes; ++c) {
        // The draw comes before the skip, so a cube uses one value whatever the outcome; another
        // count would shift what later users of the generator get.
        if (RandomBelow(3) != 0) continue;
        const int first = CubeFieldFacesPerCube * c;
        for (int f = first; f < first + CubeFieldFacesPerCube; ++f)
            faces[f].Additive = 1;
    }
    LightMesh(mesh);
}

void DrawCubeFieldStars() {
    const Mesh& stars = StarSphereB;
    for (int v = 0; v < stars.VertexCount; ++v) {
        if (!(stars.ViewVertices[v].z > StarNearestZ)) continue;
        // The star's brightness is kept in the x of its normal: 55 there adds red 200.
        const int b = static_cast<int>(stars.VertexNormals[v].x);
        AddStarPoint(stars.ScreenPoints[v].x, stars.ScreenPoints[v].y, 255 - b, StarRed);
    }
}

void RenderCubeFieldStereo(Mesh& field, float passBEyeX) {
    DrawAnaglyphFrame([&](AnaglyphPass pass) {
        AimStereoPass(pass, passBEyeX);
        if (pass == AnaglyphPassA) {
            ResetMeshVertices(StarSphereB);
            ProjectMesh(StarSphereB);
        }
        DrawCubeFieldStars();
        // Pass B projects the same working vertices again for the other eye, so pass A must have
        // run first.
        if (pass == AnaglyphPassA) ResetMeshVertices(field);
        ProjectMesh(field);
        RenderMesh(field);
    });
}
