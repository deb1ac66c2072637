// asereader_test.cpp - the ASE line walk on files the tests write themselves.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/asereader.h"
#include "enginetest.h"
#include "testmesh.h"
#include "testsupport.h"

namespace {

// Coordinates are kept as text, so a test can pass a field that does not convert ("junk") or one
// padded beyond the length of line that is read.
struct AseVertex {
    std::string X, Y, Z;
};

// One object as the exporter writes it; normals: write the MESH_NORMALS section with face
// normal (0, 0, -1) and vertex normals (index / 10, 0, 1).
std::string AseObject(const std::vector<AseVertex>& vertices,
                      const std::vector<std::vector<int>>& faces, bool normals,
                      const std::string& header = "*GEOMOBJECT {") {
    std::string t = header + "\n\t*NODE_NAME \"object\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n";
    t += "\t\t*MESH_NUMVERTEX " + std::to_string(vertices.size()) + "\n";
    t += "\t\t*MESH_NUMFACES " + std::to_string(faces.size()) + "\n";
    t += "\t\t*MESH_VERTEX_LIST {\n";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        t += "\t\t\t*MESH_VERTEX    " + std::to_string(i) + "\t" + vertices[i].X + "\t" +
             vertices[i].Y + "\t" + vertices[i].Z + "\n";
    }
    t += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (std::size_t f = 0; f < faces.size(); ++f) {
        t += "\t\t\t*MESH_FACE    " + std::to_string(f) +
             ":    A:    " + std::to_string(faces[f][0]) + " B:    " + std::to_string(faces[f][1]) +
             " C:    " + std::to_string(faces[f][2]) +
             " AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n";
    }
    t += "\t\t}\n\t\t*MESH_NUMTVERTEX 0\n";
    if (normals) {
        t += "\t\t*MESH_NORMALS {\n";
        for (std::size_t f = 0; f < faces.size(); ++f) {
            t += "\t\t\t*MESH_FACENORMAL " + std::to_string(f) + "\t0.0000\t0.0000\t-1.0000\n";
            for (int k = 0; k < 3; ++k) {
                // The index is the one inside this object, not inside the finished mesh. A vertex
                // shared by several faces gets the same normal from each of them, as the value
                // depends on the index alone: vertex 7 is written with x = 0.700000.
                const int v = faces[f][k];
                t += "\t\t\t\t*MESH_VERTEXNORMAL " + std::to_string(v) + "\t" +
                     std::to_string(v / 10.0) + "\t0.0000\t1.0000\n";
            }
        }
        t += "\t\t}\n";
    }
    t += "\t}\n}\n";
    return t;
}

std::vector<AseVertex> Cube() {
    std::vector<AseVertex> v;
    for (int i = 0; i < 8; ++i) {
        // The bits of i are the coordinates: i = 5 gives (1, 0, 1) and i = 1 gives (1, 0, 0),
        // which a test then finds mirrored as x = -1.
        v.push_back(
            {std::to_string(i & 1), std::to_string((i >> 1) & 1), std::to_string((i >> 2) & 1)});
    }
    return v;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace

class AseReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { Folder = UseTemporaryDataFolder("engine-ase"); }
    // GoogleTest calls this even after a failed ASSERT has left the test body early, so the folder
    // does not stay behind.
    void TearDown() override { RemoveFolder(Folder); }
    // The tests read this same file back as data\3d\test.ase, with backslashes. A test that writes
    // twice needs a new mesh for its second read, or the objects of both reads would be mixed.
    void Write(const std::string& text) { WriteDataFile(Folder, "3d/test.ase", text); }
    std::string Folder;
};

