// meshwriters.cpp - model records, their normals, and the ASE, PDO and 3SB file writers.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "meshes.h"

// Builds triangle models in memory and turns them into three file formats: ASE text and the binary
// PDO and 3SB layouts. The Add functions and AppendModel fill an object's vertex and face lists;
// faces refer to vertices by index, so those indices must lie inside the list before normals or
// files are made. Normals are worked out on demand from area-weighted cross products. FormatAse
// takes them per face corner, respecting smoothing groups, while FormatPdo takes one per vertex.
// Format3sb works from plain vertex and quad lists instead. The writers fill a whole buffer and
// leave saving it to the caller.
double Dot(ModelVec a, ModelVec b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

ModelVec Cross(ModelVec a, ModelVec b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

double Length(ModelVec a) {
    return std::sqrt(Dot(a, a));
}

// A vector no longer than 1e-12 becomes exactly zero instead of being divided by almost nothing.
// Callers rely on this: they test for a length of 0 to find a missing direction.
ModelVec Normalised(ModelVec a) {
    const double length = Length(a);
    return length > 1e-12 ? a * (1 / length) : ModelVec{0, 0, 0};
}

// Returns the index of the new vertex, which is what the triangle and quad functions expect. Equal
// positions are not merged, so one point can exist several times with different u and v.
int AddModelVertex(ModelObject& object, ModelVec p, double u, double v) {
    object.Vertices.push_back({p, u, v});
    return int(object.Vertices.size()) - 1;
}

void AddModelTriangle(ModelObject& object, int a, int b, int c, int smoothing, int texture) {
    object.Faces.push_back({a, b, c, smoothing, texture, 1, 1, 1});
}

// Splits the quad along p0-p2, so the corners must run round the outline to give both halves the
// same winding. The diagonal's edge flag is 0 in each half: it is side CA of the first triangle
// and side AB of the second.
void AddModelQuad(ModelObject& object, int p0, int p1, int p2, int p3, int smoothing, int texture) {
    object.Faces.push_back({p0, p1, p2, smoothing, texture, 1, 1, 0});
    object.Faces.push_back({p0, p2, p3, smoothing, texture, 0, 1, 1});
}

// source must be a different object, because the loop walks source.Faces while object.Faces grows.
void AppendModel(ModelObject& object, const ModelObject& source) {
    // Taken before the insert, while it is still the index the first copied vertex will get. With
    // 8 vertices already present, a source face 0 1 2 becomes 8 9 10.
    const int base = int(object.Vertices.size());
    object.Vertices.insert(object.Vertices.end(), source.Vertices.begin(), source.Vertices.end());
    for (ModelFace face : source.Faces) {
        face.A += base;
        face.B += base;
        face.C += base;
        object.Faces.push_back(face);
    }
}

// Keeps the remaining vertices in their order and renumbers the faces to match. index first holds
// marks (-1 unused, 0 used), then new positions: if faces use vertices 0, 2 and 4 of five, it ends
// as 0, -1, 1, -1, 2.
void RemoveUnusedVertices(ModelObject& object) {
    std::vector<int> index(object.Vertices.size(), -1);
    for (const ModelFace& face : object.Faces)
        index[std::size_t(face.A)] = index[std::size_t(face.B)] = index[std::size_t(face.C)] = 0;
    std::vector<ModelVertex> kept;
    for (std::size_t v = 0; v < index.size(); ++v)
        if (index[v] == 0) {
            // Overwrites only the slot just tested, so the slots still ahead hold their plain 0 or
            // -1 marks.
            index[v] = int(kept.size());
            kept.push_back(object.Vertices[v]);
        }
    for (ModelFace& face : object.Faces) {
        face.A = index[std::size_t(face.A)];
        face.B = index[std::size_t(face.B)];
        face.C = index[std::size_t(face.C)];
    }
    object.Vertices = kept;
}

// (B - A) x (C - A): twice the area, along the outward normal.
static ModelVec AreaNormal(const ModelObject& object, const ModelFace& face) {
    const ModelVec a = object.Vertices[face.A].P;
    return Cross(object.Vertices[face.B].P - a, object.Vertices[face.C].P - a);
}

ModelVec ModelFaceNormal(const ModelObject& object, const ModelFace& face) {
    // Corners on one line (to rounding) have no direction of their own.
    const ModelVec a = object.Vertices[face.A].P;
    // The cross product's length is this product times the sine of the angle at A, so the test
    // below compares that sine with 1e-9 and works the same for tiny and huge models. Coincident
    // corners give 0 on both sides and also count as having no direction.
    const double edges =
        Length(object.Vertices[face.B].P - a) * Length(object.Vertices[face.C].P - a);
    const ModelVec n = AreaNormal(object, face);
    return Length(n) <= 1e-9 * edges ? ModelVec{0, 0, 0} : Normalised(n);
}

// For each vertex, the faces that use it, in face order.
static std::vector<std::vector<int>> FacesOfVertices(const ModelObject& object) {
    std::vector<std::vector<int>> faces(object.Vertices.size());
    for (int f = 0; f < int(object.Faces.size()); ++f) {
        const ModelFace& face = object.Faces[f];
        faces[face.A].push_back(f);
        // A face that repeats a vertex is listed once for it, so no list holds duplicates.
        if (face.B != face.A) faces[face.B].push_back(f);
        if (face.C != face.A && face.C != face.B) faces[face.C].push_back(f);
    }
    return faces;
}

// Returns three normals per face, with corner k of face f at 3 * f + k. Smoothing 0 means a flat
// face; other values blend only with faces of the same number that share the vertex index.
// Vertices that merely share a position are not blended.
std::vector<ModelVec> ModelCornerNormals(const ModelObject& object) {
    const std::vector<std::vector<int>> users = FacesOfVertices(object);
    std::vector<ModelVec> corners(object.Faces.size() * 3);
    for (int f = 0; f < int(object.Faces.size()); ++f) {
        const ModelFace& face = object.Faces[f];
        const int vertices[3] = {face.A, face.B, face.C};
        for (int k = 0; k < 3; ++k) {
            ModelVec sum = {0, 0, 0};
            if (face.Smoothing == 0) {
                sum = AreaNormal(object, face);
            } else {
                // The summed normals are not yet unit length, so larger faces weigh more. A face
                // of area 3 facing +Z and one of area 1 facing +X add up to (2, 0, 6), which
                // normalises to about (0.32, 0, 0.95).
                for (int g : users[vertices[k]])
                    if (object.Faces[g].Smoothing == face.Smoothing)
                        sum = sum + AreaNormal(object, object.Faces[g]);
            }
            corners[3 * f + k] = Normalised(sum);
        }
        // A corner whose faces have no area (a point on a straight outline) takes the normal
        // of the face's other corners.
        const ModelVec all = corners[3 * f] + corners[3 * f + 1] + corners[3 * f + 2];
        // The sum was taken before any corner is replaced, so the result does not depend on corner
        // order. If all three corners are zero, they stay zero.
        for (int k = 0; k < 3; ++k)
            if (Length(corners[3 * f + k]) == 0) corners[3 * f + k] = Normalised(all);
    }
    return corners;
}

// Smoothing groups play no part here: every face using a vertex counts. A vertex without faces
// gets a zero normal, unless weld finds a used one at the same position.
std::vector<ModelVec> ModelVertexNormals(const ModelObject& object, bool weld) {
    std::vector<ModelVec> normals(object.Vertices.size(), ModelVec{0, 0, 0});
    const std::vector<std::vector<int>> users = FacesOfVertices(object);
    for (std::size_t v = 0; v < normals.size(); ++v)
        for (int f : users[v])
            normals[v] = normals[v] + AreaNormal(object, object.Faces[f]);
    if (weld) {
        // Vertices at one position share the sum of all their faces.
        std::map<std::array<double, 3>, ModelVec> sums;
        // Two passes are needed, since a sum is complete only after the last vertex. Positions
        // must match exactly; a difference from rounding keeps them apart.
        for (std::size_t v = 0; v < normals.size(); ++v) {
            const ModelVec p = object.Vertices[v].P;
            ModelVec& sum = sums.try_emplace({p.X, p.Y, p.Z}, ModelVec{0, 0, 0}).first->second;
            sum = sum + normals[v];
        }
        for (std::size_t v = 0; v < normals.size(); ++v) {
            const ModelVec p = object.Vertices[v].P;
            normals[v] = sums.at({p.X, p.Y, p.Z});
        }
    }
    // Normalising comes last so that welding adds area-weighted sums rather than unit vectors.
    for (ModelVec& n : normals)
        n = Normalised(n);
    return normals;
}

// Adds the signed volumes of the tetrahedra between the origin and each face. The result is
// meaningful for a closed mesh: positive with outward winding, negative when inside out. For the
// corner tetrahedron with unit legs, only the slanted face contributes, giving 1/6.
double ModelVolume(const ModelObject& object) {
    double volume = 0;
    for (const ModelFace& face : object.Faces)
        volume += Dot(object.Vertices[face.A].P,
                      Cross(object.Vertices[face.B].P, object.Vertices[face.C].P));
    return volume / 6;
}

// ---- ASE ----

namespace {

struct AseText {
    std::string Text;
};

// Four decimals as the exporter writes them; a value that rounds to zero is written "0.0000"
// (never "-0.0000").
void Real(AseText& out, double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    // Comparing the printed text catches values that become zero only through rounding, such as
    // -0.00003.
    if (std::strcmp(buffer, "-0.0000") == 0) std::strcpy(buffer, "0.0000");
    out.Text += buffer;
}

// The CR LF pair is part of the text, so the result has to be written in binary mode to avoid a
// second CR on Windows.
void Line(AseText& out, int tabs, const std::string& text) {
    out.Text.append(std::size_t(tabs), '\t');
    out.Text += text;
    out.Text += "\r\n";
}

// keyword, separator, then x, y and z separated by TABs.
void VectorLine(AseText& out, int tabs, const std::string& keyword, ModelVec v,
                char separator = ' ') {
    out.Text.append(std::size_t(tabs), '\t');
    out.Text += keyword;
    out.Text += separator;
    Real(out, v.X);
    out.Text += '\t';
    Real(out, v.Y);
    out.Text += '\t';
    Real(out, v.Z);
    out.Text += "\r\n";
}

// Formats up to seven integers; arguments the format does not use are ignored. The result is cut
// at 159 characters, so names of free length are joined as strings elsewhere.
std::string Printed(const char* format, int a, int b = 0, int c = 0, int d = 0, int e = 0,
                    int f = 0, int g = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e, f, g);
    return buffer;
}

// Writes an identity transform, which leaves the mesh's vertices in the coordinates they are
// stored in.
void WriteNodeTm(AseText& out, const std::string& name) {
    Line(out, 1, "*NODE_TM {");
    Line(out, 2, "*NODE_NAME \"" + name + "\"");
    Line(out, 2, "*INHERIT_POS 0 0 0");
    Line(out, 2, "*INHERIT_ROT 0 0 0");
    Line(out, 2, "*INHERIT_SCL 0 0 0");
    VectorLine(out, 2, "*TM_ROW0", {1, 0, 0});
    VectorLine(out, 2, "*TM_ROW1", {0, 1, 0});
    VectorLine(out, 2, "*TM_ROW2", {0, 0, 1});
    VectorLine(out, 2, "*TM_ROW3", {0, 0, 0});
    VectorLine(out, 2, "*TM_POS", {0, 0, 0});
    VectorLine(out, 2, "*TM_ROTAXIS", {0, 0, 0});
    Line(out, 2, "*TM_ROTANGLE 0.0000");
    VectorLine(out, 2, "*TM_SCALE", {1, 1, 1});
    VectorLine(out, 2, "*TM_SCALEAXIS", {0, 0, 0});
    Line(out, 2, "*TM_SCALEAXISANG 0.0000");
    Line(out, 1, "}");
}

void WriteMesh(AseText& out, const ModelObject& object) {
    Line(out, 1, "*MESH {");
    Line(out, 2, "*TIMEVALUE 0");
    // Character 19 and 18 (1-based) start the counts: two TABs, keyword, one space.
    Line(out, 2, Printed("*MESH_NUMVERTEX %d", int(object.Vertices.size())));
    Line(out, 2, Printed("*MESH_NUMFACES %d", int(object.Faces.size())));
    Line(out, 2, "*MESH_VERTEX_LIST {");
    for (int v = 0; v < int(object.Vertices.size()); ++v)
        VectorLine(out, 3, Printed("*MESH_VERTEX %4d", v), object.Vertices[v].P, '\t');
    Line(out, 2, "}");
    Line(out, 2, "*MESH_FACE_LIST {");
    for (int f = 0; f < int(object.Faces.size()); ++f) {
        const ModelFace& face = object.Faces[f];
        std::string text = Printed("*MESH_FACE %4d:    A:%5d B:%5d C:%5d AB:%5d BC:%5d CA:%5d", f,
                                   face.A, face.B, face.C, face.EdgeAB, face.EdgeBC, face.EdgeCA);
        // A face in no smoothing group keeps the keyword but has no number after it.
        text += face.Smoothing > 0 ? Printed("\t *MESH_SMOOTHING %d \t*MESH_MTLID %d",
                                             face.Smoothing, face.Texture)
                                   : Printed("\t *MESH_SMOOTHING \t*MESH_MTLID %d", face.Texture);
        Line(out, 3, text);
    }
    Line(out, 2, "}");
    // Texture coordinates are left out of this format; U and V reach only the PDO writer.
    Line(out, 2, "*MESH_NUMTVERTEX 0");
    Line(out, 2, "*MESH_NORMALS {");
    // Computed once for the whole mesh, because each call walks all faces.
    const std::vector<ModelVec> corners = ModelCornerNormals(object);
    for (int f = 0; f < int(object.Faces.size()); ++f) {
        const ModelFace& face = object.Faces[f];
        const int vertices[3] = {face.A, face.B, face.C};
        // A face without area (collinear outline points) takes the normal of its corners.
        ModelVec normal = ModelFaceNormal(object, face);
        if (Length(normal) == 0)
            normal = Normalised(corners[3 * f] + corners[3 * f + 1] + corners[3 * f + 2]);
        VectorLine(out, 3, Printed("*MESH_FACENORMAL %d", f), normal, '\t');
        for (int k = 0; k < 3; ++k)
            VectorLine(out, 4, Printed("*MESH_VERTEXNORMAL %d", vertices[k]), corners[3 * f + k],
                       '\t');
    }
    Line(out, 2, "}");
    Line(out, 1, "}");
}

} // namespace

// Names go between the quotes unchanged, so they must not contain a double quote. Each object
// becomes its own GEOMOBJECT block, with vertex numbers starting again at 0.
std::string FormatAse(const std::vector<ModelObject>& objects, const std::string& sceneName) {
    AseText out;
    Line(out, 0, "*3DSMAX_ASCIIEXPORT\t200");
    Line(out, 0, "*COMMENT \"AsciiExport Version  2.00 - vantorel datagen\"");
    Line(out, 0, "*SCENE {");
    Line(out, 1, "*SCENE_FILENAME \"" + sceneName + "\"");
    Line(out, 1, "*SCENE_FIRSTFRAME 0");
    Line(out, 1, "*SCENE_LASTFRAME 100");
    Line(out, 1, "*SCENE_FRAMESPEED 30");
    Line(out, 1, "*SCENE_TICKSPERFRAME 160");
    VectorLine(out, 1, "*SCENE_BACKGROUND_STATIC", {0, 0, 0});
    VectorLine(out, 1, "*SCENE_AMBIENT_STATIC", {0, 0, 0});
    Line(out, 0, "}");
    Line(out, 0, "*MATERIAL_LIST {");
    Line(out, 1, "*MATERIAL_COUNT 0");
    Line(out, 0, "}");
    for (const ModelObject& object : objects) {
        Line(out, 0, "*GEOMOBJECT {");
        Line(out, 1, "*NODE_NAME \"" + object.Name + "\"");
        WriteNodeTm(out, object.Name);
        WriteMesh(out, object);
        Line(out, 1, "*PROP_MOTIONBLUR 0");
        Line(out, 1, "*PROP_CASTSHADOW 1");
        Line(out, 1, "*PROP_RECVSHADOW 1");
        VectorLine(out, 1, "*WIREFRAME_COLOR", {0.6, 0.6, 0.6});
        Line(out, 0, "}");
    }
    return out.Text;
}

// ---- PDO and 3SB ----

namespace {

// Stores the lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00. The buffer
// must already reach at + 4, as the Put functions never grow it.
void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    const std::uint32_t u = std::uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(u >> (8 * i));
}

// Keeps only the low 16 bits, so callers must stay within that range.
void PutInt16(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
    const std::uint16_t u = std::uint16_t(value);
    bytes[at] = std::uint8_t(u);
    bytes[at + 1] = std::uint8_t(u >> 8);
}

// Narrows to single precision and stores the bit pattern; 1.0 becomes 00 00 80 3F.
void PutFloat(std::vector<std::uint8_t>& bytes, std::size_t at, double value) {
    const float f = float(value);
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    PutInt32(bytes, at, std::int32_t(u));
}

// Copies at most room - 1 characters and writes no terminator. The ending zero comes from the
// buffer being zero-filled beforehand.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t room,
             const std::string& text) {
    for (std::size_t i = 0; i < text.size() && i + 1 < room; ++i)
        bytes[at + i] = std::uint8_t(text[i]);
}

