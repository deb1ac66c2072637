// renderer.cpp - the mesh renderer's two passes over the faces.
#include "engine3d/renderer.h"

#include <algorithm>

#include "engine3d/camera.h"
#include "engine3d/fixedmath.h"
#include "engine3d/rasterizer.h"

RendererRecord Renderer;

namespace {

struct DepthScale {
    double Min;
    double Range;
};

// round((z - min) / range * 255), low 8 bits.
std::uint8_t DepthByte(float z, DepthScale scale) {
    return FastLowByte((z - scale.Min) / scale.Range * 255);
}

#if defined(__SSE2__)
// The depth bytes of vertices i and i + 1: the scalar steps lane by lane (SSE2 doubles round
// as scalar doubles do), then FastRoundPairToInt32.
void DepthBytePair(const Vector3* view, int i, DepthScale scale, std::uint8_t* out) {
    const __m128d z = _mm_cvtps_pd(_mm_setr_ps(view[i].z, view[i + 1].z, 0, 0));
    const __m128d x =
        _mm_mul_pd(_mm_div_pd(_mm_sub_pd(z, _mm_set1_pd(scale.Min)), _mm_set1_pd(scale.Range)),
                   _mm_set1_pd(255));
    std::int32_t first, second;
    FastRoundPairToInt32(x, first, second);
    out[i] = static_cast<std::uint8_t>(first);
    out[i + 1] = static_cast<std::uint8_t>(second);
}
#endif

const Pixel* UsableTexture(const Pixel* texture) {
    return texture != nullptr ? texture : BlankTexture.data();
}

void DrawFace(const Mesh& mesh, const Face& face, int depthBytes, DepthScale scale) {
    SelectSpan(mesh.ShadingMode, face.HasTexture, mesh.DepthMode, face.Additive);
    if (face.HasTexture != 0) {
        Rasterizer.CurrentTexture = UsableTexture(face.Texture);
    }
    // Most faces of a scene around the camera lie off the target: no corners for them.
    const ScreenPoint* points = mesh.ScreenPoints;
    if (TriangleMissesTarget(points[face.A].x, points[face.A].y, points[face.B].x, points[face.B].y,
                             points[face.C].x, points[face.C].y)) {
        return;
    }
    const std::int32_t indices[3] = {face.A, face.B, face.C};
    RasterVertex corners[3];
    for (int k = 0; k < 3; ++k) {
        const std::int32_t i = indices[k];
        RasterVertex& r = corners[k];
        r.x = mesh.ScreenPoints[i].x;
        r.y = mesh.ScreenPoints[i].y;
        r.Attributes[LaneU] = face.CornerUV[k][0];
        r.Attributes[LaneV] = face.CornerUV[k][1];
        r.Attributes[2] = 0;
        r.Attributes[3] = 0;
        r.Attributes[LaneRed] = face.CornerColours[k][0];
        r.Attributes[LaneGreen] = face.CornerColours[k][1];
        r.Attributes[LaneBlue] = face.CornerColours[k][2];
        r.Attributes[LaneDepth] =
            i < depthBytes ? Renderer.DepthBytes[i] : DepthByte(mesh.ViewVertices[i].z, scale);
    }
    DrawTriangleOnTarget(corners[0], corners[1], corners[2]);
}

} // namespace

void RenderMesh(Mesh& mesh) {
    if (mesh.HasTexture != 0) {
        Rasterizer.CurrentTexture = UsableTexture(mesh.Texture);
    }
    const DepthScale scale = {Camera.DepthMin, Camera.DepthMax - Camera.DepthMin};
    // The depth bytes of the projected vertices, once each; a face naming a vertex past
    // them (allowed within the arrays) gets its byte computed on the spot.
    const int depthBytes =
        std::clamp<int>(mesh.VertexCount + mesh.ClipVertexCount, 0, MaxMeshVertices);
    int i = 0;
#if defined(__SSE2__)
    for (; i + 1 < depthBytes; i += 2) {
        DepthBytePair(mesh.ViewVertices, i, scale, Renderer.DepthBytes);
    }
#endif
    for (; i < depthBytes; ++i) {
        Renderer.DepthBytes[i] = DepthByte(mesh.ViewVertices[i].z, scale);
    }
    const int faceCount = std::clamp<int>(mesh.FaceCount + mesh.ClipFaceCount, 0, MaxMeshFaces);
    // The additive faces second; that pass is left out when the first met none.
    bool additiveFaces = false;
    for (int pass = 0; pass < 2 && (pass == 0 || additiveFaces); ++pass) {
        const bool additivePass = pass == 1;
        for (int f = 0; f < faceCount; ++f) {
            const Face& face = mesh.Faces[f];
            additiveFaces = additiveFaces || face.Additive != 0;
            if (face.Hidden != 0 || (face.Additive != 0) != additivePass || !FaceInCapacity(face)) {
                continue;
            }
            DrawFace(mesh, face, depthBytes, scale);
        }
    }
}
