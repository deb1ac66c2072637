// tunnel.cpp - stereo tunnel: the two tube meshes and the scrolling texture (see tunnel.h).
#include "scenes/tunnel.h"

#include <cmath>

#include "engine3d/camera.h"
#include "engine3d/projection.h"
#include "engine3d/renderer.h"
#include "images/textures.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/angles.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/comfort.h"
#include "toolkit2d/democlock.h"
#include "toolkit2d/rounding.h"

// Shows a flight through a tube whose geometry never moves: the motion comes from shifting the
// texture. SetUpTunnel builds the same tube twice and projects each copy for one eye, saving the
// camera's depth range with it. SceneTunnel then scrolls the shared texture once and renders the
// two stored projections, each with its own range put back. ScrollTunnelTextureOver makes up the
// shifts of a whole run of frames, using the same TunnelScrollAt as the scene so that both agree.
TunnelRecord Tunnel;

constexpr double TunnelRadius = 20;
constexpr double TunnelStepLength = 20;
constexpr float TunnelEyeX = 5;

std::uint8_t TunnelCornerRed(float z) {
    // z = -60 gives 36 degrees, a squared sine of about 0.345 and red 88; z = -150 gives 90
    // degrees and the full 255. The square keeps the result within a byte.
    const double s = std::sin(-z * 180.0 / 300.0 * RadiansPerDegree16Digits);
    return static_cast<std::uint8_t>(RoundToInt32(255 * s * s));
}

static Pixel* TunnelTexture() {
    return Textures.TextureSlots[TunnelTextureSlot];
}

static void BuildTunnelMesh(Mesh& mesh) {
    CreateMesh(mesh, ShadingNone, 1);
    for (int a = 0; a < TunnelRings; ++a)
        for (int d = 0; d < TunnelRingSteps; ++d) {
            // Steps of 24 degrees: a = 15 reaches 360 and falls on a = 0 again, but with vertices
            // of its own, so the seam can carry v = 255 instead of jumping back to 0.
            const double angle = a * RadiansPerDegree16Digits * 360 / 15;
            AddVertex(mesh, TunnelRadius * std::sin(angle), TunnelRadius * std::cos(angle),
                      -TunnelStepLength * d);
        }
    // Vertex (a, d) is 16 a + d; the pair of cell (a, d) is faces 2 (15 a + d), + 1.
    const auto vertex = [](int a, int d) { return static_cast<std::int16_t>(16 * a + d); };
    for (int a = 0; a < TunnelRings - 1; ++a)
        for (int d = 0; d < TunnelRingSteps - 1; ++d) {
            AddFace(mesh, vertex(a, d), vertex(a + 1, d), vertex(a + 1, d + 1));
            AddFace(mesh, vertex(a, d), vertex(a, d + 1), vertex(a + 1, d + 1));
        }
    MapTexturePlanar(mesh, TunnelTexture(), 1, 1.0, 1.0);
    for (int f = 0; f < mesh.FaceCount; ++f) {
        Face& face = mesh.Faces[f];
        const std::int32_t corners[3] = {face.A, face.B, face.C};
        for (int k = 0; k < 3; ++k) {
            // Each corner takes its values from its vertex index alone, so neighbouring cells
            // agree along their shared edges. Vertex 37 is a = 2, d = 5: u = 85, v = 34, red 191
            // from z = -100.
            face.CornerColours[k][0] = TunnelCornerRed(mesh.BaseVertices[corners[k]].z);
            // Vertex index 16 a + d: u = 17 d along, v = 17 a around.
            face.CornerUV[k][0] = static_cast<std::uint8_t>(17 * (corners[k] % 16));
            face.CornerUV[k][1] = static_cast<std::uint8_t>(17 * (corners[k] / 16));
        }
    }
}

// One tube projected with the set-up camera, its eye at side * TunnelEyeX (times the comfort
// strength while the comfort view is on, SetSceneCamera); its depth range kept for its renders.
static void ProjectTunnel(Mesh& mesh, float side, double& depthMin, double& depthMax) {
    Camera.ViewScaleX = 0.3;
    Camera.ViewScaleY = 0.3;
    AimSceneCamera({0, 0, 10, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}, {side * TunnelEyeX, 0, -5, 0});
    ProjectMesh(mesh);
    depthMin = Camera.DepthMin;
    depthMax = Camera.DepthMax;
}

