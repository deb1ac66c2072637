// asereader.cpp - the ASE line walk, field splitting and decimal conversions.
#include "engine3d/asereader.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "engine3d/normals.h"
#include "platform/files.h"

namespace {

// A scan over one line: [Position, End).
struct LineCursor {
    const char* Position;
    const char* End;
};

LineCursor CursorOf(const char* line) {
    return {line, line + std::strlen(line)};
}

// Moves to the next occurrence of c (the end of the line when there is none).
void SkipTo(LineCursor& cursor, char c) {
    while (cursor.Position < cursor.End && *cursor.Position != c) {
        ++cursor.Position;
    }
}

void SkipSpaces(LineCursor& cursor) {
    while (cursor.Position < cursor.End && *cursor.Position == ' ') {
        ++cursor.Position;
    }
}

void StepOver(LineCursor& cursor) {
    if (cursor.Position < cursor.End) {
        ++cursor.Position;
    }
}

// The field up to (not including) the next separator; the cursor stops on the separator.
struct Field {
    const char* Begin;
    const char* End;
};

Field FieldUpTo(LineCursor& cursor, char separator) {
    const char* begin = cursor.Position;
    SkipTo(cursor, separator);
    return {begin, cursor.Position};
}

Field RestOfLine(LineCursor& cursor) {
    return {cursor.Position, cursor.End};
}

bool ConvertInteger(const char* begin, const char* end, std::int32_t& value);
bool ConvertReal(const char* begin, const char* end, double& value);

// The field's value (0 when it does not convert); parsed is cleared when it does not.
std::int32_t IntegerOf(Field f, bool& parsed) {
    std::int32_t value = 0;
    if (!ConvertInteger(f.Begin, f.End, value)) parsed = false;
    return value;
}

double RealOf(Field f, bool& parsed) {
    double value = 0;
    if (!ConvertReal(f.Begin, f.End, value)) parsed = false;
    return value;
}

// Three TAB-separated reals: x up to a TAB, y up to a TAB, z the rest of the line.
void ThreeReals(LineCursor& cursor, double out[3], bool& parsed) {
    out[0] = RealOf(FieldUpTo(cursor, '\t'), parsed);
    StepOver(cursor);
    out[1] = RealOf(FieldUpTo(cursor, '\t'), parsed);
    StepOver(cursor);
    out[2] = RealOf(RestOfLine(cursor), parsed);
}

// The reader's view of its input: the current line, and whether the input has ended.
struct AseInput {
    AseLineSource& Source;
    char Line[AseLineCapacity];
    bool Ended;
    const char* Damage; // the first way the input is not a whole mesh file, nullptr: none
};

void NoteDamage(AseInput& input, const char* what) {
    if (!input.Damage) input.Damage = what;
}

// Reads the next line; past the end of the input the line is empty.
void NextLine(AseInput& input) {
    input.Line[0] = '\0';
    if (!input.Ended && !input.Source.ReadLine(input.Source.Context, input.Line, AseLineCapacity)) {
        input.Ended = true;
        input.Line[0] = '\0';
    }
    input.Line[AseLineCapacity - 1] = '\0';
}

// Reads lines until one equals text; false when the input ended first.
bool SearchLine(AseInput& input, const char* text) {
    while (true) {
        NextLine(input);
        if (input.Ended) {
            return false;
        }
        if (std::strcmp(input.Line, text) == 0) {
            return true;
        }
    }
}

void SkipLines(AseInput& input, int count) {
    for (int i = 0; i < count; ++i) {
        NextLine(input);
    }
}

// The characters from 1-based position column to the end of the line, as a count.
std::int16_t CountFrom(AseInput& input, int column) {
    const std::size_t length = std::strlen(input.Line);
    const std::size_t start = static_cast<std::size_t>(column - 1);
    std::int32_t count = 0;
    if (length <= start || !ConvertInteger(input.Line + start, input.Line + length, count) ||
        count < 0 || count > INT16_MAX) {
        NoteDamage(input, "a vertex or face count that does not parse as 0 to 32767");
    }
    return static_cast<std::int16_t>(count);
}

bool ReadVertexLine(const char* line, Mesh& mesh) {
    LineCursor cursor = CursorOf(line);
    SkipTo(cursor, '*');
    SkipTo(cursor, ' ');
    SkipSpaces(cursor);
    SkipTo(cursor, '\t');
    StepOver(cursor);
    double p[3];
    bool parsed = true;
    ThreeReals(cursor, p, parsed);
    AddVertex(mesh, -p[0], p[1], p[2]);
    return parsed;
}

bool ReadFaceLine(const char* line, Mesh& mesh, std::int32_t vertexBase) {
    LineCursor cursor = CursorOf(line);
    SkipTo(cursor, '*');
    SkipTo(cursor, ' ');
    SkipSpaces(cursor);
    SkipTo(cursor, ' '); // past the face number and its colon
    std::int32_t corners[3];
    bool parsed = true;
    for (std::int32_t& corner : corners) {
        SkipSpaces(cursor);
        SkipTo(cursor, ' '); // past the "A:", "B:" or "C:" label
        SkipSpaces(cursor);
        corner = IntegerOf(FieldUpTo(cursor, ' '), parsed);
    }
    AddFaceIndices(mesh, static_cast<std::int64_t>(corners[0]) + vertexBase,
                   static_cast<std::int64_t>(corners[1]) + vertexBase,
                   static_cast<std::int64_t>(corners[2]) + vertexBase);
    return parsed;
}

void ReadFaceNormalLine(const char* line, Mesh& mesh, std::int32_t face) {
    LineCursor cursor = CursorOf(line);
    SkipTo(cursor, '*');
    SkipTo(cursor, '\t'); // past the keyword and the face number
    StepOver(cursor);
    double n[3];
    bool parsed = true;
    ThreeReals(cursor, n, parsed);
    if (face >= 0 && face < MaxMeshFaces) {
        Vector3& normal = mesh.Faces[face].Normal;
        normal.x = static_cast<float>(n[0]);
        normal.y = static_cast<float>(n[1]);
        normal.z = static_cast<float>(n[2]);
    }
}

void ReadVertexNormalLine(const char* line, Mesh& mesh, std::int32_t vertexBase) {
    LineCursor cursor = CursorOf(line);
    SkipTo(cursor, '*');
    SkipTo(cursor, ' ');
    StepOver(cursor);
    bool parsed = true;
    const std::int64_t vertex =
        static_cast<std::int64_t>(IntegerOf(FieldUpTo(cursor, '\t'), parsed)) + vertexBase;
    StepOver(cursor);
    double n[3];
    ThreeReals(cursor, n, parsed);
    if (vertex >= 0 && vertex < MaxMeshVertices) {
        Vector3& normal = mesh.VertexNormals[vertex];
        normal.x = static_cast<float>(n[0]);
        normal.y = static_cast<float>(n[1]);
        normal.z = static_cast<float>(n[2]);
    }
}

bool ReadDataFileLine(void* context, char* line, int capacity) {
    return ReadDataLine(*static_cast<DataFile*>(context), line, capacity);
}

// Static: a DataFile carries a 64 KB read-ahead buffer.
DataFile AseFile;

void ReadAseFile(const char* fileName, Mesh& mesh, bool readNormals, bool centre) {
    OpenDataFile(AseFile, fileName);
    AseLineSource source = {ReadDataFileLine, &AseFile};
    const char* damage = ReadAseLines(source, mesh, readNormals, centre);
    CloseDataFile(AseFile);
    if (damage) ReportDamagedData(fileName, damage);
}

} // namespace

