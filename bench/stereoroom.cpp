// stereoroom.cpp - the engine benchmarks' start-up and the stereo room frame.
#include "stereoroom.h"

#include <cstdint>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/rasterizer.h"
#include "engine3d/spans.h"

// The lambda runs on the first call only. The raster target is given the address of Work's
// storage; returning the record by move keeps that storage in place, but resizing Work later would
// leave the target pointing at freed memory.
EngineBench& Bench() {
    static EngineBench bench = [] {
        EngineBench b;
        BuildSaturatingAddTable();
        RenderTarget.Width = WorkWidth;
        RenderTarget.Height = WorkHeight;
        StartRasterizer();
        b.Work.assign(WorkPixels, BlackEmpty);
        b.Texture.resize(TexturePixels);
        // A fixed seed gives the same noise, and so the same texture, in each run.
        std::uint32_t seed = 1;
        for (int v = 0; v < 256; ++v) {
            for (int u = 0; u < 256; ++u) {
                seed = seed * 1664525u + 1013904223u;
                // Bit 7 of u ^ v picks the base 160 or 96, which makes checks of 128 x 128 texels;
                // the top five seed bits add 0 to 31, so a level stays within 96..191 and fits its
                // byte. For u = 200, v = 10 the xor is 194, bit 7 is set and the level is 160 to
                // 191.
                const std::uint32_t level = ((u ^ v) & 0x80 ? 160 : 96) + (seed >> 27);
                b.Texture[v * 256 + u] = 0xFF000000u | level << 16 | level << 8 | level;
            }
        }
        SetRasterTarget(WorkWidth, WorkHeight, 32, b.Work.data());
        return b;
    }();
    return bench;
}

Mesh& Room() {
    static Mesh room = [] {
        Mesh m;
        CreateMesh(m, ShadingSmooth, 1);
        constexpr int Cells = 9;
        constexpr double Half = 10;
        for (int wall = 0; wall < 6; ++wall) {
            // Wall 3 gives axis 1 and side +10: y is fixed while i runs along z and j along x.
            // Walls share no vertices, so base goes 0, 100, up to 500 and each index fits in 16
            // bits.
            const int axis = wall / 2;
            const double side = wall % 2 ? Half : -Half;
            const int base = m.VertexCount;
            for (int j = 0; j <= Cells; ++j) {
                for (int i = 0; i <= Cells; ++i) {
                    double p[3];
                    p[axis] = side;
                    p[(axis + 1) % 3] = -Half + 2 * Half * i / Cells;
                    p[(axis + 2) % 3] = -Half + 2 * Half * j / Cells;
                    AddVertex(m, p[0], p[1], p[2]);
                    Vector3 n = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                                 static_cast<float>(p[2]), 0};
                    NormalizeVectorExtended(n); // outward: lit from the centre
                    m.VertexNormals[m.VertexCount - 1] = n;
                }
            }
            for (int j = 0; j < Cells; ++j) {
                for (int i = 0; i < Cells; ++i) {
                    // A row holds ten vertices. With base 100, i = 4 and j = 2, a is 124 and the
                    // triangles are 124, 125, 135 and 124, 135, 134, split along their shared
                    // diagonal.
                    const int a = base + j * (Cells + 1) + i;
                    const int corners[2][3] = {{a, a + 1, a + Cells + 2},
                                               {a, a + Cells + 2, a + Cells + 1}};
                    // One texture over the whole wall, continuous across its squares.
                    auto texel = [](int cell) {
                        // Cell runs from 0 to 9, so the result goes 0, 28, up to 255; a factor of
                        // 256 would wrap the last edge to 0.
                        return static_cast<std::uint8_t>(cell * 255 / Cells);
                    };
                    const std::uint8_t uv[2][3][2] = {{{texel(i), texel(j)},
                                                       {texel(i + 1), texel(j)},
                                                       {texel(i + 1), texel(j + 1)}},
                                                      {{texel(i), texel(j)},
                                                       {texel(i + 1), texel(j + 1)},
                                                       {texel(i), texel(j + 1)}}};
                    for (int t = 0; t < 2; ++t) {
                        AddFace(m, static_cast<std::int16_t>(corners[t][0]),
                                static_cast<std::int16_t>(corners[t][1]),
                                static_cast<std::int16_t>(corners[t][2]));
                        Face& face = m.Faces[m.FaceCount - 1];
                        for (int k = 0; k < 3; ++k) {
                            face.CornerUV[k][0] = uv[t][k][0];
                            face.CornerUV[k][1] = uv[t][k][1];
                        }
                    }
                }
            }
        }
        const double directions[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                         {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
        for (const auto& d : directions) {
            AddLight(m, d[0], d[1], d[2], 64, 64, 64, LightDirectional, 1);
        }
        AddLight(m, 0, 0, 0, 255, 255, 255, LightPoint, 1);
        m.HasTexture = 1;
        m.Texture = Bench().Texture.data();
        // Comes last because it works from the normals and lights set above.
        LightMesh(m);
        return m;
    }();
    return room;
}

// Any eye other than 0 gets the right-hand offset.
void SetRoomEyeCamera(int eye) {
    Camera.ViewScaleX = 0.02;
    Camera.ViewScaleY = 0.02;
    const Vector3 position = {2, -1.5f, 1, 0};
    const Vector3 target = {-6, 3, 7, 0};
    const Vector3 up = {0, 0, 1, 0};
    SetCamera(position, target, up, {eye == 0 ? -0.2f : 0.2f, 0, -0.2f, 0});
}
