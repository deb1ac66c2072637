// lighting.cpp - lights, flat and smooth shading into the faces' corner colours.
#include "engine3d/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine3d/fixedmath.h"

#include "platform/processor.h"

#if defined(VANTOREL_SSE2)
#include <emmintrin.h>
#endif

// Turns a mesh's lights into corner colours on its faces, which are rebuilt from scratch on each
// call. LightMesh picks the path by shading mode: flat goes light by light over all faces, smooth
// lights each vertex once and copies the result to the corners. Both write clamped dot products
// into the mesh's LightIntensities, then add bytes through SaturatingAddTable, so that table must
// be filled beforehand. The smooth path also uses the global LightScratch, overwritten by each
// mesh it lights, so two meshes cannot be lit smoothly at the same time.
LightScratchRecord LightScratch;

// The components are copied to locals before anything is stored, so in and out may be the same
// vector, as AddLight relies on.
bool NormalizeVectorDouble(const Vector3& in, Vector3& out) {
    const double x = in.x, y = in.y, z = in.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        return false;
    }
    out.x = static_cast<float>(x / length);
    out.y = static_cast<float>(y / length);
    out.z = static_cast<float>(z / length);
    return true;
}

// Widening before multiplying keeps each product of two floats exact; rounding enters only in the
// sums and in the final conversion to float.
float DotVector3(const Vector3& a, const Vector3& b) {
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                              static_cast<double>(a.z) * b.z);
}

Vector3 SubtractVectorsFloat(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}

void AddLight(Mesh& mesh, double x, double y, double z, std::uint8_t red, std::uint8_t green,
              std::uint8_t blue, std::uint8_t kind, std::uint8_t enabled) {
    if (mesh.LightCount >= MaxMeshLights) {
        return;
    }
    Light& light = mesh.Lights[mesh.LightCount];
    light.Vector = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0};
    // Only directional vectors are normalised here, because a point light's vector is a position
    // whose length matters. A zero direction stays zero and later gives intensity 0.
    if (kind == LightDirectional) {
        NormalizeVectorDouble(light.Vector, light.Vector);
    }
    light.Red = red;
    light.Green = green;
    light.Blue = blue;
    light.Kind = kind;
    light.Enabled = enabled;
    mesh.LightCount = static_cast<std::int16_t>(mesh.LightCount + 1);
}

namespace {

// Dot product of the two vectors normalised; 0 when either has length 0.
double NormalizedDot(const Vector3& a, const Vector3& b) {
    Vector3 na, nb;
    // na and nb are uninitialised until their call succeeds, so both results must be checked
    // before the dot product reads them.
    if (!NormalizeVectorDouble(a, na) || !NormalizeVectorDouble(b, nb)) {
        return 0;
    }
    return DotVector3(na, nb);
}

// colour := min(255, colour + round(intensity * c) mod 256) for the three channels.
inline void AddLightColour(std::uint8_t colour[3], double intensity, const Light& light) {
    const std::uint8_t channels[3] = {light.Red, light.Green, light.Blue};
    for (int k = 0; k < 3; ++k) {
        // With intensity 0.5 and a channel of 255, 127.5 rounds to the even 128; a colour already
        // at 200 then saturates to 255. The table row is the old colour, the column the added
        // byte.
        const std::uint8_t n = FastLowByte(intensity * channels[k]);
        colour[k] = SaturatingAddTable[colour[k] * 256 + n];
    }
}

// An enabled light of a kind that adds light.
bool LightShines(const Light& light) {
    return light.Enabled != 0 && (light.Kind == LightDirectional || light.Kind == LightPoint);
}

// Flat shading of the faces by one shining light.
void LightFacesFlat(Mesh& mesh, const Light& light, int faceCount) {
    double* intensity = mesh.LightIntensities;
    Vector3 direction;
    const bool directional = light.Kind == LightDirectional;
    const bool hasDirection = NormalizeVectorDouble(light.Vector, direction);
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = mesh.Faces[f];
        double value = 0;
        if (directional) {
            value = hasDirection ? DotVector3(direction, face.Normal) : 0;
        } else if (FaceInCapacity(face)) {
            const Vector3& a = mesh.WorkVertices[face.A];
            const Vector3& b = mesh.WorkVertices[face.B];
            const Vector3& c = mesh.WorkVertices[face.C];
            const Vector3 centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3,
                                    (a.z + b.z + c.z) / 3, 0};
            const Vector3 toSurface = SubtractVectorsFloat(centre, light.Vector);
            value = NormalizedDot(face.Normal, toSurface);
        }
        intensity[f] = std::max(value, 0.0);
    }
    for (int f = 0; f < faceCount; ++f) {
        Face& face = mesh.Faces[f];
        AddLightColour(face.CornerColours[0], intensity[f], light);
        std::memcpy(face.CornerColours[1], face.CornerColours[0], 3);
        std::memcpy(face.CornerColours[2], face.CornerColours[0], 3);
    }
}