namespace {

// The conversions proper: false (value untouched) when the field does not convert entirely.
bool ConvertInteger(const char* begin, const char* end, std::int32_t& value) {
    while (begin < end && (*begin == ' ' || *begin == '\t')) {
        ++begin;
    }
    if (begin < end && *begin == '+') {
        ++begin;
        if (begin < end && *begin == '-') {
            return false;
        }
    }
    std::int32_t converted = 0;
    const std::from_chars_result result = std::from_chars(begin, end, converted, 10);
    if (result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    value = converted;
    return true;
}

bool ConvertReal(const char* begin, const char* end, double& value) {
    while (begin < end && (*begin == ' ' || *begin == '\t')) {
        ++begin;
    }
    if (begin < end && *begin == '+') {
        ++begin;
    }
    // Plain decimal notation only: a sign, digits, a point, an exponent (no "inf", "nan").
    const char* first = begin < end && *begin == '-' ? begin + 1 : begin;
    if (first >= end || !((*first >= '0' && *first <= '9') || *first == '.')) {
        return false;
    }
    double converted = 0;
    const std::from_chars_result result =
        std::from_chars(begin, end, converted, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    value = converted;
    return true;
}

} // namespace

std::int32_t AseInteger(const char* begin, const char* end) {
    std::int32_t value = 0;
    ConvertInteger(begin, end, value);
    return value;
}

double AseReal(const char* begin, const char* end) {
    double value = 0;
    ConvertReal(begin, end, value);
    return value;
}

const char* ReadAseLines(AseLineSource& source, Mesh& mesh, bool readNormals, bool centre) {
    AseInput input = {source, {}, false, nullptr};
    int objects = 0;
    while (true) {
        const std::int32_t vertexBase = mesh.VertexCount;
        const std::int32_t faceBase = mesh.FaceCount;
        if (!SearchLine(input, "*GEOMOBJECT {")) {
            break;
        }
        ++objects;
        SearchLine(input, "\t*MESH {");
        SkipLines(input, 1);
        NextLine(input);
        const std::int16_t vertexCount = CountFrom(input, 19);
        NextLine(input);
        const std::int16_t faceCount = CountFrom(input, 18);
        SkipLines(input, 1);
        bool parsed = true;
        for (int i = 0; i < vertexCount; ++i) {
            NextLine(input);
            parsed = ReadVertexLine(input.Line, mesh) && parsed;
        }
        if (input.Ended) {
            NoteDamage(input, "the file ends before the vertices and faces its counts promise");
        }
        if (!parsed) {
            NoteDamage(input, "a vertex line that does not parse");
        }
        SkipLines(input, 2);
        parsed = true;
        for (int i = 0; i < faceCount; ++i) {
            NextLine(input);
            parsed = ReadFaceLine(input.Line, mesh, vertexBase) && parsed;
        }
        if (!parsed) {
            NoteDamage(input, "a face line that does not parse");
        }
        if (input.Ended) {
            NoteDamage(input, "the file ends before the vertices and faces its counts promise");
        }
        if (vertexBase + vertexCount > MaxMeshVertices || faceBase + faceCount > MaxMeshFaces) {
            NoteDamage(input, "more vertices or faces than a mesh holds");
        }
        if (readNormals) {
            SkipLines(input, 1);
            if (SearchLine(input, "\t\t*MESH_NORMALS {")) {
                for (int f = 0; f < faceCount; ++f) {
                    NextLine(input);
                    ReadFaceNormalLine(input.Line, mesh, faceBase + f);
                    for (int k = 0; k < 3; ++k) {
                        NextLine(input);
                        ReadVertexNormalLine(input.Line, mesh, vertexBase);
                    }
                }
                if (input.Ended) {
                    NoteDamage(input, "the file ends before the normals its face count promises");
                }
            }
        } else {
            SkipLines(input, 2);
        }
        if (input.Ended) {
            break;
        }
    }
    if (objects == 0) {
        NoteDamage(input, "no mesh in it (no \"*GEOMOBJECT {\" line)");
    }
    for (int i = 0; i < mesh.VertexCount; ++i) {
        mesh.BaseVertexNormals[i] = mesh.VertexNormals[i];
    }
    if (centre) {
        CentreMesh(mesh);
    }
    for (int i = 0; i < mesh.VertexCount; ++i) {
        mesh.BaseVertices[i].z -= 300;
    }
    ResetMeshVertices(mesh);
    return input.Damage;
}

void ReadAseMesh(const char* fileName, Mesh& mesh, std::uint8_t create, std::uint8_t centre) {
    if (create != 0) {
        CreateMesh(mesh, ShadingNone, 1);
    }
    ReadAseFile(fileName, mesh, true, centre != 0);
}

void ReadAseGeometry(const char* fileName, Mesh& mesh) {
    CreateMesh(mesh, ShadingNone, 1);
    ReadAseFile(fileName, mesh, false, true);
}
