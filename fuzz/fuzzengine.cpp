// fuzzengine.cpp - the shared mesh and frame stages of the fuzz targets.
#include "fuzzengine.h"

#include <vector>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "engine3d/rasterizer.h"
#include "engine3d/renderer.h"

namespace {

// The static initializer runs once, on the first call, so the add table, target size and
// rasterizer are set up before a mesh is created or drawn; later calls return the same buffer.
std::vector<Pixel>& Picture() {
    static std::vector<Pixel> picture = [] {
        BuildSaturatingAddTable();
        RenderTarget.Width = WorkWidth;
        RenderTarget.Height = WorkHeight;
        StartRasterizer();
        return std::vector<Pixel>(WorkPixels, BlackEmpty);
    }();
    return picture;
}

} // namespace

Mesh& FuzzMesh(std::uint8_t shadingMode) {
    Picture();
    static Mesh mesh;
    static bool created = false;
    if (!created) {
        CreateMesh(mesh, shadingMode, 1);
        created = true;
    }
    // Emptying resets only the counts, so the arrays still hold the previous input's values beyond
    // them.
    mesh.VertexCount = 0;
    mesh.FaceCount = 0;
    mesh.LightCount = 0;
    mesh.HasTexture = 0;
    mesh.ShadingMode = shadingMode;
    return mesh;
}

void RunFrameStages(Mesh& mesh) {
    std::vector<Pixel>& picture = Picture();
    SetRasterTarget(WorkWidth, WorkHeight, 32, picture.data());
    FillBuffer(picture.data(), BlackEmpty);
    // Replaces whatever mode FuzzMesh or the reader left, so both shading paths run for every
    // input.
    mesh.ShadingMode = ShadingSmooth;
    ComputeMeshNormals(mesh);
    AddLight(mesh, 0, 0, 0, 255, 255, 255, LightPoint, 1);
    AddLight(mesh, 1, 1, 0, 64, 64, 64, LightDirectional, 1);
    LightMesh(mesh);
    SetDefaultCamera();
    ProjectMesh(mesh);
    RenderMesh(mesh);
    // The flat pass lights again but reuses the normals and projection from above, and draws over
    // the smooth picture without clearing it.
    mesh.ShadingMode = ShadingFlat;
    LightMesh(mesh);
    RenderMesh(mesh);
}

void DrawMeshAsIs(Mesh& mesh) {
    std::vector<Pixel>& picture = Picture();
    SetRasterTarget(WorkWidth, WorkHeight, 32, picture.data());
    FillBuffer(picture.data(), BlackEmpty);
    SetDefaultCamera();
    ProjectMesh(mesh);
    RenderMesh(mesh);
}
