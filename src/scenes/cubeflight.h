// cubeflight.h - the flight through the second cube field: from (0, 0, -10), turns t / 8,
// t / 12, t / 10 degrees about Z, Y and X (t = DemoTime - 9100), eyes 2 to the sides.
#pragma once

#include "scenes/stereo.h"

extern const SphereFlightPath CubeFlightPath;
