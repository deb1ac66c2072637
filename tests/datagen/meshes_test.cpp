// The mesh group of the data generator: every file read back by the demo's own readers,
// counts and face order as the scenes use them, where each model lands in the picture of
// its scene's camera, and reproducible bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "datagen.h"
#include "engine3d/asereader.h"
#include "engine3d/camera.h"
#include "engine3d/mesh.h"
#include "engine3d/normals.h"
#include "engine3d/pdoreader.h"
#include "engine3d/projection.h"
#include "engine3d/rotations.h"
#include "generatedgroup.h"
#include "images/textures.h"
#include "meshes.h"
#include "platform/files.h"
#include "testmesh.h"
#include "testsupport.h"
#include "toolkit2d/buffers.h"

namespace {

const char* const MeshFiles[] = {"3d.ase",      "kb.ase",     "csillag.ase", "kockaluk.ase",
                                 "kocak.ase",   "kocak2.ase", "belso2.ase",  "belso3.ase",
                                 "stonhen.ase", "naptar.3sb", "fighter.pdo", "rock.pdo"};

// One generation shared by the tests (it takes a fraction of a second).
class GeneratedMeshes : public GeneratedGroup<GenerateMeshes> {
  protected:
    void SetUp() override {
        GeneratedGroup::SetUp();
        RenderTarget.Width = 320;
        RenderTarget.Height = 200;
    }
    static std::string Path(const std::string& name) { return *folder + "/3d/" + name; }
};

std::string DemoPath(const std::string& name) {
    return "data\\3d\\" + name;
}

Vector3 V(double x, double y, double z) {
    return {float(x), float(y), float(z), 0};
}

struct Box {
    int MinX = 1 << 30, MinY = 1 << 30, MaxX = -(1 << 30), MaxY = -(1 << 30);
    bool Empty() const { return MaxX < MinX; }
    int Width() const { return MaxX - MinX; }
    int Height() const { return MaxY - MinY; }
};

// Sets the camera as the scenes do and projects the mesh; the screen box of the corners of
// its visible faces, shifted by (dx, dy) as some scenes shift their screen points.
Box ProjectBox(Mesh& mesh, Vector3 position, Vector3 target, Vector3 up, Vector3 eyeOffset,
               double viewScale, int dx = 0, int dy = 0) {
    Camera.ViewScaleX = viewScale;
    Camera.ViewScaleY = viewScale;
    SetCamera(position, target, up, eyeOffset);
    ProjectMesh(mesh);
    Box box;
    for (int f = 0; f < mesh.FaceCount + mesh.ClipFaceCount; ++f) {
        const Face& face = mesh.Faces[f];
        if (face.Hidden) continue;
        for (int i : {face.A, face.B, face.C}) {
            const ScreenPoint p = mesh.ScreenPoints[i];
            box.MinX = std::min(box.MinX, p.x + dx);
            box.MaxX = std::max(box.MaxX, p.x + dx);
            box.MinY = std::min(box.MinY, p.y + dy);
            box.MaxY = std::max(box.MaxY, p.y + dy);
        }
    }
    return box;
}

// The rasterizer's edges are 16.16 fixed point: corners must project within +-32767.
bool WithinEdgeRange(const Box& box) {
    return box.Empty() ||
           (box.MinX > -32768 && box.MaxX < 32768 && box.MinY > -32768 && box.MaxY < 32768);
}

// The point turned about the origin by RotateZ a, RotateY b, RotateX c, as the flights turn
// their cameras.
Vector3 TurnedZYX(Vector3 point, double a, double b, double c) {
    RotateZ(point, point, Camera.OriginVector, a);
    RotateY(point, point, Camera.OriginVector, b);
    RotateX(point, point, Camera.OriginVector, c);
    return point;
}

// A room or cube field as its set-up reads it: centred by the reader and once more.
void ReadCentredTwice(const char* name, Mesh& mesh) {
    ReadAseMesh(DemoPath(name).c_str(), mesh, 1, 1);
    CentreMesh(mesh);
    ResetMeshVertices(mesh);
}

// The corner of the shared scene camera the stereo scenes set: up (0, -1, 0).
const Vector3 Down = V(0, -1, 0);

// Object names and vertex counts of an ASE file, in file order.
std::vector<std::pair<std::string, int>> AseObjects(const std::string& text) {
    std::vector<std::pair<std::string, int>> objects;
    std::size_t at = 0;
    while ((at = text.find("*GEOMOBJECT {\r\n\t*NODE_NAME \"", at)) != std::string::npos) {
        at += 28;
        const std::string name = text.substr(at, text.find('"', at) - at);
        const std::size_t count = text.find("\t\t*MESH_NUMVERTEX ", at);
        objects.emplace_back(name, std::atoi(text.c_str() + count + 18));
    }
    return objects;
}

// ---- files and reproducibility ----

TEST_F(GeneratedMeshes, TwoGenerationsGiveTheSameBytes) {
    const std::string second = MakeTemporaryFolder("datagen-meshes-again");
    ASSERT_TRUE(GenerateMeshes(second));
    for (const char* name : MeshFiles) {
        const std::vector<std::uint8_t> a = ReadTestFileBytes(Path(name));
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, ReadTestFileBytes(second + "/3d/" + name)) << name;
    }
    RemoveFolder(second);
}

