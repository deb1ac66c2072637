// axislights.h - the six grey directional lights that the landscape, room and cube-field
// meshes share as their ambient: colour 64, 64, 64, enabled, from +x, -x, +y, -y, +z, -z
// in this order (each mesh then adds its own white light).
#pragma once

#include "engine3d/lighting.h"

inline void AddAxisLights(Mesh& mesh) {
    static constexpr double Axes[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& a : Axes)
        AddLight(mesh, a[0], a[1], a[2], 64, 64, 64, LightDirectional, 1);
}