TEST(AseNumbers, FieldsConvertWholeOrGiveZero) {
    struct IntegerCase {
        const char* Text;
        std::int32_t Value;
    };
    // The whole field has to be a number: blanks in front are accepted, a blank behind is not.
    // 99999999999 does not fit 32 bits and gives 0 rather than a clamped value.
    const IntegerCase integers[] = {{"12", 12},         {"  \t12", 12}, {"12 ", 0}, {"-7", -7},
                                    {"+5", 5},          {"", 0},        {"abc", 0}, {"1.5", 0},
                                    {"99999999999", 0}, {"+-3", 0}};
    for (const IntegerCase& c : integers) {
        const std::string s = c.Text;
        EXPECT_EQ(AseInteger(s.data(), s.data() + s.size()), c.Value) << '"' << s << '"';
    }
    struct RealCase {
        const char* Text;
        double Value;
    };
    // Exponents and a missing leading digit are accepted. Words such as inf and nan, hexadecimal
    // notation and a value too large for a double (1e999) all give 0, so no infinity or NaN gets
    // into a mesh this way.
    const RealCase reals[] = {{"1.5", 1.5}, {" -0.25", -0.25}, {"2", 2},   {"1e3", 1000},
                              {".5", 0.5},  {"+3.5", 3.5},     {"inf", 0}, {"nan", 0},
                              {"1.5x", 0},  {"", 0},           {"-", 0},   {"1e999", 0},
                              {"0x10", 0}};
    for (const RealCase& c : reals) {
        const std::string s = c.Text;
        EXPECT_EQ(AseReal(s.data(), s.data() + s.size()), c.Value) << '"' << s << '"';
    }
}

TEST_F(AseReaderTest, VertexIsMirroredAndShiftedBack) {
    // With CR LF line ends, Z is followed directly by a carriage return. A field with anything
    // after the number converts to 0, so z = -303 below also shows that the carriage return is
    // removed first.
    Write(WithCrLf(
        AseObject({{"1.5", "2", "-3"}, {"0", "0", "0"}, {"0", "1", "0"}}, {{0, 1, 2}}, true)));
    TestMesh mesh;
    ReadAseMesh("data\\3d\\test.ase", mesh, 1, 0);
    ASSERT_EQ(mesh.VertexCount, 3);
    ASSERT_EQ(mesh.FaceCount, 1);
    EXPECT_EQ(mesh.ShadingMode, 0);
    EXPECT_EQ(mesh.DepthMode, 1);
    // x changes its sign, y stays, and z is moved by -300: (1.5, 2, -3) becomes (-1.5, 2, -303).
    // The work vertices hold the same result as the base vertices.
    EXPECT_EQ(mesh.BaseVertices[0].x, -1.5f);
    EXPECT_EQ(mesh.BaseVertices[0].y, 2.0f);
    EXPECT_EQ(mesh.BaseVertices[0].z, -303.0f);
    EXPECT_EQ(mesh.BaseVertices[0].flag, 1);
    EXPECT_EQ(mesh.WorkVertices[0].x, -1.5f);
    EXPECT_EQ(mesh.WorkVertices[0].z, -303.0f);
    // The face normal is stored as read, not mirrored; vertex normals by their index.
    EXPECT_EQ(mesh.Faces[0].Normal.z, -1.0f);
    EXPECT_EQ(mesh.Faces[0].Normal.x, 0.0f);
    EXPECT_FLOAT_EQ(mesh.VertexNormals[2].x, 0.2f);
    EXPECT_FLOAT_EQ(mesh.BaseVertexNormals[2].x, 0.2f);
    EXPECT_EQ(mesh.BaseVertexNormals[2].z, 1.0f);
}

TEST_F(AseReaderTest, TwoObjectsAppendWithOffsets) {
    const std::vector<std::vector<int>> faces = {{0, 1, 2}, {5, 6, 7}};
    Write(AseObject(Cube(), faces, true) + AseObject(Cube(), faces, true));
    TestMesh mesh;
    ReadAseMesh("data\\3d\\test.ase", mesh, 1, 0);
    ASSERT_EQ(mesh.VertexCount, 16);
    ASSERT_EQ(mesh.FaceCount, 4);
    // The first object supplies 8 vertices, so the second one's indices grow by 8: its face (0, 1,
    // 2) starts at 8 and its face (5, 6, 7) ends at 7 + 8 = 15. The normals move along with their
    // vertices.
    EXPECT_EQ(mesh.Faces[2].A, 8);
    EXPECT_EQ(mesh.Faces[3].C, 15);
    EXPECT_EQ(mesh.Faces[3].Normal.z, -1.0f);
    EXPECT_FLOAT_EQ(mesh.VertexNormals[15].x, 0.7f); // index 7 of the second object
    EXPECT_EQ(mesh.BaseVertices[9].x, -1.0f);
}

