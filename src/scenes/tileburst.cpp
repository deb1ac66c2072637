// tileburst.cpp - tile burst (see tileburst.h).
#include "scenes/tileburst.h"

#include <cmath>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/projection.h"
#include "engine3d/renderer.h"
#include "images/textures.h"
#include "scenes/scenes.h"
#include "toolkit2d/democlock.h"

// Builds a wall of separate quads and pushes each one away from the wall's centre once its delay
// has passed. SetUpTiles makes the mesh and the delays that MoveTiles reads. MoveTiles computes
// from the base vertices and writes working ones, so its steps do not add up from frame to frame.
// The scene aims the camera, moves, projects and renders, in that order.
Mesh TileMesh;
TileBurstRecord TileBurst;

void SetUpTiles() {
    CreateMesh(TileMesh, ShadingNone, 1);
    for (int j = 0; j < TileRows; ++j)
        for (int i = 0; i < TileColumns; ++i) {
            AddVertex(TileMesh, i - 7.5, j - 4.5, 0);
            AddVertex(TileMesh, i - 6.5, j - 4.5, 0);
            AddVertex(TileMesh, i - 6.5, j - 3.5, 0);
            AddVertex(TileMesh, i - 7.5, j - 3.5, 0);
            const auto n = static_cast<std::int16_t>(TileMesh.VertexCount);
            AddFace(TileMesh, n - 4, n - 3, n - 1);
            AddFace(TileMesh, n - 3, n - 1, n - 2);
        }
    MapTexturePlanar(TileMesh, Textures.TextureSlots[CaptureTextureSlot], 1, 1.0, 1.0);
    LightMesh(TileMesh);
    BuildTileDelay();
}

void BuildTileDelay() {
    for (int j = 0; j < TileRows; ++j)
        for (int i = 0; i < TileColumns; ++i)
            TileBurst.TileDelay[j][i] = std::sqrt((i - 7.5) * (i - 7.5) + (j - 4.5) * (j - 4.5));
}

void MoveTiles(std::uint32_t e) {
    for (int j = 0; j < TileRows; ++j)
        for (int i = 0; i < TileColumns; ++i) {
            const double d = TileBurst.TileDelay[j][i];
            if (!(e > 10 * d - 10)) continue; // its time has not come
            // Starts below zero, so a tile first jumps inwards: tile (0, 0) has d = 8.75 and moves
            // from e = 78 with spread -8.5, which shifts its x by +1.3.
            const double spread = e - 10 * d + 1;
            // Relies on SetUpTiles adding the tiles row by row, four vertices each.
            const int first = 4 * (16 * j + i);
            for (int v = first; v < first + 4; ++v) {
                const Vector3& base = TileMesh.BaseVertices[v];
                Vector3& w = TileMesh.WorkVertices[v];
                w.x = static_cast<float>(base.x + (i - 7.5) / 50 * spread);
                w.y = static_cast<float>(base.y + (j - 4.5) / 50 * spread);
                w.z = static_cast<float>((e - 10 * d) / 100);
            }
        }
}

void SceneTileBurst() {
    if (!TileMesh.Faces) return; // not set up
    const auto e = static_cast<std::uint32_t>(DemoClock.DemoTime - 7310);
    Camera.ViewScaleX = 0.35;
    Camera.ViewScaleY = 0.35;
    AimSceneCamera({0, 0, 10, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}, {-0.51f, -0.51f, -6, 0});
    MoveTiles(e);
    ProjectMesh(TileMesh);
    RenderMesh(TileMesh);
}
