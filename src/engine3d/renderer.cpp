// renderer.cpp - the mesh renderer's two passes over the faces.
#include "engine3d/renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/fixedmath.h"
#include "engine3d/rasterizer.h"
#include "platform/processor.h"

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

#if defined(VANTOREL_SSE2)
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

// One corner as DrawTriangle takes it. The attribute bytes (u, v, 0, 0, red, green, blue,
// depth) are stored as one 8-byte word: the rasterizer loads them as one, and a load that
// several narrower stores would have to make up waits until they have left the store queue.
inline void SetCorner(RasterVertex& r, ScreenPoint point, const std::uint8_t* uv,
                      const std::uint8_t* colour, std::uint8_t depth) {
    r.x = point.x;
    r.y = point.y;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t word = uv[0] | static_cast<std::uint64_t>(uv[1]) << 8 |
                                   static_cast<std::uint64_t>(colour[0]) << 32 |
                                   static_cast<std::uint64_t>(colour[1]) << 40 |
                                   static_cast<std::uint64_t>(colour[2]) << 48 |
                                   static_cast<std::uint64_t>(depth) << 56;
        std::memcpy(r.Attributes, &word, sizeof word);
    } else {
        const std::uint8_t bytes[LaneCount] = {uv[0],     uv[1],     0,         0,
                                               colour[0], colour[1], colour[2], depth};
        std::memcpy(r.Attributes, bytes, sizeof bytes);
    }
}

// The faces of one pass: each visited face (visible, of this pass, inside the arrays) makes
// its texture current and selects its span, and is drawn unless TriangleMissesTarget. The
// span depends only on the face's HasTexture within a pass, so both are looked up once and
// CurrentSpan is set where a face is drawn and after the last visited face. Returns whether
// a face of the mesh is additive. Flattened: the compiler leaves TriangleMissesTarget a call
// otherwise.
[[gnu::flatten]] bool DrawPass(const Mesh& mesh, int faceCount, bool additivePass, int depthBytes,
                               DepthScale scale) {
    const std::uint8_t additive = additivePass ? 1 : 0;
    const SpanFunction plain = SpanFor(mesh.ShadingMode, 0, mesh.DepthMode, additive);
    const SpanFunction textured = SpanFor(mesh.ShadingMode, 1, mesh.DepthMode, additive);
    SpanFunction last = nullptr; // the span of the last visited face
    const ScreenPoint* points = mesh.ScreenPoints;
    bool additiveFaces = false;
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = mesh.Faces[f];
        additiveFaces = additiveFaces || face.Additive != 0;
        if (face.Hidden != 0 || (face.Additive != 0) != additivePass || !FaceInCapacity(face)) {
            continue;
        }
        last = face.HasTexture != 0 ? textured : plain;
        if (face.HasTexture != 0) {
            Rasterizer.CurrentTexture = UsableTexture(face.Texture);
        }
        // Most faces of a scene around the camera lie off the target: no corners for them.
        const ScreenPoint a = points[face.A], b = points[face.B], c = points[face.C];
        if (TriangleMissesTarget(a.x, a.y, b.x, b.y, c.x, c.y)) {
            continue;
        }
        const auto depth = [&](std::int32_t i) {
            return i < depthBytes ? Renderer.DepthBytes[i]
                                  : DepthByte(mesh.ViewVertices[i].z, scale);
        };
        RasterVertex corners[3];
        SetCorner(corners[0], a, face.CornerUV[0], face.CornerColours[0], depth(face.A));
        SetCorner(corners[1], b, face.CornerUV[1], face.CornerColours[1], depth(face.B));
        SetCorner(corners[2], c, face.CornerUV[2], face.CornerColours[2], depth(face.C));
        Rasterizer.CurrentSpan = last;
        DrawTriangleOnTarget(corners[0], corners[1], corners[2]);
    }
    if (last != nullptr) {
        Rasterizer.CurrentSpan = last;
    }
    return additiveFaces;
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
#if defined(VANTOREL_SSE2)
    for (; i + 1 < depthBytes; i += 2) {
        DepthBytePair(mesh.ViewVertices, i, scale, Renderer.DepthBytes);
    }
#endif
    for (; i < depthBytes; ++i) {
        Renderer.DepthBytes[i] = DepthByte(mesh.ViewVertices[i].z, scale);
    }
    const int faceCount = std::clamp<int>(mesh.FaceCount + mesh.ClipFaceCount, 0, MaxMeshFaces);
    // The additive faces second; that pass is left out when the first met none.
    if (DrawPass(mesh, faceCount, false, depthBytes, scale)) {
        DrawPass(mesh, faceCount, true, depthBytes, scale);
    }
}