TEST_F(AseReaderTest, AppendingMovesTheOldVerticesToo) {
    Write(AseObject(Cube(), {{0, 1, 2}}, true));
    TestMesh mesh;
    CreateMesh(mesh, 2, 1);
    for (int i = 0; i < 100; ++i) {
        AddVertex(mesh, i, 0, 5);
    }
    // With 0 as the third argument the existing mesh is kept and extended; with 1, as in the other
    // tests, it starts out empty.
    ReadAseMesh("data\\3d\\test.ase", mesh, 0, 0);
    ASSERT_EQ(mesh.VertexCount, 108);
    EXPECT_EQ(mesh.ShadingMode, 2); // the mesh was not created again
    EXPECT_EQ(mesh.Faces[0].A, 100);
    EXPECT_EQ(mesh.Faces[0].C, 102);
    // The shift by -300 runs over the whole mesh after reading, so vertices that were there before
    // move as well: 5 - 300 = -295.
    EXPECT_EQ(mesh.BaseVertices[0].z, -295.0f);
    EXPECT_EQ(mesh.BaseVertices[99].z, -295.0f);
    EXPECT_EQ(mesh.WorkVertices[99].z, -295.0f);
}

TEST_F(AseReaderTest, HeaderWithATrailingSpaceIsSkipped) {
    Write(AseObject(Cube(), {{0, 1, 2}}, true, "*GEOMOBJECT { ") +
          AseObject({{"4", "0", "0"}, {"0", "0", "0"}, {"0", "1", "0"}}, {{0, 1, 2}}, true));
    TestMesh mesh;
    ReadAseMesh("data\\3d\\test.ase", mesh, 1, 0);
    // The header has to match as a whole line. With the blank behind the brace the cube does not
    // count as an object, so its 8 vertices are missing and only the 3 of the second object
    // remain.
    ASSERT_EQ(mesh.VertexCount, 3);
    EXPECT_EQ(mesh.BaseVertices[0].x, -4.0f);
}

TEST_F(AseReaderTest, NormalsSearchRunsOnToTheNextObject) {
    // The first object has no normals section: its faces and vertices take the lines of
    // the second object's section; the second object then finds no section of its own.
    Write(AseObject(Cube(), {{0, 1, 2}}, false) + AseObject(Cube(), {{3, 4, 5}}, true));
    TestMesh mesh;
    ReadAseMesh("data\\3d\\test.ase", mesh, 1, 0);
    EXPECT_EQ(mesh.FaceCount, 1); // the second object was consumed by the search
    EXPECT_EQ(mesh.VertexCount, 8);
    EXPECT_EQ(mesh.Faces[0].Normal.z, -1.0f);
    // The normal is stored under the index its line names. The only face uses vertices 0, 1 and 2,
    // yet the borrowed section fills the entries 3, 4 and 5.
    EXPECT_FLOAT_EQ(mesh.VertexNormals[3].x, 0.3f);

    // Without any later section the faces keep zero normals.
    Write(AseObject(Cube(), {{0, 1, 2}}, false));
    TestMesh plain;
    ReadAseMesh("data\\3d\\test.ase", plain, 1, 0);
    EXPECT_EQ(plain.FaceCount, 1);
    EXPECT_EQ(plain.Faces[0].Normal.z, 0.0f);
}

TEST_F(AseReaderTest, GeometryReaderCentresAndLeavesZeroNormals) {
    Write(AseObject({{"2", "0", "0"}, {"4", "0", "0"}}, {{0, 1, 1}}, true));
    TestMesh mesh;
    ReadAseGeometry("data\\3d\\test.ase", mesh);
    ASSERT_EQ(mesh.VertexCount, 2);
    // x mirrored to -2, -4: S = -8, M = -4; z shifted by -300 after centring.
    EXPECT_EQ(mesh.BaseVertices[0].x, 2.0f);
    EXPECT_EQ(mesh.BaseVertices[1].x, 0.0f);
    EXPECT_EQ(mesh.BaseVertices[0].z, -300.0f);
    // The file does hold a normals section, with face normal z = -1 and x = 0.1 for vertex 1. The
    // zeros show that this reader does not take it over.
    EXPECT_EQ(mesh.Faces[0].Normal.z, 0.0f);
    EXPECT_EQ(mesh.BaseVertexNormals[1].x, 0.0f);
    EXPECT_EQ(mesh.VertexNormals[1].x, 0.0f);
}