#if defined(VANTOREL_SSE2)
// Two vertices at a time: the scalar steps in the same order per lane (SSE2 doubles round as
// scalar doubles do, and _mm_cvtpd_ps as a cast to float), so the same IEEE results.

// A light's vector and colour bytes in both lanes, made once per light.
struct LightLanes {
    __m128d X, Y, Z;
    __m128d RedGreen; // red low, green high
    __m128d Blue;
};

LightLanes MakeLightLanes(const Light& light) {
    return {_mm_set1_pd(light.Vector.x), _mm_set1_pd(light.Vector.y), _mm_set1_pd(light.Vector.z),
            _mm_set_pd(light.Green, light.Red), _mm_set1_pd(light.Blue)};
}

// AddLightColour of the two vertices whose colours start at colours[0] (four bytes each,
// the fourth kept 0), their intensities in the lanes. The same products intensity * byte;
// for |x| < 2^31 the low 32 bits of x + 1.5 * 2^52 are FastRoundToInt32(x), so its low byte
// is FastLowByte(x); the bytes are added with saturation, as the table adds. A pair with
// an intensity of 2^23 or more in size, or a NaN, whose products could leave the int32
// range, goes the scalar way.
inline void AddLightColourPair(std::uint8_t (*colours)[4], __m128d intensity,
                               const LightLanes& lanes, const Light& light) {
    const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), intensity);
    if (_mm_movemask_pd(_mm_cmplt_pd(size, _mm_set1_pd(8388608.0))) != 3) {
        double values[2];
        _mm_storeu_pd(values, intensity);
        AddLightColour(colours[0], values[0], light);
        AddLightColour(colours[1], values[1], light);
        return;
    }
    const __m128d shifter = _mm_set1_pd(RoundingShifter);
    // Per lane (low 32 bits, high 32 bits): first red, green; blues; second red, green.
    const __m128 first = _mm_castpd_ps(
        _mm_add_pd(_mm_mul_pd(_mm_unpacklo_pd(intensity, intensity), lanes.RedGreen), shifter));
    const __m128 blues = _mm_castpd_ps(_mm_add_pd(_mm_mul_pd(intensity, lanes.Blue), shifter));
    const __m128 second = _mm_castpd_ps(
        _mm_add_pd(_mm_mul_pd(_mm_unpackhi_pd(intensity, intensity), lanes.RedGreen), shifter));
    const __m128i low = _mm_set_epi32(0, 0xFF, 0xFF, 0xFF);
    const __m128i a =
        _mm_and_si128(_mm_castps_si128(_mm_shuffle_ps(first, blues, _MM_SHUFFLE(0, 0, 2, 0))), low);
    const __m128i b = _mm_and_si128(
        _mm_castps_si128(_mm_shuffle_ps(second, blues, _MM_SHUFFLE(0, 2, 2, 0))), low);
    const __m128i words = _mm_packs_epi32(a, b);
    const __m128i bytes = _mm_packus_epi16(words, words);
    const __m128i held = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(colours));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(colours), _mm_adds_epu8(held, bytes));
}

// Vertices v and v + 1 under a directional light, as the scalar loop: where the base vertex
// is flagged, intensity max(DotVector3(light, normal), 0) (0 only for a dot below 0, so a
// NaN stays, as std::max keeps it); else the intensity held. Then the light's colour added.
inline void LightDirectionalPair(const Vector3* normals, const Vector3* base, double* intensity,
                                 std::uint8_t (*colours)[4], const LightLanes& lanes,
                                 const Light& light) {
    const __m128 a = _mm_loadu_ps(&normals[0].x);
    const __m128 b = _mm_loadu_ps(&normals[1].x);
    const __m128 xy = _mm_unpacklo_ps(a, b); // ax bx ay by
    const __m128d x = _mm_cvtps_pd(xy);
    const __m128d y = _mm_cvtps_pd(_mm_movehl_ps(xy, xy));
    const __m128d z = _mm_cvtps_pd(_mm_unpackhi_ps(a, b));
    const __m128d sum = _mm_add_pd(_mm_mul_pd(lanes.X, x), _mm_mul_pd(lanes.Y, y));
    const __m128d dot = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_add_pd(sum, _mm_mul_pd(lanes.Z, z))));
    const __m128d lit = _mm_max_pd(_mm_setzero_pd(), dot);
    const __m128d flagged =
        _mm_castsi128_pd(_mm_set_epi64x(-static_cast<std::int64_t>(base[1].flag != 0),
                                        -static_cast<std::int64_t>(base[0].flag != 0)));
    const __m128d value =
        _mm_or_pd(_mm_and_pd(flagged, lit), _mm_andnot_pd(flagged, _mm_loadu_pd(intensity)));
    _mm_storeu_pd(intensity, value);
    AddLightColourPair(colours, value, lanes, light);
}
#endif