static void ProjectTunnels() {
    ProjectTunnel(Tunnel.TunnelMeshA, -1, Tunnel.DepthMinA, Tunnel.DepthMaxA);
    ProjectTunnel(Tunnel.TunnelMeshB, 1, Tunnel.DepthMinB, Tunnel.DepthMaxB);
}

static float TunnelStrength() {
    return Comfort.On ? Comfort.Strength : 1.0f;
}

void SetUpTunnel() {
    BuildTunnelMesh(Tunnel.TunnelMeshA);
    ProjectTunnel(Tunnel.TunnelMeshA, -1, Tunnel.DepthMinA, Tunnel.DepthMaxA);
    BuildTunnelMesh(Tunnel.TunnelMeshB);
    ProjectTunnel(Tunnel.TunnelMeshB, 1, Tunnel.DepthMinB, Tunnel.DepthMaxB);
    Tunnel.ProjectedStrength = TunnelStrength();
}

// The tubes again for the comfort strength of this frame (and back to the set-up's once it is
// off), the shared camera state left as it was.
static void FollowComfortStrength() {
    const float strength = TunnelStrength();
    if (strength == Tunnel.ProjectedStrength) return;
    const CameraRecord camera = Camera;
    const SceneSettingsRecord settings = SceneSettings;
    ProjectTunnels();
    Camera = camera;
    SceneSettings = settings;
    Tunnel.ProjectedStrength = strength;
}

static void RenderTunnelMesh(Mesh& mesh, double depthMin, double depthMax) {
    Camera.DepthMin = depthMin;
    Camera.DepthMax = depthMax;
    RenderMesh(mesh);
}

void TunnelScrollAt(std::int32_t t, std::uint8_t& along, std::uint8_t& around) {
    // The minus sign wraps in the byte: t = 6200 rounds to 6 along and 1 around, giving 250 and
    // 255, which are shifts of -6 and -1 modulo 256.
    along = static_cast<std::uint8_t>(-RoundToInt32(t / 1000.0));
    around = static_cast<std::uint8_t>(-RoundToInt32(t / 10000.0));
}

void ScrollTunnelTextureOver(std::int32_t first, std::int32_t last) {
    Pixel* texture = TunnelTexture();
    if (!texture || last < first) return;
    // Cyclic shifts add up, modulo 256 texels each way.
    std::uint8_t along = 0, around = 0;
    // Every time is rounded on its own, as in the scene, so the sum cannot be replaced by rounding
    // one total.
    for (std::int32_t t = first; t <= last; ++t) {
        std::uint8_t a, b;
        TunnelScrollAt(t, a, b);
        along = static_cast<std::uint8_t>(along + a);
        around = static_cast<std::uint8_t>(around + b);
    }
    ScrollTexture(texture, along, around);
}

void SceneTunnel() {
    if (!Tunnel.TunnelMeshA.Faces) return; // not set up
    const std::int32_t t = DemoClock.DemoTime;
    // The flight: the texture moves 6 or 7 texels along and one around, every frame, and
    // the shift accumulates in the texture itself.
    if (Pixel* texture = TunnelTexture()) {
        std::uint8_t along, around;
        TunnelScrollAt(t, along, around);
        ScrollTexture(texture, along, around);
    }

    FollowComfortStrength();
    DrawAnaglyphFrame([](AnaglyphPass pass) {
        if (pass == AnaglyphPassA) {
            RenderTunnelMesh(Tunnel.TunnelMeshA, Tunnel.DepthMinA, Tunnel.DepthMaxA);
            return;
        }
        // Only the shared camera changes; neither tube is projected again.
        SceneSettings.EyeOffset.x = -SceneSettings.EyeOffset.x;
        SetSceneCamera();
        RenderTunnelMesh(Tunnel.TunnelMeshB, Tunnel.DepthMinB, Tunnel.DepthMaxB);
    });
}