TEST_F(GeneratedMeshes, AseFilesHaveTheExportersLayout) {
    for (const char* name : MeshFiles) {
        const std::string file = name;
        if (file.substr(file.size() - 4) != ".ase") continue;
        const std::string text = ReadTestFile(Path(name));
        EXPECT_EQ(text.rfind("*3DSMAX_ASCIIEXPORT\t200\r\n", 0), 0u) << name;
        // Every line ends in CR LF, and fits the reader's 255 characters.
        std::size_t start = 0, lines = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            ASSERT_NE(end, std::string::npos) << name;
            ASSERT_GT(end, start) << name;
            EXPECT_EQ(text[end - 1], '\r') << name << " line " << lines;
            EXPECT_LT(end - start, 255u) << name;
            start = end + 1;
            ++lines;
        }
        // The counts start at characters 19 and 18 of their lines, every section is there.
        for (const char* part :
             {"\r\n\t\t*MESH_NUMVERTEX ", "\r\n\t\t*MESH_NUMFACES ", "\r\n\t*NODE_TM {",
              "\r\n\t\t*TIMEVALUE 0\r\n", "\r\n\t\t*MESH_NORMALS {\r\n", "\r\n*SCENE {\r\n"})
            EXPECT_NE(text.find(part), std::string::npos) << name << ": " << part;
        EXPECT_EQ(text.find("\r\n\t\t*MESH_NUMVERTEX  "), std::string::npos) << name;
        EXPECT_NE(text.find("\t\t\t*MESH_FACE    0:    A:"), std::string::npos) << name;
        EXPECT_NE(text.find("\t\t\t\t*MESH_VERTEXNORMAL "), std::string::npos) << name;
    }
}

struct AseCount {
    const char* Name;
    int MinVertices;
    int Faces; // exact, or 0 for any
};
const AseCount AseCounts[] = {
    {"3d.ase", 208, 0},      {"kb.ase", 100, 0},         {"csillag.ase", 100, 0},
    {"kockaluk.ase", 32, 0}, {"kocak.ase", 55 * 8, 660}, {"kocak2.ase", 55 * 8, 660},
    {"belso2.ase", 200, 0},  {"belso3.ase", 200, 0},     {"stonhen.ase", 200, 0}};

TEST_F(GeneratedMeshes, EveryAseFileLoadsWithBothReaders) {
    for (const AseCount& c : AseCounts) {
        TestMesh full{}, geometry{};
        ReadAseMesh(DemoPath(c.Name).c_str(), full, 1, 1);
        ReadAseGeometry(DemoPath(c.Name).c_str(), geometry);
        EXPECT_GE(full.VertexCount, c.MinVertices) << c.Name;
        EXPECT_LT(full.VertexCount, 2500) << c.Name; // room left for a frame's clipping
        EXPECT_LT(full.FaceCount, 2500) << c.Name;
        if (c.Faces > 0) {
            EXPECT_EQ(full.FaceCount, c.Faces) << c.Name;
        }
        EXPECT_EQ(geometry.VertexCount, full.VertexCount) << c.Name;
        EXPECT_EQ(geometry.FaceCount, full.FaceCount) << c.Name;
        int sum = 0;
        for (const auto& object : AseObjects(ReadTestFile(Path(c.Name))))
            sum += object.second;
        EXPECT_EQ(sum, full.VertexCount) << c.Name;
        // Every vertex is used; every face and vertex normal of the file is a unit vector
        // along the face's own orientation in the file (the reader mirrors x of positions only).
        for (int v = 0; v < full.VertexCount; ++v) {
            EXPECT_EQ(full.BaseVertices[v].flag, 1) << c.Name << " vertex " << v;
            const Vector3 n = full.VertexNormals[v];
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-3) << c.Name << " vertex " << v;
        }
        for (int f = 0; f < full.FaceCount; ++f) {
            const Face& face = full.Faces[f];
            ASSERT_LT(face.A, full.VertexCount);
            ASSERT_LT(face.B, full.VertexCount);
            ASSERT_LT(face.C, full.VertexCount);
            const Vector3 a = full.BaseVertices[face.A], b = full.BaseVertices[face.B],
                          cc = full.BaseVertices[face.C];
            // Winding in the file's frame: mirror x back.
            const ModelVec pa = {-a.x, a.y, a.z}, pb = {-b.x, b.y, b.z}, pc = {-cc.x, cc.y, cc.z};
            const ModelVec wound = Cross(pb - pa, pc - pa);
            const ModelVec stored = {face.Normal.x, face.Normal.y, face.Normal.z};
            EXPECT_NEAR(Length(stored), 1.0, 1e-3) << c.Name << " face " << f;
            // (Slivers, whose direction the file's four decimals cannot carry, are left out.)
            if (Length(wound) > 0.02 * Length(pb - pa) * Length(pc - pa)) {
                EXPECT_GT(Dot(Normalised(wound), stored), 0.99) << c.Name << " face " << f;
            }
        }
    }
}

