// logo.h - the group logo turning before a very close, narrow camera.
//
// LogoMesh: "data\3d\kb.ase", centred by the reader at (0, 0, -300), turned there by
// RotateX 90 and RotateY 45 degrees about its own centre, smooth-shaded, planar-mapped with
// the venusmap texture (VenusmapTextureSlot) from the turned positions, one white
// directional light from (10, 3, -1). Each frame rebuilds its working vertices from the base ones
// (spin T degrees about the vertical axis through its centre, then a tilt of -30 degrees), its
// normals and its corner colours, so the light stays fixed while the logo turns under it.
//
// SetUpLogo runs once in MasterSetup (step 16); a missing file ends the program with a
// run-time error.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

constexpr float LogoCentreZ = -300; // where the reader leaves the logo's centre

extern Mesh LogoMesh;

void SetUpLogo();

// The logo's working vertices, normals and corner colours at DemoTime t: the working
// vertices reset from the base ones, spun and tilted about the logo's centre, then the
// normals computed again and the mesh lit; the frame's camera and drawing come after.
void PoseLogo(std::int32_t t);