constexpr int PdoHeader = 128; // where the caller's header offset points
// The fields written end at byte 108; the remaining 16 bytes stay zero.
constexpr int PdoRecord = 124; // object record
constexpr int PdoVertexBytes = 36;
// Nine four-byte fields: texture, normal, smoothing, three vertex indices and the edge bits.
constexpr int PdoFaceBytes = 36;

// An object record: name at 0 (48 bytes), kind at 48, NV at 52, NF at 56, bounding box at
// 60..83, centre at 84..95, a zero at 96, VertexOffset at 100, FaceOffset at 104.
void PutObjectRecord(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& name,
                     int kind, int vertices, int faces, int vertexOffset, int faceOffset,
                     const ModelVec box[2]) {
    PutText(bytes, at, 48, name);
    PutInt32(bytes, at + 48, kind);
    PutInt32(bytes, at + 52, vertices);
    PutInt32(bytes, at + 56, faces);
    const double values[9] = {box[0].X,
                              box[0].Y,
                              box[0].Z,
                              box[1].X,
                              box[1].Y,
                              box[1].Z,
                              (box[0].X + box[1].X) / 2,
                              (box[0].Y + box[1].Y) / 2,
                              (box[0].Z + box[1].Z) / 2};
    for (int i = 0; i < 9; ++i)
        PutFloat(bytes, at + 60 + 4 * std::size_t(i), values[i]);
    PutInt32(bytes, at + 100, vertexOffset);
    PutInt32(bytes, at + 104, faceOffset);
}

} // namespace

