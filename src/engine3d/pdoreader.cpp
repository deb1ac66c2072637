// pdoreader.cpp - PDO mesh records and the 3SB vertex and quad table.
#include "engine3d/pdoreader.h"

#include <algorithm>
#include <cstring>

#include "engine3d/fixedmath.h"
#include "engine3d/rasterizer.h"
#include "platform/files.h"

namespace {

// Turns little-endian PDO and 3SB bytes into vertices and faces appended to a Mesh. ReadPdoMesh
// creates the mesh, opens the shared MeshFile and hands it to ReadPdoRecords through a
// PdoByteSource, so the parser itself knows only Seek and Read. A 3SB file goes through
// Read3sbFile into a File3sbRecord, which Add3sbToMesh then appends to a mesh that must already
// exist. Both paths store faces with AddFaceIndices and resolve slot numbers with TextureFromSlot.
std::int32_t Int32At(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// The cast through 16 unsigned bits gives the sign: bytes FF FF become 65535 and then -1, which a
// 3SB count uses for an empty table.
std::int16_t Int16At(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// Copies the bit pattern with memcpy, since p need not be aligned for a float and a pointer cast
// would break the aliasing rules.
float FloatAt(const std::uint8_t* p) {
    const std::uint32_t bits = static_cast<std::uint32_t>(Int32At(p));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Context must point to an open DataFile. The result is constantly true because a failed seek ends
// the program inside SeekDataFile; the false path serves sources that can fail softly.
bool SeekFile(void* context, std::int64_t position) {
    SeekDataFile(*static_cast<DataFile*>(context), position);
    return true;
}

bool ReadFile(void* context, void* destination, std::size_t count) {
    ReadDataFile(*static_cast<DataFile*>(context), destination, count);
    return true;
}

// Static: a DataFile carries a 64 KB read-ahead buffer.
DataFile MeshFile;

} // namespace

// The range tests must come before slots[slot], as the number comes straight from a file and the
// span does no checking of its own.
Pixel* TextureFromSlot(TextureSlotTable slots, std::int32_t slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size() || slots[slot] == nullptr) {
        return BlankTexture.data();
    }
    return slots[slot];
}

// Stops at the first failed seek or read and keeps what was appended until then, with no error
// result for the caller.
void ReadPdoRecords(PdoByteSource& source, std::int64_t headerOffset, Mesh& mesh,
                    TextureSlotTable slots) {
    std::uint8_t header[PdoHeaderBytes];
    std::uint8_t object[PdoObjectRecordBytes];
    // The || chain fixes the order of the reads and stops at the first failure. The second object
    // read overwrites the first, leaving the record that counts.
    if (!source.Read(source.Context, header, sizeof header) ||
        !source.Seek(source.Context, headerOffset) ||
        !source.Read(source.Context, header, PdoBlockBytes) ||
        !source.Read(source.Context, object, sizeof object) ||
        !source.Read(source.Context, object, sizeof object)) {
        return;
    }
    // Narrowed to 16 bits before use; a negative count makes its loop run zero times.
    const std::int16_t vertexRecords = static_cast<std::int16_t>(Int32At(object + 52));
    const std::int16_t faceRecords = static_cast<std::int16_t>(Int32At(object + 56));
    const std::int32_t vertexOffset = Int32At(object + 100);
    const std::int32_t faceOffset = Int32At(object + 104);

    // The file's indices count from the vertex count before it (0 for a fresh mesh).
    const std::int32_t base = mesh.VertexCount;
    // Serves for vertex and face records alike, which works because both are 36 bytes long.
    std::uint8_t record[PdoVertexRecordBytes];
    if (!source.Seek(source.Context, vertexOffset)) {
        return;
    }
    for (int i = 0; i < vertexRecords; ++i) {
        if (!source.Read(source.Context, record, sizeof record)) {
            return;
        }
        // A record beyond the capacity is skipped, as AddVertex skips its position.
        if (mesh.VertexCount >= MaxMeshVertices) {
            continue;
        }
        AddVertex(mesh, FloatAt(record), FloatAt(record + 4), FloatAt(record + 8));
        // Names the vertex just added only because the capacity test came first; otherwise a full
        // mesh would have entry 4999 overwritten by each further record.
        const int last = mesh.VertexCount - 1;
        Vector3& normal = mesh.VertexNormals[last];
        normal.x = FloatAt(record + 12);
        normal.y = FloatAt(record + 16);
        normal.z = FloatAt(record + 20);
        mesh.BaseVertexNormals[last].x = FloatAt(record + 28); // u, parked
        mesh.BaseVertexNormals[last].y = FloatAt(record + 32); // v, parked
    }

    if (!source.Seek(source.Context, faceOffset)) {
        return;
    }
    for (int i = 0; i < faceRecords; ++i) {
        if (!source.Read(source.Context, record, sizeof record)) {
            return;
        }
        // Widened before base is added, so a large index from the file cannot overflow and
        // AddFaceIndices sees its true value.
        const std::int64_t a = static_cast<std::int64_t>(Int32At(record + 20)) + base;
        const std::int64_t b = static_cast<std::int64_t>(Int32At(record + 24)) + base;
        const std::int64_t c = static_cast<std::int64_t>(Int32At(record + 28)) + base;
        if (!AddFaceIndices(mesh, a, b, c)) {
            continue;
        }
        Face& face = mesh.Faces[mesh.FaceCount - 1];
        face.Texture = TextureFromSlot(slots, Int32At(record));
        const std::int32_t corners[3] = {face.A, face.B, face.C};
        for (int k = 0; k < 3; ++k) {
            // Reads the u, v parked by the vertex loop, so vertices must be read before faces and
            // the normals may replace them only afterwards.
            const Vector3& uv = mesh.BaseVertexNormals[corners[k]];
            // For example u = 0.5 gives 63.5, stored as 64, and u = 3 gives 381, stored as 125
            // after wrapping.
            face.CornerUV[k][0] = LowByte(static_cast<double>(uv.x) * 127);
            face.CornerUV[k][1] = LowByte(static_cast<double>(uv.y) * 127);
        }
        face.Normal.x = FloatAt(record + 4);
        face.Normal.y = FloatAt(record + 8);
        face.Normal.z = FloatAt(record + 12);
        face.HasTexture = 1;
    }
}

void ReadPdoMesh(const char* fileName, std::int64_t headerOffset, Mesh& mesh,
                 TextureSlotTable slots) {
    CreateMesh(mesh, ShadingSmooth, 1);
    OpenDataFile(MeshFile, fileName);
    PdoByteSource source = {SeekFile, ReadFile, &MeshFile};
    ReadPdoRecords(source, headerOffset, mesh, slots);
    CloseDataFile(MeshFile);
}

// LastVertex is an index, hence the + 1: 3 gives 4 records, -1 gives 0 and 2000 gives 1001.
int VertexRecordCount3sb(const File3sbRecord& file) {
    return file.LastVertex < 0 ? 0 : std::min<int>(file.LastVertex, File3sbRecords - 1) + 1;
}

int QuadRecordCount3sb(const File3sbRecord& file) {
    return file.LastQuad < 0 ? 0 : std::min<int>(file.LastQuad, File3sbRecords - 1) + 1;
}

// Decodes all 1001 records of both tables whatever the counts say, so bytes must hold the full
// File3sbBytes.
void Decode3sbFile(const std::uint8_t* bytes, File3sbRecord& file) {
    file.LastVertex = Int16At(bytes);
    for (int i = 0; i < File3sbRecords; ++i) {
        const std::uint8_t* p = bytes + File3sbVertexOffset + 12 * i;
        file.Vertices[i][0] = FloatAt(p);
        file.Vertices[i][1] = FloatAt(p + 4);
        file.Vertices[i][2] = FloatAt(p + 8);
    }
    file.LastQuad = Int16At(bytes + File3sbQuadCountOffset);
    for (int j = 0; j < File3sbRecords; ++j) {
        const std::uint8_t* p = bytes + File3sbQuadOffset + File3sbQuadBytes * j;
        file.Quads[j] = {Int16At(p), Int16At(p + 2), Int16At(p + 4), Int16At(p + 6), p[8]};
    }
}

// A last index of -1 is accepted as an empty table. Corners are compared with the used vertices,
// not with the 1001 stored ones.
const char* Damage3sb(const File3sbRecord& file) {
    if (file.LastVertex < -1 || file.LastVertex >= File3sbRecords || file.LastQuad < -1 ||
        file.LastQuad >= File3sbRecords) {
        return "a vertex or quad count beyond the 1001 records of the file";
    }
    const int vertices = VertexRecordCount3sb(file);
    for (int j = 0; j < QuadRecordCount3sb(file); ++j) {
        const Quad3sb& q = file.Quads[j];
        for (const std::int16_t corner : {q.A, q.B, q.C, q.D}) {
            if (corner < 0 || corner >= vertices) {
                return "a quad corner that is not one of the file's vertices";
            }
        }
    }
    return nullptr;
}

void Read3sbFile(const char* fileName, File3sbRecord& file) {
    static std::uint8_t bytes[File3sbBytes];
    OpenDataFile(MeshFile, fileName);
    ReadDataFile(MeshFile, bytes, sizeof bytes);
    CloseDataFile(MeshFile);
    Decode3sbFile(bytes, file);
    if (const char* damage = Damage3sb(file)) ReportDamagedData(fileName, damage);
}

void Add3sbToMesh(Mesh& mesh, const File3sbRecord& file, TextureSlotTable slots) {
    // Taken before the vertices are appended, so that quad corner 0 means this table's first
    // vertex.
    const std::int64_t o = mesh.VertexCount;
    const int vertices = VertexRecordCount3sb(file);
    for (int i = 0; i < vertices; ++i) {
        AddVertex(mesh, file.Vertices[i][0], file.Vertices[i][1], file.Vertices[i][2]);
    }
    struct Triangle {
        int Corners[3]; // of the quad's a, b, c, d
        std::uint8_t CornerUV[3][2];
    };
    // Both halves share the diagonal from a to c and keep the quad's winding.
    static constexpr Triangle Halves[2] = {{{0, 1, 2}, {{0, 0}, {255, 0}, {255, 255}}},
                                           {{0, 2, 3}, {{0, 0}, {255, 255}, {0, 255}}}};
    const int quads = QuadRecordCount3sb(file);
    for (int j = 0; j < quads; ++j) {
        const Quad3sb& quad = file.Quads[j];
        const std::int16_t corners[4] = {quad.A, quad.B, quad.C, quad.D};
        for (const Triangle& half : Halves) {
            if (!AddFaceIndices(mesh, o + corners[half.Corners[0]], o + corners[half.Corners[1]],
                                o + corners[half.Corners[2]])) {
                // Each half is dropped on its own, so a quad can leave one triangle. Skipping here
                // also keeps the writes below off the previously stored face.
                continue;
            }
            Face& face = mesh.Faces[mesh.FaceCount - 1];
            std::memcpy(face.CornerUV, half.CornerUV, sizeof face.CornerUV);
            face.HasTexture = 1;
            face.Texture = TextureFromSlot(slots, File3sbFirstTextureSlot + quad.Texture);
        }
    }
}