TEST_F(GeneratedMeshes, ClosedModelsAreWoundOutwards) {
    // Volume by the divergence theorem: positive when every face points outwards.
    const ModelObject models[] = {BuildStarModel(), BuildHoleCubeModel(), BuildCubeFieldModel(0),
                                  BuildRockModel(), BuildRoomOrbitModel()};
    for (const ModelObject& model : models)
        EXPECT_GT(ModelVolume(model), 0) << model.Name;
    for (const ModelObject& letter : BuildTitleModel())
        EXPECT_GT(ModelVolume(letter), 0) << letter.Name;
    for (const ModelObject& letter : BuildLogoModel())
        EXPECT_GT(ModelVolume(letter), 0) << letter.Name;
    // Each edge of a closed letter is used once in each direction.
    for (const ModelObject& letter : BuildTitleModel()) {
        std::multiset<std::pair<int, int>> edges;
        for (const ModelFace& f : letter.Faces)
            for (auto e : {std::pair{f.A, f.B}, std::pair{f.B, f.C}, std::pair{f.C, f.A}})
                edges.insert(e);
        for (const auto& e : edges)
            EXPECT_EQ(edges.count({e.second, e.first}), 1u) << letter.Name;
    }
}

// ---- the title ----

TEST_F(GeneratedMeshes, TitleSwayGroupIsTheLettersTAndO) {
    const auto objects = AseObjects(ReadTestFile(Path("3d.ase")));
    ASSERT_EQ(objects.size(), 8u);
    int first = 0;
    std::string group;
    for (const auto& o : objects) {
        if (first >= TitleSwayFirst && first <= TitleSwayLast) {
            group += o.first;
            EXPECT_LE(first + o.second - 1, TitleSwayLast) << o.first;
        }
        first += o.second;
    }
    EXPECT_EQ(group, "Letter_tLetter_o");
    EXPECT_EQ(objects[0].second + objects[1].second + objects[2].second, TitleSwayFirst);
    EXPECT_EQ(objects[3].second + objects[4].second, TitleSwayLast - TitleSwayFirst + 1);
}

// The title's set-up and camera: stood up about its centre, lowered by 20.
void SetUpTitleMesh(Mesh& mesh) {
    ReadAseGeometry(DemoPath("3d.ase").c_str(), mesh);
    for (int v = 0; v < mesh.VertexCount; ++v) {
        Vector3 p = mesh.BaseVertices[v];
        p.z += 300;
        RotateX(p, p, Camera.OriginVector, 90);
        p.y -= 20;
        p.z -= 300;
        p.flag = mesh.BaseVertices[v].flag;
        mesh.BaseVertices[v] = p;
    }
    ResetMeshVertices(mesh);
}

Box TitleBox(Mesh& mesh, double eye) {
    return ProjectBox(mesh, V(0.4, -0.9, 10), V(0, 0, 0), Down, V(eye, 0, -0.3), 0.04);
}

TEST_F(GeneratedMeshes, TitleFillsTheBackdropReadably) {
    TestMesh title{};
    SetUpTitleMesh(title);
    for (double eye : {-2.0, 2.0}) {
        const Box box = TitleBox(title, eye);
        EXPECT_GE(box.MinX, 4);
        EXPECT_LE(box.MaxX, 315);
        EXPECT_GE(box.Width(), 250);
        EXPECT_GE(box.MinY, 40);
        EXPECT_LE(box.MaxY, 190);
        EXPECT_GE(box.Height(), 35);
    }
    // The swaying letters fly through the camera near the end of the scene; their clipped
    // corners stay within the rasterizer's range.
    for (int t = 7311; t <= 8340; t += 3) {
        ResetMeshVertices(title);
        for (int v = TitleSwayFirst; v <= TitleSwayLast; ++v)
            title.WorkVertices[v].z = float(title.BaseVertices[v].z +
                                            (t - 7311) / 3.0 * std::sin(t * 0.0174532925222222));
        ASSERT_TRUE(WithinEdgeRange(TitleBox(title, -2))) << t;
        ASSERT_TRUE(WithinEdgeRange(TitleBox(title, 2))) << t;
    }
    ResetMeshVertices(title);
    // The letters read left to right: V's vertices lie left of l's.
    double vx = 0, lx = 0;
    ProjectBox(title, V(0.4, -0.9, 10), V(0, 0, 0), Down, V(-2, 0, -0.3), 0.04);
    for (int v = 0; v < 14; ++v)
        vx += title.ScreenPoints[v].x / 14.0;
    for (int v = title.VertexCount - 8; v < title.VertexCount; ++v)
        lx += title.ScreenPoints[v].x / 8.0;
    EXPECT_LT(vx + 150, lx);
}

// ---- the star, the cube with holes, the logo ----