TEST_F(AseReaderTest, OnlyTheFirst255CharactersOfALineCount) {
    // Z is "-3." followed by zeros up to column 255, then a 7 that is not read.
    std::string z = "-3.";
    std::string probe = "\t\t\t*MESH_VERTEX    0\t1\t2\t" + z;
    // The prefix including "-3." is 28 characters long, so 227 zeros fill the line up to column
    // 255 and the 7 stands in column 256.
    z += std::string(255 - probe.size(), '0') + "7";
    Write(AseObject({{"1", "2", z}, {"0", "0", "0"}, {"0", "1", "0"}}, {{0, 1, 2}}, true));
    TestMesh mesh;
    ReadAseMesh("data\\3d\\test.ase", mesh, 1, 0);
    EXPECT_EQ(mesh.BaseVertices[0].z, -303.0f);
}

TEST_F(AseReaderTest, BadFieldsAndIndicesAreHarmless) {
    // A vertex field that does not convert is 0; a face index outside the arrays drops the
    // face; a vertex normal of such an index is dropped too; a line without separators
    // yields zeros.
    std::string text = AseObject({{"1", "junk", "3"}, {"0", "0", "0"}, {"0", "1", "0"}},
                                 {{0, 1, 2}, {0, 6000, 1}}, true);
    // The second object declares one vertex and -4 faces. The negative count adds no face, and the
    // bare "*" stands where the vertex line is expected, so the mesh ends with 3 + 1 vertices and
    // the one good face of the first object.
    text += "*GEOMOBJECT {\n\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX 1\n"
            "\t\t*MESH_NUMFACES -4\n\t\t*MESH_VERTEX_LIST {\n*\n";
    Write(text);
    TestMesh mesh;
    ReadAseMesh("data\\3d\\test.ase", mesh, 1, 0);
    ASSERT_EQ(mesh.VertexCount, 4);
    EXPECT_EQ(mesh.FaceCount, 1);
    EXPECT_EQ(mesh.BaseVertices[0].y, 0.0f);
    EXPECT_EQ(mesh.BaseVertices[0].z, -297.0f);
    EXPECT_EQ(mesh.BaseVertices[3].x, 0.0f); // the bare "*" line
    EXPECT_EQ(mesh.BaseVertices[3].z, -300.0f);
}

TEST_F(AseReaderTest, TruncatedFileReadsEmptyLines) {
    std::string text = AseObject(Cube(), {{0, 1, 2}}, true);
    // The cut comes after the declared counts and the vertices 0 to 2. The reader goes by the
    // counts, so it still adds 8 vertices and one face.
    text = text.substr(0, text.find("\t\t\t*MESH_VERTEX    3"));
    Write(text);
    TestMesh mesh;
    ReadAseMesh("data\\3d\\test.ase", mesh, 1, 0);
    EXPECT_EQ(mesh.VertexCount, 8); // the missing vertex lines read as zeros
    ASSERT_EQ(mesh.FaceCount, 1);   // and the missing face line as the face (0, 0, 0)
    EXPECT_EQ(mesh.Faces[0].B, 0);
    // Vertex 7 of the cube has x = 1, so the 0 comes from the empty line.
    EXPECT_EQ(mesh.BaseVertices[7].x, 0.0f);
}

TEST_F(AseReaderTest, FileWithoutObjectsOnlyShiftsTheMesh) {
    Write("*3DSMAX_ASCIIEXPORT 200\n*COMMENT \"nothing\"\n");
    TestMesh mesh;
    CreateMesh(mesh, 0, 1);
    AddVertex(mesh, 1, 1, 1);
    // No object is found, but the final shift still applies to what the mesh already held: 1 - 300
    // = -299.
    ReadAseMesh("data\\3d\\test.ase", mesh, 0, 0);
    EXPECT_EQ(mesh.VertexCount, 1);
    EXPECT_EQ(mesh.BaseVertices[0].z, -299.0f);
}

TEST_F(AseReaderTest, MissingFileIsARunTimeError) {
    // The block runs in a child process, so the reader may end the program with code 4 without
    // ending the test run.
    EXPECT_EXIT(
        {
            TestMesh mesh;
            ReadAseMesh("data\\3d\\missing.ase", mesh, 1, 1);
        },
        ::testing::ExitedWithCode(4), "");
}
