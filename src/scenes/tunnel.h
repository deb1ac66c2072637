// tunnel.h - the stereo tunnel: two textured tube meshes, one per eye, projected once at
// set-up; each frame only scrolls the tunnel texture (TunnelTextureSlot) and renders them.
//
// Tube geometry (both meshes alike, shading mode 0, depth mode 1): vertex (a, d), a = 0..15
// around and d = 0..15 along, index 16 a + d, at (20 sin 24a deg, 20 cos 24a deg, -20 d):
// radius 20, from z = 0 to z = -300; ring 15 repeats ring 0 so the texture wraps once.
// Cell (a, d), a, d = 0..14, is faces 2 (15 a + d) and 2 (15 a + d) + 1. Corner (a, d) has
// texture coordinates (17 d, 17 a) and corner colour red = round(255 sin^2(12 d deg)), green
// and blue 0, written once and never lit again: the tube shows the texture's red, dark at
// both ends, brightest half way.
//
// TunnelMeshA holds the projection for the eye offset (-5, 0, -5), TunnelMeshB for (5, 0, -5)
// (camera at (0, 0, 10) looking at the origin, up (0, -1, 0), view scales 0.3). Each mesh's
// depth range of that projection is kept beside it and restored before it is rendered, so
// its depth bytes never come from whichever mesh the frame projected last. While the comfort
// view is on (toolkit2d/comfort.h) the scene projects both again whenever its strength has
// changed, the eyes at -+5 times the strength, and once it is off again back to +-5.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "images/textures.h"

constexpr int TunnelRings = 16;     // a: around
constexpr int TunnelRingSteps = 16; // d: along

struct TunnelRecord {
    Mesh TunnelMeshA;            // left eye's projection
    Mesh TunnelMeshB;            // right eye's projection
    double DepthMinA, DepthMaxA; // view-z range of TunnelMeshA's set-up projection
    double DepthMinB, DepthMaxB;
    float ProjectedStrength; // the comfort strength of the projections (1: the set-up's)
};
extern TunnelRecord Tunnel;

// Builds and projects both meshes; leaves the scene camera at the right eye's settings.
// Draws no random numbers.
void SetUpTunnel();

// Red corner byte of a vertex with base z: round(255 sin^2((-z) 180 / 300 deg)).
std::uint8_t TunnelCornerRed(float z);

// The scroll of the tunnel texture in the frame of DemoTime t: along and around, in texels
// modulo 256 (ScrollTexture's dx and dy).
void TunnelScrollAt(std::int32_t t, std::uint8_t& along, std::uint8_t& around);
// The texture as the tunnel leaves it after one frame at each DemoTime first..last, in a
// single cyclic shift (the shifts add up); for seeks.
void ScrollTunnelTextureOver(std::int32_t first, std::int32_t last);
