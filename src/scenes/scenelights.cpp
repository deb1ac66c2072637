// scenelights.cpp - the shared axis and room lights (see scenelights.h).
#include "scenes/scenelights.h"

#include "engine3d/lighting.h"

// Adds a weak grey light from each axis direction so that no side is left dark; AddRoomLights
// builds on it, so changes here reach the rooms too.
void AddAxisLights(Mesh& mesh) {
    static constexpr double Axes[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& a : Axes)
        AddLight(mesh, a[0], a[1], a[2], 64, 64, 64, LightDirectional, 1);
}

void AddRoomLights(Mesh& mesh) {
    AddAxisLights(mesh);
    AddLight(mesh, 0, 0, 0, 255, 255, 255, LightPoint, 1);
}