TEST_F(GeneratedMeshes, StarTurnsInTheLowerLeft) {
    TestMesh star{};
    ReadAseGeometry(DemoPath("csillag.ase").c_str(), star);
    for (int t : {8341, 8400, 8500, 9000, 9300}) {
        ResetMeshVertices(star);
        for (int v = 0; v < star.VertexCount; ++v) {
            Vector3 p = star.WorkVertices[v];
            p.z += 300;
            RotateX(p, p, Camera.OriginVector, 20);
            RotateY(p, p, Camera.OriginVector, t);
            RotateZ(p, p, Camera.OriginVector, 50);
            p.z -= 300;
            star.WorkVertices[v] = p;
        }
        const Box box = ProjectBox(star, V(0, 0, 1), V(0, 0, 0), Down, V(-3, 0, -2), 0.1, -133, 73);
        EXPECT_LT((box.MinX + box.MaxX) / 2, 60) << t;
        EXPECT_GT((box.MinY + box.MaxY) / 2, 145) << t;
        EXPECT_GE(box.Height(), 25) << t;
        EXPECT_GE(box.MaxX, 30) << t;
        EXPECT_LE(box.MaxX, 110) << t;
        EXPECT_GE(box.MinY, 100) << t;
    }
}

TEST_F(GeneratedMeshes, HoleCubeStaysLeftOfTheGreetings) {
    TestMesh cube{};
    ReadAseMesh(DemoPath("kockaluk.ase").c_str(), cube, 1, 1);
    for (int t = 9000; t <= 11400; t += 100) {
        ResetMeshVertices(cube);
        for (int v = 0; v < cube.VertexCount; ++v) {
            Vector3 p = cube.WorkVertices[v];
            p.z += 300;
            RotateZ(p, p, Camera.OriginVector, t / 3.0);
            RotateY(p, p, Camera.OriginVector, t / 3.0);
            RotateX(p, p, Camera.OriginVector, t / 3.0);
            p.z -= 300;
            cube.WorkVertices[v] = p;
        }
        for (double eye : {-3.0, 3.0}) {
            const Box box = ProjectBox(cube, V(0, 0, 1), V(0, 0, 0), Down, V(eye, 0, -2), 0.1, -35);
            EXPECT_GE(box.MinX, 10) << t;
            EXPECT_LT(box.MaxX, 249) << t;
            EXPECT_GE(box.MinY, 0) << t;
            EXPECT_LT(box.MaxY, 200) << t;
            EXPECT_GE(box.Height(), 90) << t;
        }
    }
}

TEST_F(GeneratedMeshes, LogoTurnsInsideThePicture) {
    TestMesh logo{};
    ReadAseMesh(DemoPath("kb.ase").c_str(), logo, 1, 1);
    for (int v = 0; v < logo.VertexCount; ++v) {
        Vector3 p = logo.BaseVertices[v];
        p.z += 300;
        RotateX(p, p, Camera.OriginVector, 90);
        RotateY(p, p, Camera.OriginVector, 45);
        p.z -= 300;
        p.flag = logo.BaseVertices[v].flag;
        logo.BaseVertices[v] = p;
    }
    int widest = 0;
    for (int t = 25501; t <= 25860; t += 15) {
        ResetMeshVertices(logo);
        for (int v = 0; v < logo.VertexCount; ++v) {
            Vector3 p = logo.WorkVertices[v];
            p.z += 300;
            RotateY(p, p, Camera.OriginVector, t);
            RotateX(p, p, Camera.OriginVector, -30);
            p.z -= 300;
            logo.WorkVertices[v] = p;
        }
        for (double eye : {-3.0, 3.0}) {
            const Box box =
                ProjectBox(logo, V(0, 0, 0.01), V(0, 0, 0), Down, V(eye, 0, -0.02), 0.001);
            EXPECT_GE(box.MinX, 0) << t;
            EXPECT_LT(box.MaxX, 320) << t;
            EXPECT_GE(box.MinY, 0) << t;
            EXPECT_LT(box.MaxY, 200) << t;
            EXPECT_GE(box.Height(), 90) << t;
            widest = std::max(widest, box.Width());
        }
    }
    EXPECT_GE(widest, 180);
}

// ---- cube fields ----

TEST_F(GeneratedMeshes, CubeFieldsHold55CubesInTheCornerOrderOfTheirTextures) {
    for (const char* name : {"kocak.ase", "kocak2.ase"}) {
        TestMesh field{};
        ReadAseMesh(DemoPath(name).c_str(), field, 1, 1);
        ASSERT_EQ(field.FaceCount, 12 * CubeFieldCubes) << name;
        for (int c = 0; c < CubeFieldCubes; ++c) {
            std::set<int> vertices;
            for (int k = 0; k < 6; ++k) {
                const Face& first = field.Faces[12 * c + 2 * k];
                const Face& second = field.Faces[12 * c + 2 * k + 1];
                // (p0, p1, p2) and (p0, p2, p3): the corners of (0,0) (255,0) (255,255) and
                // (0,0) (255,255) (0,255).
                EXPECT_EQ(second.A, first.A);
                EXPECT_EQ(second.B, first.C);
                const Vector3 p0 = field.BaseVertices[first.A], p1 = field.BaseVertices[first.B],
                              p2 = field.BaseVertices[first.C], p3 = field.BaseVertices[second.C];
                const ModelVec e01 = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
                const ModelVec e12 = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
                const ModelVec e03 = {p3.x - p0.x, p3.y - p0.y, p3.z - p0.z};
                EXPECT_NEAR(Dot(e01, e12), 0, 1e-2) << name << " cube " << c;
                EXPECT_NEAR(Length(e01), Length(e12), 1e-2) << name << " cube " << c;
                EXPECT_NEAR(Length(e03 - e12), 0, 1e-2) << name << " cube " << c;
                for (int i : {first.A, first.B, first.C, second.C})
                    vertices.insert(i);
            }
            // Faces 12c..12c+11 are cube c alone.
            EXPECT_EQ(vertices.size(), 24u);
            EXPECT_EQ(*vertices.begin(), 24 * c);
        }
    }
}

