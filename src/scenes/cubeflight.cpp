// cubeflight.cpp - flight through the second cube field: the credits' flight, closer to the
// centre and faster, without portraits or captions.
#include "scenes/cubeflight.h"

#include "scenes/cubefield.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "toolkit2d/democlock.h"

const SphereFlightPath CubeFlightPath = {{0, 0, -10, 0}, 8, 12, 10, 2};

void SceneCubeFlight() {
    if (CubeFieldMesh2.Faces == nullptr || StarSphereB.WorkVertices == nullptr) return;
    SphereFlightCamera(CubeFlightPath, DemoClock.DemoTime - 9100);
    RenderCubeFieldStereo(CubeFieldMesh2, CubeFlightPath.EyeX);
}
