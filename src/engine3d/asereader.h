// asereader.h - the ASE (ASCII Scene Export) mesh reader: every "*GEOMOBJECT {" object of a
// file appended to one Mesh.
//
// Not a general ASE parser: the reader walks the file line by line, recognises the object,
// mesh and normals headers by exact comparison of the whole line ("*GEOMOBJECT {", TAB
// "*MESH {", TAB TAB "*MESH_NORMALS {"), takes the vertex count from character 19 and the
// face count from character 18 (1-based) to the end of their lines, and splits vertex, face
// and normal lines at fixed TAB and space separators. Only the first 255 characters of a
// line take part. Numbers are decimal; a field that does not convert entirely (or is
// empty, or overflows) counts as 0, without a report. Counts are signed 16-bit loop counts
// (a negative count reads no lines). A missing line at the end of the file reads as empty.
//
// Conversions: x is mirrored (AddVertex(-x, y, z)); normals are stored as read. Face
// indices are offset by the vertex count before the object; a face normal or vertex
// normal whose target lies outside the arrays is dropped. The normals search of
// ReadAseMesh runs on past the next object header to the next normals section of the file
// (or to its end, where the faces keep zero normals and reading ends).
//
// After reading: BaseVertexNormals := VertexNormals for every vertex, CentreMesh if asked,
// z -= 300 for every base vertex of the mesh (also those it held before), then
// ResetMeshVertices. I/O failures end the program with a run-time error (files.h).
#pragma once

#include "engine3d/mesh.h"

constexpr int AseLineCapacity = 256; // 255 characters and the terminating zero

// Where the reader's lines come from: ReadLine stores one line (without its line end,
// at most capacity - 1 characters, zero-terminated) and returns false at the end of the
// input when nothing was read.
struct AseLineSource {
    bool (*ReadLine)(void* context, char* line, int capacity);
    void* Context;
};

// The reader proper on an already created mesh: the object loop and the post-processing.
// readNormals selects ReadAseMesh's normals section instead of ReadAseGeometry's two
// skipped lines. Returns nullptr for a whole file, else what first showed it damaged (no
// object, a count that does not parse or exceeds the data or the mesh, a vertex or face line
// that does not parse); the reading is the same either way. The file readers report it
// (ReportDamagedData, files.h).
const char* ReadAseLines(AseLineSource& source, Mesh& mesh, bool readNormals, bool centre);

// create non-zero: CreateMesh(mesh, 0, 1) first, else the objects are appended to the mesh.
// centre non-zero: CentreMesh after reading.
void ReadAseMesh(const char* fileName, Mesh& mesh, std::uint8_t create, std::uint8_t centre);

// CreateMesh(mesh, 0, 1), positions and triangles only (no normals), always centred.
void ReadAseGeometry(const char* fileName, Mesh& mesh);

// Decimal conversions of one field as the reader uses them: leading spaces and TABs are
// skipped, the rest must convert entirely, else 0. Integers must fit in 32 bits.
std::int32_t AseInteger(const char* begin, const char* end);
double AseReal(const char* begin, const char* end);