// Lays out header, two object records, vertices, then faces without gaps. Vertices start at 128 +
// 16 + 2 * 124 = 392; a single triangle puts its face at 392 + 3 * 36 = 500 and ends the file at
// 536.
std::vector<std::uint8_t> FormatPdo(const ModelObject& object, bool weldNormals) {
    const int vertexCount = int(object.Vertices.size());
    const int faceCount = int(object.Faces.size());
    const int vertexOffset = PdoHeader + 16 + 2 * PdoRecord;
    const int faceOffset = vertexOffset + PdoVertexBytes * vertexCount;
    std::vector<std::uint8_t> bytes(std::size_t(faceOffset + PdoFaceBytes * faceCount), 0);

    ModelVec box[2] = {{0, 0, 0}, {0, 0, 0}};
    // Starting from a real vertex keeps the origin out of the box when the model lies away from
    // it. An empty model keeps a zero box.
    if (vertexCount > 0) box[0] = box[1] = object.Vertices[0].P;
    for (const ModelVertex& v : object.Vertices) {
        box[0] = {std::fmin(box[0].X, v.P.X), std::fmin(box[0].Y, v.P.Y),
                  std::fmin(box[0].Z, v.P.Z)};
        box[1] = {std::fmax(box[1].X, v.P.X), std::fmax(box[1].Y, v.P.Y),
                  std::fmax(box[1].Z, v.P.Z)};
    }
    // File header: magic, version, object count, record offset, name.
    PutText(bytes, 0, 8, "PDO3D");
    PutInt32(bytes, 8, 1);
    PutInt32(bytes, 12, 2);
    PutInt32(bytes, 16, PdoHeader);
    PutText(bytes, 20, 48, object.Name);
    // Block at the header offset: record count, record size, vertex and face record sizes.
    PutInt32(bytes, PdoHeader, 2);
    PutInt32(bytes, PdoHeader + 4, PdoRecord);
    PutInt32(bytes, PdoHeader + 8, PdoVertexBytes);
    PutInt32(bytes, PdoHeader + 12, PdoFaceBytes);
    // The root of the scene, then the mesh (the record the reader uses).
    PutObjectRecord(bytes, PdoHeader + 16, "root", 0, 0, 0, vertexOffset, vertexOffset, box);
    PutObjectRecord(bytes, PdoHeader + 16 + PdoRecord, object.Name, 1, vertexCount, faceCount,
                    vertexOffset, faceOffset, box);

    const std::vector<ModelVec> normals = ModelVertexNormals(object, weldNormals);
    for (int v = 0; v < vertexCount; ++v) {
        const std::size_t at = std::size_t(vertexOffset + PdoVertexBytes * v);
        const ModelVertex& vertex = object.Vertices[v];
        const double values[9] = {vertex.P.X,   vertex.P.Y, vertex.P.Z, normals[v].X, normals[v].Y,
                                  normals[v].Z, 1.0,        vertex.U,   vertex.V};
        for (int i = 0; i < 9; ++i)
            PutFloat(bytes, at + 4 * std::size_t(i), values[i]);
    }
    for (int f = 0; f < faceCount; ++f) {
        const std::size_t at = std::size_t(faceOffset + PdoFaceBytes * f);
        const ModelFace& face = object.Faces[f];
        // A face without area is stored with a zero normal here, with no fallback to its corners
        // as in the ASE writer.
        const ModelVec n = ModelFaceNormal(object, face);
        PutInt32(bytes, at, face.Texture);
        PutFloat(bytes, at + 4, n.X);
        PutFloat(bytes, at + 8, n.Y);
        PutFloat(bytes, at + 12, n.Z);
        PutInt32(bytes, at + 16, face.Smoothing);
        PutInt32(bytes, at + 20, face.A);
        PutInt32(bytes, at + 24, face.B);
        PutInt32(bytes, at + 28, face.C);
        // Packs the flags, each 0 or 1, into bits 0 to 2. A lone triangle gives 7; the halves of a
        // quad give 3 and 6.
        PutInt32(bytes, at + 32, face.EdgeAB | face.EdgeBC << 1 | face.EdgeCA << 2);
    }
    return bytes;
}