TEST_F(GeneratedMeshes, CubeFieldCamerasNeverEnterACube) {
    struct Flight {
        const char* Name;
        double Radius, A, B, C; // camera start (0, 0, -Radius), turns t / A, t / B, t / C
        int First, Last;
        double Clearance; // the nearest a cube's corner may come
    };
    // The cube flight's eyes stand 4 apart: its cubes keep far enough for the two eyes'
    // copies to fuse.
    const Flight flights[] = {{"kocak.ase", 40, 18, 12, 30, 14501, 15500, 0.3},
                              {"kocak2.ase", 10, 8, 12, 10, 23101, 25500, 9.0}};
    for (const Flight& flight : flights) {
        TestMesh field{};
        ReadCentredTwice(flight.Name, field);
        double nearest = 1e9;
        for (int time = flight.First; time <= flight.Last; time += 5) {
            const double t = time - 9100;
            const Vector3 camera =
                TurnedZYX(V(0, 0, -flight.Radius), t / flight.A, t / flight.B, t / flight.C);
            for (int c = 0; c < CubeFieldCubes; ++c) {
                double cx = 0, cy = 0, cz = 0, reach = 0;
                for (int v = 24 * c; v < 24 * c + 24; ++v) {
                    cx += field.WorkVertices[v].x / 24;
                    cy += field.WorkVertices[v].y / 24;
                    cz += field.WorkVertices[v].z / 24;
                }
                for (int v = 24 * c; v < 24 * c + 24; ++v)
                    reach = std::max(reach, double(std::hypot(field.WorkVertices[v].x - cx,
                                                              field.WorkVertices[v].y - cy,
                                                              field.WorkVertices[v].z - cz)));
                nearest = std::min(nearest,
                                   std::hypot(camera.x - cx, camera.y - cy, camera.z - cz) - reach);
            }
        }
        EXPECT_GT(nearest, flight.Clearance) << flight.Name;
    }
}

// ---- rooms ----

