// pdoreader_test.cpp - PDO records and the 3SB table, on files the tests write themselves.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/pdoreader.h"
#include "engine3d/rasterizer.h"
#include "enginetest.h"
#include "testmesh.h"
#include "testsupport.h"

namespace {

// Builds small PDO and 3SB files as byte strings, writes them into a temporary data folder and
// checks the meshes the readers make from them. The fixture starts the engine, makes and removes
// the folder, and holds the slot table from which faces take their texture pointers. A test fills
// the slots it needs before loading, because the pointer is picked up at that moment. Damaged
// input is covered in two ways: bad indices and counts are dropped or limited, while a file that
// is too short ends the process with exit code 4.
struct PdoVertex {
    float X, Y, Z, Nx, Ny, Nz, U, V;
};
// Slot is an index into the texture slot table, and A, B and C count vertices from 0. Tests put
// values outside both ranges here on purpose.
struct PdoFace {
    std::int32_t Slot;
    float Nx, Ny, Nz;
    std::int32_t A, B, C;
};

// A value no test passes as a real count, so that negative counts such as -3 can still be written
// to the file.
constexpr int Unset = INT32_MIN; // a count taken from the record lists

// A PDO file with its object record at header offset 128, vertices at 600, faces after.
std::string PdoFile(const std::vector<PdoVertex>& vertices, const std::vector<PdoFace>& faces,
                    int vertexCount = Unset, int faceCount = Unset) {
    // The nonzero filler makes a count or offset read from the wrong place come out as a huge
    // number instead of a harmless 0.
    std::string bytes(600, '\x5A'); // header, block and the first object record: ignored
    // Comes to 268, so the counts land at 320 and 324 and the offsets at 368 and 372, all before
    // the vertices at 600. The 128 has to match the offset the tests pass to ReadPdoMesh.
    const std::size_t object = 128 + 16 + 124;
    const std::int32_t vertexOffset = 600;
    // Follows the vertices really written, not the count stored in the record. With three vertices
    // the faces start at 600 + 108 = 708, even when the stored count is -3.
    const std::int32_t faceOffset = vertexOffset + 36 * static_cast<std::int32_t>(vertices.size());
    PutInt32(bytes, object + 52,
             vertexCount == Unset ? static_cast<int>(vertices.size()) : vertexCount);
    PutInt32(bytes, object + 56, faceCount == Unset ? static_cast<int>(faces.size()) : faceCount);
    PutInt32(bytes, object + 100, vertexOffset);
    PutInt32(bytes, object + 104, faceOffset);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const PdoVertex& v = vertices[i];
        const std::size_t at = vertexOffset + 36 * i;
        // The 99 fills the float between the normal and u; a reader that took u or v from there
        // would miss the expected corner coordinates.
        const float fields[9] = {v.X, v.Y, v.Z, v.Nx, v.Ny, v.Nz, 99, v.U, v.V};
        for (int k = 0; k < 9; ++k) {
            PutFloat(bytes, at + 4 * k, fields[k]);
        }
    }
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const PdoFace& face = faces[f];
        const std::size_t at = faceOffset + 36 * f;
        PutInt32(bytes, at, face.Slot);
        PutFloat(bytes, at + 4, face.Nx);
        PutFloat(bytes, at + 8, face.Ny);
        PutFloat(bytes, at + 12, face.Nz);
        PutInt32(bytes, at + 20, face.A);
        PutInt32(bytes, at + 24, face.B);
        PutInt32(bytes, at + 28, face.C);
        // These last four bytes bring the record to its full 36, so the final face in the file is
        // complete.
        PutInt32(bytes, at + 32, 0);
    }
    return bytes;
}

const std::vector<PdoVertex> Triangle = {{1, 2, 3, 0, 1, 0, 0.5f, 1.0f},
                                         {4, 5, 6, 1, 0, 0, 1.0f, 0.25f},
                                         {7, 8, 9, 0, 0, 1, 0.0f, 0.75f}};

} // namespace

class PdoReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartEngineForTests();
        Folder = UseTemporaryDataFolder("engine-pdo");
    }
    void TearDown() override { RemoveFolder(Folder); }
    std::string Folder;
    Pixel* Slots[32] = {}; // the slot table the readers are given, all empty at first
};

