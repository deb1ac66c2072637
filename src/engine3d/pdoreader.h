// pdoreader.h - the two binary mesh formats: PDO meshes (ReadPdoMesh) and the fixed-size
// 3SB table of vertices and textured quads (Read3sbFile, Add3sbToMesh).
//
// Both are little-endian with 32-bit IEEE floats and are read with exact block reads; a
// missing file, a failed seek or a short read ends the program with a run-time error
// (files.h). Nothing is mirrored, centred or shifted.
//
// PDO (offsets in bytes; H = the header offset the caller passes, 128 for the demo's
// files): 68-byte file header (ignored); at H a 16-byte block and two 124-byte object
// records, the second one used: NV (int32 at 52), NF (56), VertexOffset (100), FaceOffset
// (104). NV vertex records of 36 bytes at VertexOffset: position x, y, z, normal x, y, z,
// one ignored float, u, v (1.0 = 127 texels). NF face records of 36 bytes at FaceOffset:
// texture slot (int32), face normal x, y, z, 4 ignored bytes, vertex indices a, b, c
// (int32, counted from this file's first vertex), 4 ignored bytes. NV and NF are signed
// 16-bit counts. The reader parks each vertex's u, v in BaseVertexNormals x, y (the
// start-up replaces them with the normals); a face's CornerUV is round(u * 127),
// round(v * 127) of its vertices (halves to even, low 8 bits). Vertex and face records
// beyond the 5000 entries of the mesh are read and skipped whole.
//
// 3SB (exactly 21025 bytes): N (int16 at 0), 1001 vertex records of 3 floats from offset 2,
// F (int16 at 12014), 1001 quad records of 9 bytes from offset 12016: vertex indices a, b,
// c, d (int16) and a texture number k (byte). Records 0..N and 0..F are used; the counts
// are bounded to the 1001 records of the file, and negative counts use none.
//
// A face's texture slot number is looked up in the slot table the caller passes (the demo
// passes the texture slots of images/textures.h) when the face is read: a slot outside the
// table or still empty gets BlankTexture (rasterizer.h), never an invalid pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine3d/mesh.h"

constexpr int PdoHeaderBytes = 68;
constexpr int PdoBlockBytes = 16;
constexpr int PdoObjectRecordBytes = 124;
constexpr int PdoVertexRecordBytes = 36;
constexpr int PdoFaceRecordBytes = 36;

constexpr int File3sbBytes = 21025;
constexpr int File3sbRecords = 1001;
constexpr int File3sbVertexOffset = 2;
constexpr int File3sbQuadCountOffset = 12014;
constexpr int File3sbQuadOffset = 12016;
constexpr int File3sbQuadBytes = 9;
constexpr int File3sbFirstTextureSlot = 11; // texture number k uses slot 11 + k

// The texture slots a face's slot number n selects: entry n is the texture of slot n, or
// nullptr while the slot is empty. The readers only read the table.
using TextureSlotTable = std::span<Pixel* const>;

// Where the PDO reader's bytes come from: Seek to an absolute position, Read exactly
// count bytes. Either returns false when it cannot (the reader then stops).
struct PdoByteSource {
    bool (*Seek)(void* context, std::int64_t position);
    bool (*Read)(void* context, void* destination, std::size_t count);
    void* Context;
};

// The reader proper: appends the file's vertices and faces to an already created mesh.
void ReadPdoRecords(PdoByteSource& source, std::int64_t headerOffset, Mesh& mesh,
                    TextureSlotTable slots);

// CreateMesh(mesh, 2, 1), then reads the file (see above).
void ReadPdoMesh(const char* fileName, std::int64_t headerOffset, Mesh& mesh,
                 TextureSlotTable slots);

// The texture of slots[slot], or BlankTexture when slot is outside the table or the slot is
// empty.
Pixel* TextureFromSlot(TextureSlotTable slots, std::int32_t slot);

struct Quad3sb {
    std::int16_t A, B, C, D; // vertex indices
    std::uint8_t Texture;    // texture number k: slot 11 + k
};

struct File3sbRecord {
    std::int16_t LastVertex; // N: vertex records 0..N are used
    float Vertices[File3sbRecords][3];
    std::int16_t LastQuad; // F: quad records 0..F are used
    Quad3sb Quads[File3sbRecords];
};

// Records used, bounded to 0..File3sbRecords.
int VertexRecordCount3sb(const File3sbRecord& file);
int QuadRecordCount3sb(const File3sbRecord& file);

// Decodes the 21025 bytes of a 3SB file.
void Decode3sbFile(const std::uint8_t* bytes, File3sbRecord& file);
// nullptr for a table of the demo's form, else what is wrong with it: a count beyond the
// records, or a used quad whose corner is not a used vertex (the reading is the same).
const char* Damage3sb(const File3sbRecord& file);
// Reads the whole file (exactly 21025 bytes) and decodes it; damage (Damage3sb) is reported
// (ReportDamagedData, files.h).
void Read3sbFile(const char* fileName, File3sbRecord& file);

// Appends the 3SB table to the mesh: with o = VertexCount before, every used vertex
// record by AddVertex; every used quad (a, b, c, d, k) as AddFace(o + a, o + b, o + c) with
// CornerUV (0, 0), (255, 0), (255, 255) and AddFace(o + a, o + c, o + d) with (0, 0),
// (255, 255), (0, 255); both with HasTexture 1 and the texture of slot 11 + k of slots.
void Add3sbToMesh(Mesh& mesh, const File3sbRecord& file, TextureSlotTable slots);
