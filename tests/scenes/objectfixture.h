// objectfixture.h - what the object-scene tests share: the program started on the minimal
// data folder of testsupport (StartupLoad, the image set-up, the star spheres) and the
// object scenes' set-ups run once in their MasterSetup order.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit2d/buffers.h"

// Starts everything once; every call points the shared buffers and the raster target
// back at the start-up's own (other tests point them elsewhere) and fills WorkBuffer and
// ScratchBuffer with 0xFF000000; the texture slots too are those of the start-up.
void StartObjectScenes();

// DemoClock.DemoTime := t.
void SetObjectTime(std::int32_t t);

// The minimal data folder the fixture runs on.
const std::string& ObjectDataFolder();

// The number of NextRandom calls that lead from seed `from` to seed `to`, or -1 if more
// than limit.
int DrawsBetween(std::uint32_t from, std::uint32_t to, int limit);