TEST_F(PdoReaderTest, ReadsVerticesFacesAndCornerCoordinates) {
    std::vector<Pixel> texture(4);
    Slots[19] = texture.data();
    WriteDataFile(Folder, "3d/test.pdo", PdoFile(Triangle, {{19, 0, 0, -1, 0, 1, 2}}));
    TestMesh mesh;
    ReadPdoMesh("data\\3d\\test.pdo", 128, mesh, Slots);
    EXPECT_EQ(mesh.ShadingMode, 2);
    EXPECT_EQ(mesh.DepthMode, 1);
    ASSERT_EQ(mesh.VertexCount, 3);
    ASSERT_EQ(mesh.FaceCount, 1);
    EXPECT_EQ(mesh.BaseVertices[1].x, 4.0f); // as stored: no mirror, no shift
    EXPECT_EQ(mesh.WorkVertices[2].z, 9.0f);
    EXPECT_EQ(mesh.VertexNormals[0].y, 1.0f);
    EXPECT_EQ(mesh.BaseVertexNormals[0].x, 0.5f); // u and v parked here
    EXPECT_EQ(mesh.BaseVertexNormals[0].y, 1.0f);
    const Face& face = mesh.Faces[0];
    EXPECT_EQ(face.Texture, texture.data());
    EXPECT_EQ(face.HasTexture, 1);
    EXPECT_EQ(face.Normal.z, -1.0f);
    // Corner coordinates are u and v times 127, rounded: 0.5 gives 63.5, 0.25 gives 31.75 and 0.75
    // gives 95.25.
    const int uv[3][2] = {{64, 127}, {127, 32}, {0, 95}}; // 63.5 -> 64, 31.75 -> 32, 95.25
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(face.CornerUV[k][0], uv[k][0]) << k;
        EXPECT_EQ(face.CornerUV[k][1], uv[k][1]) << k;
    }
}

TEST_F(PdoReaderTest, TexturePointerIsTheSlotAtLoadTimeOrTheBlank) {
    std::vector<Pixel> first(4), second(4);
    // The four faces cover a filled slot (7), an empty one (8) and two indices outside the 32
    // entries (40 and -1).
    Slots[7] = first.data();
    WriteDataFile(Folder, "3d/test.pdo",
                  PdoFile(Triangle, {{7, 0, 0, 1, 0, 1, 2},
                                     {8, 0, 0, 1, 0, 1, 2},
                                     {40, 0, 0, 1, 0, 1, 2},
                                     {-1, 0, 0, 1, 0, 1, 2}}));
    TestMesh a;
    ReadPdoMesh("data\\3d\\test.pdo", 128, a, Slots);
    // The table changes between the loads. Mesh a must keep the pointers it took earlier, and only
    // b may see the new ones.
    Slots[7] = second.data();
    Slots[8] = second.data();
    TestMesh b;
    ReadPdoMesh("data\\3d\\test.pdo", 128, b, Slots);
    EXPECT_EQ(a.Faces[0].Texture, first.data());
    EXPECT_EQ(a.Faces[1].Texture, BlankTexture.data()); // slot 8 still empty then
    EXPECT_EQ(a.Faces[2].Texture, BlankTexture.data()); // outside the table
    EXPECT_EQ(a.Faces[3].Texture, BlankTexture.data());
    EXPECT_EQ(b.Faces[0].Texture, second.data());
    EXPECT_EQ(b.Faces[1].Texture, second.data());
    EXPECT_EQ(a.VertexCount, 3); // the meshes do not share anything
    EXPECT_NE(a.Faces, b.Faces);
}

TEST_F(PdoReaderTest, BadIndicesAndCountsReadNothingHarmful) {
    // A face index beyond the arrays is dropped; a negative vertex count reads no vertex
    // and does not shift the face indices.
    WriteDataFile(
        Folder, "3d/test.pdo",
        PdoFile(Triangle,
                {{7, 0, 0, 1, 0, 1, 2}, {7, 0, 0, 1, 0, 6000, 2}, {7, 0, 0, 1, -1, 1, 2}}));
    TestMesh mesh;
    ReadPdoMesh("data\\3d\\test.pdo", 128, mesh, Slots);
    // Only the first face survives: 6000 lies past the vertex arrays and -1 before them.
    EXPECT_EQ(mesh.FaceCount, 1);
    WriteDataFile(Folder, "3d/negative.pdo", PdoFile(Triangle, {{7, 0, 0, 1, 0, 1, 2}}, -3));
    TestMesh negative;
    ReadPdoMesh("data\\3d\\negative.pdo", 128, negative, Slots);
    EXPECT_EQ(negative.VertexCount, 0);
    ASSERT_EQ(negative.FaceCount, 1);
    EXPECT_EQ(negative.Faces[0].A, 0);
}

TEST_F(PdoReaderTest, ShortFileIsARunTimeError) {
    std::string bytes = PdoFile(Triangle, {{7, 0, 0, 1, 0, 1, 2}});
    // Cuts into the only face record, so the header and vertices are still whole.
    bytes.resize(bytes.size() - 10);
    WriteDataFile(Folder, "3d/short.pdo", bytes);
    // The statement runs in a child process, so the exit does not end the test run. The empty
    // pattern accepts any error output.
    EXPECT_EXIT(
        {
            TestMesh mesh;
            ReadPdoMesh("data\\3d\\short.pdo", 128, mesh, Slots);
        },
        ::testing::ExitedWithCode(4), "");
}