TEST_F(GeneratedMeshes, RoomsHoldTheCamerasSphere) {
    for (const char* name : {"belso2.ase", "belso3.ase"}) {
        TestMesh room{};
        ReadCentredTwice(name, room);
        const int firstWall = std::string(name) == "belso2.ase" ? 192 : 0;
        std::set<int> block, walls;
        for (int f = 0; f < room.FaceCount; ++f)
            for (int i : {room.Faces[f].A, room.Faces[f].B, room.Faces[f].C})
                (f < firstWall ? block : walls).insert(i);
        double nearestWall = 1e9;
        for (int i : walls) {
            const Vector3 p = room.WorkVertices[i];
            nearestWall = std::min(
                nearestWall, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
            EXPECT_EQ(block.count(i), 0u) << name << ": the first block has vertices of its own";
        }
        EXPECT_GT(nearestWall, 40 * std::sqrt(3.0) + 8) << name;
        if (firstWall > 0) {
            double farthest = 0;
            for (int i : block) {
                const Vector3 p = room.WorkVertices[i];
                farthest = std::max(
                    farthest, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
            }
            EXPECT_LT(farthest, 40 * std::sqrt(3.0) - 20) << name;
        }
    }
}

// Walls that cross the camera's plane are clipped there (view z 0.01) and project far out:
// the rooms are small enough that those corners stay within the rasterizer's range.
TEST_F(GeneratedMeshes, RoomFlightsProjectWithinTheEdgeRange) {
    struct Flight {
        const char* Name;
        int First, Last;
        bool LooksAtCentre;
    };
    const Flight flights[] = {{"belso2.ase", 11401, 14500, true},
                              {"belso3.ase", 19101, 23100, false}};
    for (const Flight& flight : flights) {
        TestMesh room{};
        ReadCentredTwice(flight.Name, room);
        int frames = 0;
        for (int time = flight.First; time <= flight.Last; time += 3) {
            const double t = flight.LooksAtCentre ? time : time - 9100;
            const Vector3 camera = TurnedZYX(V(-40, -40, -40), t / 10, t / 10, t / 10);
            const Vector3 target =
                flight.LooksAtCentre ? V(0, 0, 0) : TurnedZYX(camera, t / 8, t / 9, t / 14);
            for (double eye : {-1.5, 1.5}) {
                const Box box = ProjectBox(room, camera, target, Down, V(eye, 0, -1), 0.1);
                EXPECT_TRUE(WithinEdgeRange(box))
                    << flight.Name << " at " << time << ": " << box.MinX << ".." << box.MaxX << ", "
                    << box.MinY << ".." << box.MaxY;
                frames += !box.Empty();
            }
        }
        EXPECT_GT(frames, 0);
    }
}

TEST_F(GeneratedMeshes, SecondRoomHasFiveCongruentBlocks) {
    TestMesh room{};
    ReadAseMesh(DemoPath("belso3.ase").c_str(), room, 1, 1);
    ASSERT_GE(room.FaceCount, 960);
    auto edge = [&](int face, int k) {
        const Face& f = room.Faces[face];
        const int a = k == 0 ? f.A : k == 1 ? f.B : f.C;
        const int b = k == 0 ? f.B : k == 1 ? f.C : f.A;
        const Vector3 p = room.BaseVertices[a], q = room.BaseVertices[b];
        return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z);
    };
    for (int block = 1; block < 5; ++block)
        for (int j = 0; j < 192; ++j)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(edge(192 * block + j, k), edge(j, k), 1e-2) << block << " " << j;
    // Block 0 faces along z, so that the planar mapping (over x and y) lies square on it.
    ModelVec sum = {0, 0, 0};
    for (int j = 0; j < 192; ++j)
        sum =
            sum + ModelVec{room.Faces[j].Normal.x, room.Faces[j].Normal.y, room.Faces[j].Normal.z};
    EXPECT_GT(std::fabs(Normalised(sum).Z), 0.99);
}

// ---- the stone circle ----

TEST_F(GeneratedMeshes, StoneTableHasTheFixedLayoutAndCounts) {
    const std::vector<std::uint8_t> bytes = ReadTestFileBytes(Path("naptar.3sb"));
    ASSERT_EQ(bytes.size(), std::size_t(File3sbBytes));
    static File3sbRecord table;
    Decode3sbFile(bytes.data(), table);
    const int vertices = VertexRecordCount3sb(table), quads = QuadRecordCount3sb(table);
    EXPECT_EQ(vertices, table.LastVertex + 1);
    EXPECT_EQ(quads, table.LastQuad + 1);
    EXPECT_LE(vertices, 1001);
    EXPECT_GE(quads, 596); // faces up to 1191, the end of the last flip run
    EXPECT_LE(quads, 1001);
    std::set<int> textures;
    for (int j = 0; j < quads; ++j) {
        const Quad3sb& q = table.Quads[j];
        for (int i : {q.A, q.B, q.C, q.D}) {
            EXPECT_GE(i, 0);
            EXPECT_LT(i, vertices);
        }
        EXPECT_LE(q.Texture, 6);
        textures.insert(q.Texture);
    }
    // The stone circle's own four (stone2, grass, stone, runes): the rooms' textures 4..6
    // crawl when seen as small as the calendar slabs.
    EXPECT_EQ(textures, (std::set<int>{0, 1, 2, 3}));
    // Unused records are zero.
    for (std::size_t at = 2 + 12 * std::size_t(vertices); at < 12014; ++at)
        ASSERT_EQ(bytes[at], 0) << at;
    for (std::size_t at = 12016 + 9 * std::size_t(quads); at < bytes.size(); ++at)
        ASSERT_EQ(bytes[at], 0) << at;
}

// The stone circle's set-up up to its lights (normals untouched): the 3SB table read into a
// smooth mesh, the flip runs' windings swapped, the face normals computed, stonhen.ase
// appended, the table part moved back by 300 in z, the henge centred on the mean of vertex 0
// and its own vertices (divided by one less than their number), scaled down by 13, mirrored
// in z and lowered by 2.7, and the working vertices reset.
void SetUpStoneCircleMesh(Mesh& mesh, int& tableVertices) {
    static File3sbRecord table;
    Read3sbFile("data\\3d\\naptar.3sb", table);
    CreateMesh(mesh, 2, 1);
    Add3sbToMesh(mesh, table, Textures.TextureSlots);
    const int s = mesh.VertexCount;
    tableVertices = s;
    for (const FaceRun& run : StoneCircleFlipRuns)
        for (int f = run.First; f <= run.Last; ++f)
            std::swap(mesh.Faces[f].A, mesh.Faces[f].B);
    ComputeMeshNormals(mesh);
    ReadAseMesh("data\\3d\\stonhen.ase", mesh, 0, 0);
    for (int v = 0; v < s; ++v)
        mesh.BaseVertices[v].z += 300;
    const int last = mesh.VertexCount - 1;
    float m[3] = {mesh.BaseVertices[0].x, mesh.BaseVertices[0].y, mesh.BaseVertices[0].z};
    for (int v = s; v <= last; ++v) {
        m[0] += mesh.BaseVertices[v].x;
        m[1] += mesh.BaseVertices[v].y;
        m[2] += mesh.BaseVertices[v].z;
    }
    for (float& c : m)
        c /= float(last - s);
    for (int v = s; v <= last; ++v) {
        Vector3& p = mesh.BaseVertices[v];
        p.x = (p.x - m[0]) / 13;
        p.y = (p.y - m[1]) / 13;
        p.z = float(-(p.z - m[2]) / 13 - 2.7);
    }
    ResetMeshVertices(mesh);
}

TEST_F(GeneratedMeshes, StoneCircleFlipsTurnLevelQuadsTowardsTheLight) {
    TestMesh circle{};
    int s = 0;
    SetUpStoneCircleMesh(circle, s);
    // Level faces beyond the rune ring (the ground and the tops of stones) face down, that
    // is towards +z and the scene's white light, which comes from below.
    int ground = 0;
    for (int f = 0; f < circle.FaceCount; ++f) {
        const Face& face = circle.Faces[f];
        if (face.A >= s) continue;
        bool outside = true;
        for (int i : {face.A, face.B, face.C}) {
            const Vector3 p = circle.BaseVertices[i];
            outside = outside && std::hypot(p.x, p.y) > 18;
        }
        if (outside && std::fabs(face.Normal.z) > 0.5) {
            ++ground;
            EXPECT_GT(face.Normal.z, 0) << "face " << f;
        }
    }
    EXPECT_GT(ground, 200);
    // Inside the table, every edge that two faces share runs in opposite directions.
    std::multiset<std::pair<int, int>> edges;
    for (int f = 0; f < circle.FaceCount; ++f) {
        const Face& face = circle.Faces[f];
        if (face.A >= s) continue;
        edges.insert({face.A, face.B});
        edges.insert({face.B, face.C});
        edges.insert({face.C, face.A});
    }
    for (const auto& e : edges)
        EXPECT_EQ(edges.count(e), 1u) << e.first << "-" << e.second;
}

TEST_F(GeneratedMeshes, StoneCircleCameraFliesThroughTheGaps) {
    TestMesh circle{};
    int s = 0;
    SetUpStoneCircleMesh(circle, s);
    // The stone-henge model stands on the table's ground (its lowest stones sink into it).
    float groundZ = circle.BaseVertices[0].z;
    float lowest = -1e9f;
    for (int v = s; v < circle.VertexCount; ++v)
        lowest = std::max(lowest, circle.BaseVertices[v].z);
    EXPECT_GT(lowest, groundZ);
    EXPECT_LT(lowest, groundZ + 1.0f);
    EXPECT_GT(groundZ + 2.1f, 1.5f); // the camera's eye above the ground
    EXPECT_LT(groundZ + 2.1f, 2.6f);
    // Along the camera's path no stone corner that reaches above the eye stands closer than
    // 0.8 in the ground plane.
    double nearest = 1e9;
    for (int t = 15501; t <= 19100; t += 4) {
        Vector3 camera = V(-20 + (t - 15500) / 100.0, 0, -2.1);
        RotateZ(camera, camera, Camera.OriginVector, (5500 - t) / 10.0 - 30);
        for (int v = 0; v < circle.VertexCount; ++v) {
            const Vector3 p = circle.BaseVertices[v];
            const bool stone = v >= s || std::hypot(p.x, p.y) < 40;
            if (!stone || p.z > groundZ - 1.0f) continue;
            // Corners of a block whose top is above the eye: its bottom corners count too.
            nearest = std::min(nearest, double(std::hypot(camera.x - p.x, camera.y - p.y)));
        }
    }
    EXPECT_GT(nearest, 0.8);
    for (int t = 15501; t <= 19100; t += 3) {
        Vector3 camera = V(-20 + (t - 15500) / 100.0, 0, -2.1), target = camera;
        target.x =
            float(10 * std::cos((15501 - t) * 0.017453292522222223 / 10 * 180 / 3600 * 36 * 2));
        RotateZ(target, target, Camera.OriginVector, (5500 - t) / 10.0 - 90);
        RotateZ(camera, camera, Camera.OriginVector, (5500 - t) / 10.0 - 30);
        const Box box = ProjectBox(circle, camera, target, V(0, 0, 1), V(-0.2, 0, -0.2), 0.02);
        ASSERT_TRUE(WithinEdgeRange(box)) << t;
    }
    // Seen from where the flight starts, the stones fill the middle of the picture.
    Vector3 camera = V(-20 + 1 / 100.0, 0, -2.1), target = camera;
    target.x = float(10 * std::cos(0.0));
    RotateZ(target, target, Camera.OriginVector, (5500 - 15501) / 10.0 - 90);
    RotateZ(camera, camera, Camera.OriginVector, (5500 - 15501) / 10.0 - 30);
    const Box box = ProjectBox(circle, camera, target, V(0, 0, 1), V(-0.2, 0, -0.2), 0.02);
    EXPECT_LE(box.MinX, 0);
    EXPECT_GE(box.MaxX, 319);
    EXPECT_GE(box.MaxY, 199);
}

// ---- PDO ----

struct MemoryBytes {
    const std::vector<std::uint8_t>* Bytes;
    std::size_t Position;
};

bool SeekMemory(void* context, std::int64_t position) {
    MemoryBytes& m = *static_cast<MemoryBytes*>(context);
    if (position < 0 || std::size_t(position) > m.Bytes->size()) return false;
    m.Position = std::size_t(position);
    return true;
}

bool ReadMemory(void* context, void* destination, std::size_t count) {
    MemoryBytes& m = *static_cast<MemoryBytes*>(context);
    if (m.Position + count > m.Bytes->size()) return false;
    std::memcpy(destination, m.Bytes->data() + m.Position, count);
    m.Position += count;
    return true;
}

TEST_F(GeneratedMeshes, PdoFilesLoadWithTheirRecords) {
    struct PdoCase {
        const char* Name;
        ModelObject Model;
    };
    const PdoCase cases[] = {{"fighter.pdo", BuildFighterModel()}, {"rock.pdo", BuildRockModel()}};
    for (const PdoCase& c : cases) {
        TestMesh mesh{};
        ReadPdoMesh(DemoPath(c.Name).c_str(), 128, mesh, Textures.TextureSlots);
        ASSERT_EQ(mesh.VertexCount, int(c.Model.Vertices.size())) << c.Name;
        ASSERT_EQ(mesh.FaceCount, int(c.Model.Faces.size())) << c.Name;
        const std::vector<std::uint8_t> bytes = ReadTestFileBytes(Path(c.Name));
        std::int32_t slot = 0;
        for (int f = 0; f < mesh.FaceCount; ++f) {
            const Face& face = mesh.Faces[f];
            EXPECT_EQ(face.HasTexture, 1);
            const int corners[3] = {face.A, face.B, face.C};
            for (int k = 0; k < 3; ++k) {
                const ModelVertex& v = c.Model.Vertices[std::size_t(corners[k])];
                EXPECT_EQ(face.CornerUV[k][0], int(std::nearbyint(float(v.U) * 127.0)) & 255);
                EXPECT_EQ(face.CornerUV[k][1], int(std::nearbyint(float(v.V) * 127.0)) & 255);
                EXPECT_LT(v.U, 2.0);
                EXPECT_LT(v.V, 2.0);
            }
            EXPECT_NEAR(Length({face.Normal.x, face.Normal.y, face.Normal.z}), 1.0, 1e-3);
            // The slot numbers, from the face records (offset 0 of each).
            const std::size_t faceOffset = std::size_t(bytes[128 + 16 + 124 + 104]) |
                                           std::size_t(bytes[128 + 16 + 124 + 105]) << 8;
            std::memcpy(&slot, bytes.data() + faceOffset + 36 * std::size_t(f), 4);
            EXPECT_TRUE(slot == 19 || slot == 20) << c.Name << " face " << f;
        }
        for (int v = 0; v < mesh.VertexCount; ++v) {
            const Vector3 n = mesh.VertexNormals[v];
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-3) << c.Name;
        }
        // The record reader on the bytes in memory agrees with the file reader.
        MemoryBytes memory = {&bytes, 0};
        PdoByteSource source = {SeekMemory, ReadMemory, &memory};
        TestMesh again{};
        CreateMesh(again, 2, 1);
        ReadPdoRecords(source, 128, again, Textures.TextureSlots);
        EXPECT_EQ(again.VertexCount, mesh.VertexCount);
        EXPECT_EQ(again.FaceCount, mesh.FaceCount);
    }
    EXPECT_LE(BuildRockModel().Vertices.size(), std::size_t(RockMaxVertices));
}

