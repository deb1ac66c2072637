// globemesh.cpp - the globe mesh shared by the globe, star-wipe and target-display scenes
// (see globemesh.h).
#include "scenes/globemesh.h"

#include <cmath>
#include <cstdint>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "images/textures.h"
#include "toolkit2d/angles.h"

// Builds a textured sphere as a grid of vertices, two triangles per cell, and lights it once. The
// steps depend on each other: the texture loops find faces by the order in which they were added,
// and the lighting comes last because it works from the finished lights and normals.
Mesh GlobeMesh;

namespace {

struct GlobeLight {
    double X, Y, Z;
    std::uint8_t Level; // red = green = blue
    std::uint8_t Enabled;
};

constexpr GlobeLight GlobeLights[] = {
    {-1, -1, 1, 255, 0}, {1, 1, 0, 255, 1}, {1, 0, 0, 64, 1},
    {-1, 0, 0, 64, 1},   {0, 1, 0, 64, 1},  {0, -1, 0, 64, 1},
};

// The largest coordinate passed in is 17 * 15 = 255, so the narrowing to a byte loses nothing.
void SetCornerUV(Face& face, int corner, int u, int v) {
    face.CornerUV[corner][0] = static_cast<std::uint8_t>(u);
    face.CornerUV[corner][1] = static_cast<std::uint8_t>(v);
}

} // namespace

void SetUpGlobe() {
    Mesh& globe = GlobeMesh;
    CreateMesh(globe, ShadingSmooth, 1);
    for (int i = 0; i < GlobeRings; ++i) {
        for (int j = 0; j < GlobeColumns; ++j) {
            // Radius of the ring at this height: 0 at i = 0 and i = 15, so each pole is 16
            // coincident vertices, and about 7.48 at i = 7.
            const double r = std::sqrt(7.5 * 7.5 - (i - 7.5) * (i - 7.5));
            const double a = j * RadiansPerDegree16Digits * 360 / 15;
            AddVertex(globe, std::sin(a) * r, i - 7.5, std::cos(a) * r);
            Vector3& base = globe.BaseVertices[globe.VertexCount - 1];
            base.x = static_cast<float>(base.x / 7.5 * GlobeRadius);
            base.y = static_cast<float>(base.y / 7.5 * GlobeRadius);
            base.z = static_cast<float>(base.z / 7.5 * GlobeRadius);
        }
    }
    for (int b = 0; b < GlobeRings - 1; ++b) {
        for (int c = 0; c < GlobeColumns - 1; ++c) {
            const int low = GlobeColumns * b + c;
            const int high = GlobeColumns * (b + 1) + c;
            AddFace(globe, static_cast<std::int16_t>(low), static_cast<std::int16_t>(high),
                    static_cast<std::int16_t>(high + 1));
            // Shares the diagonal from low to high + 1 with the first triangle but winds the other
            // way: cell 0, 0 gives 0, 16, 17 and 0, 1, 17.
            AddFace(globe, static_cast<std::int16_t>(low), static_cast<std::int16_t>(low + 1),
                    static_cast<std::int16_t>(high + 1));
        }
    }
    // Sets the texture; the loops below replace the corner coordinates of all 450 faces.
    MapTexturePlanar(globe, Textures.TextureSlots[EarthTextureSlot], 1, 1.0, 1.0);
    for (int b = 0; b < GlobeRings - 1; ++b) {
        for (int c = 0; c < GlobeColumns - 1; ++c) {
            // A band holds 15 cells of two faces, so b = 2, c = 3 is faces 66 and 67.
            Face& first = globe.Faces[30 * b + 2 * c];
            SetCornerUV(first, 0, 17 * c, 17 * b);
            SetCornerUV(first, 1, 17 * c, 17 * (b + 1));
            SetCornerUV(first, 2, 17 * (c + 1), 17 * (b + 1));
            Face& second = globe.Faces[30 * b + 2 * c + 1];
            SetCornerUV(second, 0, 17 * c, 17 * b);
            SetCornerUV(second, 1, 17 * (c + 1), 17 * b);
            SetCornerUV(second, 2, 17 * (c + 1), 17 * (b + 1));
        }
    }
    for (const GlobeLight& light : GlobeLights)
        AddLight(globe, light.X, light.Y, light.Z, light.Level, light.Level, light.Level,
                 LightDirectional, light.Enabled);
    // The sphere is centred on the origin, so a position is also its outward direction. Columns 0
    // and 15 thus get matching normals and the shading shows no seam.
    for (int v = 0; v < globe.VertexCount; ++v) {
        Vector3 normal = globe.BaseVertices[v];
        NormalizeVectorExtended(normal);
        globe.VertexNormals[v] = normal;
    }
    LightMesh(globe);
}
