// lighting.cpp - lights, flat and smooth shading into the faces' corner colours.
#include "engine3d/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine3d/fixedmath.h"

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
    // direction is left unset for a zero vector, so hasDirection must be tested before it is read.
    const bool hasDirection = NormalizeVectorDouble(light.Vector, direction);
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = mesh.Faces[f];
        double value = 0;
        if (directional) {
            // The normal is used at its stored length here, so that length scales the brightness;
            // the point light branch normalises it instead.
            value = hasDirection ? DotVector3(direction, face.Normal) : 0;
        } else if (FaceInCapacity(face)) {
            const Vector3& a = mesh.WorkVertices[face.A];
            const Vector3& b = mesh.WorkVertices[face.B];
            const Vector3& c = mesh.WorkVertices[face.C];
            const Vector3 centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3,
                                    (a.z + b.z + c.z) / 3, 0};
            // A light at (0, 0, -10) and a centre at the origin give (0, 0, 10), so a normal of
            // (0, 0, 1) is fully lit and one of (0, 0, -1) is clamped to 0.
            const Vector3 toSurface = SubtractVectorsFloat(centre, light.Vector);
            value = NormalizedDot(face.Normal, toSurface);
        }
        intensity[f] = std::max(value, 0.0);
    }
    for (int f = 0; f < faceCount; ++f) {
        Face& face = mesh.Faces[f];
        AddLightColour(face.CornerColours[0], intensity[f], light);
        // Corner 0 is the accumulator; the other two are overwritten with it, which keeps the face
        // one flat colour after every light.
        std::memcpy(face.CornerColours[1], face.CornerColours[0], 3);
        std::memcpy(face.CornerColours[2], face.CornerColours[0], 3);
    }
}

// Smooth shading. Every corner starts at black and adds, per shining light, the light of
// its vertex's intensity, so the corners of one vertex all end with the same colour: it is
// lit once per vertex (LightScratch) and copied to them. A vertex at or past vertexCount
// (allowed within the arrays) gets no new intensity, so its corners add the light of the
// intensity it holds, one light after another.
void LightMeshSmooth(Mesh& mesh, int faceCount, int vertexCount, int lightCount) {
    double* intensity = mesh.LightIntensities;
    std::uint8_t(*colours)[3] = LightScratch.VertexColours;
    std::memset(colours, 0, sizeof colours[0] * static_cast<std::size_t>(vertexCount));
    for (int l = 0; l < lightCount; ++l) {
        const Light& light = mesh.Lights[l];
        if (!LightShines(light)) {
            continue;
        }
        const bool directional = light.Kind == LightDirectional;
        for (int v = 0; v < vertexCount; ++v) {
            if (directional) {
                // AddFace sets this flag on the vertices it names, so the dot product is skipped
                // for vertices it never marked.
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
    for (int f = 0; f < faceCount; ++f) {
        Face& face = mesh.Faces[f];
        // Such a face must not index the vertex arrays; it is left black rather than keeping old
        // colours.
        if (!FaceInCapacity(face)) {
            std::memset(face.CornerColours, 0, sizeof face.CornerColours);
            continue;
        }
        const std::int32_t corners[3] = {face.A, face.B, face.C};
        for (int k = 0; k < 3; ++k) {
            const std::int32_t i = corners[k];
            // Only entries below vertexCount were cleared and lit in this call; beyond them
            // VertexColours may hold another mesh's colours.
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