TEST_F(GeneratedMeshes, FighterCrossesThePicture) {
    TestMesh ship{};
    ReadPdoMesh(DemoPath("fighter.pdo").c_str(), 128, ship, Textures.TextureSlots);
    int seen = 0;
    for (int t = 0; t <= 640; t += 20) {
        const double a = 70 - t / 10.0;
        for (int v = 0; v < ship.VertexCount; ++v) {
            Vector3 p = ship.BaseVertices[v];
            RotateZ(p, p, Camera.OriginVector, 180);
            RotateX(p, p, Camera.OriginVector, a);
            RotateZ(p, p, Camera.OriginVector, 20);
            RotateY(p, p, Camera.OriginVector, 20);
            ship.WorkVertices[v] = V(p.x - 18 + t / 10.0, p.y - 18 + t / 10.0, p.z - t / 20.0);
        }
        const Box box = ProjectBox(ship, V(0, 0, 10), V(0, 0, 0), Down, V(-0.5, 0, -7), 1);
        if (!box.Empty() && box.MaxX >= 0 && box.MinX < 320 && box.MaxY >= 0 && box.MinY < 200)
            ++seen;
        if (t == 180) {
            EXPECT_GE(box.Width(), 50);
            EXPECT_LE(box.Width(), 160);
        }
    }
    EXPECT_GE(seen, 20);
}

TEST_F(GeneratedMeshes, RocksPassBesideTheCamera) {
    TestMesh rock{};
    ReadPdoMesh(DemoPath("rock.pdo").c_str(), 128, rock, Textures.TextureSlots);
    double reach = 0;
    for (int v = 0; v < rock.VertexCount; ++v) {
        const Vector3 p = rock.BaseVertices[v];
        reach =
            std::max(reach, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
    }
    // Rocks 0..4 pass at least 16 units off the axis in x and in y.
    EXPECT_LT(reach, 16 * std::sqrt(2.0) - 4);
    EXPECT_GT(reach, 8);
    // A rock 50 units before the camera is a good handful of pixels.
    for (int v = 0; v < rock.VertexCount; ++v)
        rock.WorkVertices[v] = V(rock.BaseVertices[v].x + 18, rock.BaseVertices[v].y + 18,
                                 rock.BaseVertices[v].z - 40);
    const Box box = ProjectBox(rock, V(0, 0, 10), V(0, 0, 0), Down, V(-3, 0, -6), 2);
    EXPECT_GE(box.Width(), 18);
    EXPECT_LT(box.MaxX, 320);
}

} // namespace