// Refuses empty or oversized lists before touching bytes, so a false result leaves the caller's
// buffer as it was. On success the size is fixed and unused record slots are zero.
bool Format3sb(const std::vector<ModelVec>& vertices, const std::vector<StoneQuad>& quads,
               std::vector<std::uint8_t>& bytes) {
    if (vertices.empty() || quads.empty() || vertices.size() > Stone3sbRecords ||
        quads.size() > Stone3sbRecords)
        return false;
    bytes.assign(Stone3sbBytes, 0);
    // Stores the last index rather than the count: one vertex is written as 0. An empty list would
    // have no valid value here.
    PutInt16(bytes, 0, int(vertices.size()) - 1);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        PutFloat(bytes, 2 + 12 * i, vertices[i].X);
        PutFloat(bytes, 2 + 12 * i + 4, vertices[i].Y);
        PutFloat(bytes, 2 + 12 * i + 8, vertices[i].Z);
    }
    // The quad block has a fixed place, however many vertices there are. Between offsets 2 and
    // 12014 there is room for 1001 vertices of 12 bytes.
    PutInt16(bytes, 12014, int(quads.size()) - 1);
    for (std::size_t j = 0; j < quads.size(); ++j) {
        // Nine bytes per quad: four 16-bit indices and a texture byte, so quad 2 starts at 12034.
        const std::size_t at = 12016 + 9 * j;
        PutInt16(bytes, at, quads[j].A);
        PutInt16(bytes, at + 2, quads[j].B);
        PutInt16(bytes, at + 4, quads[j].C);
        PutInt16(bytes, at + 6, quads[j].D);
        bytes[at + 8] = std::uint8_t(quads[j].Texture);
    }
    return true;
}