namespace {

// Builds a file of full size whatever the arguments are. Both count fields hold the index of the
// last record, so 0 means one record and a negative value none. Vertex i is (i, 0.5, -i), which
// lets a test recognise it by its x.
std::string File3sb(int lastVertex, int lastQuad) {
    std::string bytes(File3sbBytes, '\0');
    PutInt16(bytes, 0, static_cast<std::int16_t>(lastVertex));
    for (int i = 0; i < File3sbRecords; ++i) {
        PutFloat(bytes, File3sbVertexOffset + 12 * i, static_cast<float>(i));
        PutFloat(bytes, File3sbVertexOffset + 12 * i + 4, 0.5f);
        PutFloat(bytes, File3sbVertexOffset + 12 * i + 8, -static_cast<float>(i));
    }
    PutInt16(bytes, File3sbQuadCountOffset, static_cast<std::int16_t>(lastQuad));
    for (int j = 0; j < File3sbRecords; ++j) {
        const std::size_t at = File3sbQuadOffset + File3sbQuadBytes * j;
        // The remainder is at most 996, so the fourth corner never goes above 999.
        PutInt16(bytes, at, static_cast<std::int16_t>(j % 997));
        PutInt16(bytes, at + 2, static_cast<std::int16_t>(j % 997 + 1));
        PutInt16(bytes, at + 4, static_cast<std::int16_t>(j % 997 + 2));
        PutInt16(bytes, at + 6, static_cast<std::int16_t>(j % 997 + 3));
        bytes[at + 8] = static_cast<char>(j % 9);
    }
    return bytes;
}

} // namespace

TEST_F(PdoReaderTest, File3sbUsesRecordsZeroToTheCounts) {
    struct Case {
        int LastVertex, LastQuad, Vertices, Faces;
    };
    // Counts above the table are limited to its 1001 records, and each quad gives two faces: 1001
    // * 2 = 2002. In the last case, last indices 9 and 2 mean 10 vertices and 3 quads, hence 6
    // faces.
    const Case cases[] = {{1000, 1000, 1001, 2002},
                          {2000, 30000, 1001, 2002},
                          {-5, -1, 0, 0},
                          {0, 0, 1, 2}, // indices beyond the count are not checked
                          {9, 2, 10, 6}};
    for (const Case& c : cases) {
        WriteDataFile(Folder, "3d/naptar.3sb", File3sb(c.LastVertex, c.LastQuad));
        // All cases share this one record, so each read has to replace the counts left by the case
        // before.
        static File3sbRecord file;
        Read3sbFile("data\\3d\\naptar.3sb", file);
        // The record keeps the count as stored, even 2000 or -5; the limit shows only in the mesh
        // made from it.
        EXPECT_EQ(file.LastVertex, c.LastVertex);
        TestMesh mesh;
        CreateMesh(mesh, 2, 1);
        Add3sbToMesh(mesh, file, Slots);
        EXPECT_EQ(mesh.VertexCount, c.Vertices) << c.LastVertex;
        EXPECT_EQ(mesh.FaceCount, c.Faces) << c.LastQuad;
    }
}

TEST_F(PdoReaderTest, Add3sbToMeshMakesTwoTexturedTrianglesPerQuad) {
    std::vector<Pixel> stone(4);
    Slots[11] = stone.data();
    static File3sbRecord file;
    // The temporary string lives until the end of this statement, so its bytes can be used only
    // during the call.
    Decode3sbFile(reinterpret_cast<const std::uint8_t*>(File3sb(20, 1).data()), file);
    // Slots are the quad's texture number plus 11: quad 0 has number 0 and gets slot 11, while 200
    // gives 211.
    file.Quads[1].Texture = 200; // slot 211: outside the table
    TestMesh mesh;
    CreateMesh(mesh, 2, 1);
    // A vertex already in the mesh shifts the file's indices by one, so quad 0 with corners 0, 1,
    // 2, 3 has to become 1, 2, 3, 4.
    AddVertex(mesh, 0, 0, 0); // o = 1
    Add3sbToMesh(mesh, file, Slots);
    ASSERT_EQ(mesh.FaceCount, 4);
    EXPECT_EQ(mesh.VertexCount, 22);
    // Mesh vertex 3 is file vertex 2, whose x is 2.
    EXPECT_EQ(mesh.BaseVertices[3].x, 2.0f);
    EXPECT_EQ(mesh.BaseVertices[3].y, 0.5f);
    const Face& first = mesh.Faces[0];
    const Face& second = mesh.Faces[1];
    // The quad is split along the diagonal from its first to its third corner, and both triangles
    // start at the first.
    EXPECT_TRUE(FaceIs(first, {1, 2, 3, {{0, 0}, {255, 0}, {255, 255}}}));
    EXPECT_TRUE(FaceIs(second, {1, 3, 4, {{0, 0}, {255, 255}, {0, 255}}}));
    EXPECT_EQ(first.Texture, stone.data());
    EXPECT_EQ(second.HasTexture, 1);
    EXPECT_EQ(mesh.Faces[2].Texture, BlankTexture.data());
}

TEST_F(PdoReaderTest, Short3sbFileIsARunTimeError) {
    std::string bytes = File3sb(3, 3);
    // A single missing byte must be enough, even though the counts ask for only four vertices and
    // four quads.
    bytes.resize(File3sbBytes - 1);
    WriteDataFile(Folder, "3d/naptar.3sb", bytes);
    EXPECT_EXIT(
        {
            static File3sbRecord file;
            Read3sbFile("data\\3d\\naptar.3sb", file);
        },
        ::testing::ExitedWithCode(4), "");
}