// Smooth shading. Every corner starts at black and adds, per shining light, the light of
// its vertex's intensity, so the corners of one vertex all end with the same colour: it is
// lit once per vertex (LightScratch) and copied to them. A vertex at or past vertexCount
// (allowed within the arrays) gets no new intensity, so its corners add the light of the
// intensity it holds, one light after another.
void LightMeshSmooth(Mesh& mesh, int faceCount, int vertexCount, int lightCount) {
    double* intensity = mesh.LightIntensities;
    std::uint8_t(*colours)[4] = LightScratch.VertexColours;
    std::memset(colours, 0, sizeof colours[0] * static_cast<std::size_t>(vertexCount));
    for (int l = 0; l < lightCount; ++l) {
        const Light& light = mesh.Lights[l];
        if (!LightShines(light)) {
            continue;
        }
        const bool directional = light.Kind == LightDirectional;
        int v = 0;
#if defined(VANTOREL_SSE2)
        if (directional) {
            const LightLanes lanes = MakeLightLanes(light);
            const Vector3* normals = mesh.VertexNormals;
            const Vector3* base = mesh.BaseVertices;
            for (; v + 1 < vertexCount; v += 2) {
                LightDirectionalPair(normals + v, base + v, intensity + v, colours + v, lanes,
                                     light);
            }
        }
#endif
        for (; v < vertexCount; ++v) {
            if (directional) {
                if (mesh.BaseVertices[v].flag != 0) {
                    intensity[v] =
                        std::max<double>(DotVector3(light.Vector, mesh.VertexNormals[v]), 0);
                }
            } else {
                const Vector3 toSurface = SubtractVectorsFloat(mesh.WorkVertices[v], light.Vector);
                intensity[v] = std::max(NormalizedDot(mesh.VertexNormals[v], toSurface), 0.0);
            }
            AddLightColour(colours[v], intensity[v], light);
        }
    }
    Face* faces = mesh.Faces;
    const auto lit = static_cast<std::uint32_t>(vertexCount);
    for (int f = 0; f < faceCount; ++f) {
        Face& face = faces[f];
        // Three lit vertices (so inside the arrays): four bytes at a time, each corner's spare
        // byte overwritten by the next corner.
        if (static_cast<std::uint32_t>(face.A) < lit && static_cast<std::uint32_t>(face.B) < lit &&
            static_cast<std::uint32_t>(face.C) < lit) {
            std::uint8_t* corners = &face.CornerColours[0][0];
            std::memcpy(corners, colours[face.A], 4);
            std::memcpy(corners + 3, colours[face.B], 4);
            std::memcpy(corners + 6, colours[face.C], 3);
            continue;
        }
        if (!FaceInCapacity(face)) {
            std::memset(face.CornerColours, 0, sizeof face.CornerColours);
            continue;
        }
        const std::int32_t corners[3] = {face.A, face.B, face.C};
        for (int k = 0; k < 3; ++k) {
            const std::int32_t i = corners[k];
            if (i < vertexCount) {
                std::memcpy(face.CornerColours[k], colours[i], 3);
                continue;
            }
            std::memset(face.CornerColours[k], 0, 3);
            for (int l = 0; l < lightCount; ++l) {
                if (LightShines(mesh.Lights[l])) {
                    AddLightColour(face.CornerColours[k], intensity[i], mesh.Lights[l]);
                }
            }
        }
    }
}

} // namespace

void LightMesh(Mesh& mesh) {
    // The counts are plain fields that other code can write, so they are clamped to the array
    // capacities before any loop uses them.
    const int faceCount = std::clamp<int>(mesh.FaceCount, 0, MaxMeshFaces);
    const int vertexCount = std::clamp<int>(mesh.VertexCount, 0, MaxMeshVertices);
    const int lightCount = std::clamp<int>(mesh.LightCount, 0, MaxMeshLights);
    if (mesh.ShadingMode == ShadingSmooth) {
        LightMeshSmooth(mesh, faceCount, vertexCount, lightCount);
        return;
    }
    const std::uint8_t start = mesh.ShadingMode == ShadingNone ? 255 : 0;
    for (int f = 0; f < faceCount; ++f) {
        std::memset(mesh.Faces[f].CornerColours, start, sizeof mesh.Faces[f].CornerColours);
    }
    // White faces stop here, and so does a mode that is none of the three known ones, whose faces
    // stay black.
    if (mesh.ShadingMode != ShadingFlat) {
        return;
    }
    for (int l = 0; l < lightCount; ++l) {
        if (LightShines(mesh.Lights[l])) {
            LightFacesFlat(mesh, mesh.Lights[l], faceCount);
        }
    }
}
