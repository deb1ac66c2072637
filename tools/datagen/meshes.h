// meshes.h - the mesh group of the generator: model records, the ASE, PDO and 3SB writers,
// the models of every mesh file of data/3d, and the extruded lettering.
//
// Models are built in the coordinates of the file that stores them (ASE: the exporter's
// right-handed, z-up frame; the demo's reader mirrors x and moves z by -300 on loading).
// Faces are wound counter-clockwise seen from outside (a room's walls: seen from outside the
// room, so their normals point away from its centre), so that the normal of (A, B, C) is
// (B - A) x (C - A); quads (p0, p1, p2, p3) become (p0, p1, p2) and (p0, p2, p3), the
// corner order that the fixed texture coordinates (0,0) (255,0) (255,255) / (0,0)
// (255,255) (0,255) of the cube fields and of the 3SB reader expect.
//
// Normals written into the files are those of the stored geometry: face normals from the
// winding, vertex normals per face corner averaged over the faces that share the vertex and
// a smoothing group (area-weighted), as the exporter writes them.
//
// Everything is deterministic: randomness comes from DatagenRandom seeded per model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModelVec {
    double X, Y, Z;
};
inline ModelVec operator+(ModelVec a, ModelVec b) {
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline ModelVec operator-(ModelVec a, ModelVec b) {
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline ModelVec operator*(ModelVec a, double s) {
    return {a.X * s, a.Y * s, a.Z * s};
}
double Dot(ModelVec a, ModelVec b);
ModelVec Cross(ModelVec a, ModelVec b);
double Length(ModelVec a);
ModelVec Normalised(ModelVec a); // a zero vector stays zero

struct ModelVertex {
    ModelVec P;
    double U, V; // PDO texture coordinates (1.0 = 127 texels); unused by ASE and 3SB
};

struct ModelFace {
    int A, B, C;
    int Smoothing;                       // smoothing group 1..32, 0 = none (the face's own normal)
    int Texture;                         // PDO: texture slot; ASE: material id
    std::uint8_t EdgeAB, EdgeBC, EdgeCA; // visible edges, as the exporter marks them
};

struct ModelObject {
    std::string Name;
    std::vector<ModelVertex> Vertices;
    std::vector<ModelFace> Faces;
};

int AddModelVertex(ModelObject& object, ModelVec p, double u = 0, double v = 0);
void AddModelTriangle(ModelObject& object, int a, int b, int c, int smoothing, int texture = 0);
// Two triangles (p0, p1, p2), (p0, p2, p3); p0..p3 counter-clockwise seen from outside.
void AddModelQuad(ModelObject& object, int p0, int p1, int p2, int p3, int smoothing,
                  int texture = 0);
// Drops the vertices that no face uses (the others keep their order).
void RemoveUnusedVertices(ModelObject& object);
// Appends all of source to object (indices offset).
void AppendModel(ModelObject& object, const ModelObject& source);

// Unit normal of face f from its winding (zero for a face whose corners lie on one line).
ModelVec ModelFaceNormal(const ModelObject& object, const ModelFace& face);
// Normal of each face corner: the normalised, area-weighted sum of the normals of the faces
// that use the same vertex and share a smoothing group with the face; the face's own normal
// when its group is 0. corner[3 f + k] for corner k (A, B, C) of face f.
std::vector<ModelVec> ModelCornerNormals(const ModelObject& object);
// One normal per vertex: the normalised, area-weighted sum over every face that uses it
// (with weld, over every face that uses a vertex at exactly the same position).
std::vector<ModelVec> ModelVertexNormals(const ModelObject& object, bool weld = false);
// Signed volume enclosed by the faces (positive when they are wound outwards).
double ModelVolume(const ModelObject& object);

// ---- writers (meshwriters.cpp) ----
// ASE text in the exporter's form: *3DSMAX_ASCIIEXPORT header, *SCENE, one *GEOMOBJECT per
// object with *NODE_NAME, *NODE_TM (identity), *MESH (*TIMEVALUE, counts, vertex and face
// lists, *MESH_NORMALS), TAB indentation, CR LF line ends. Counts start at character 19
// (vertices) and 18 (faces) of their lines.
std::string FormatAse(const std::vector<ModelObject>& objects, const std::string& sceneName);
// PDO: 68-byte file header, at 128 a 16-byte block and two 124-byte object records (a root
// and the mesh), then 36-byte vertex records and 36-byte face records. Vertex normals are
// ModelVertexNormals (welded when asked), face normals from the winding, texture slot =
// ModelFace::Texture.
std::vector<std::uint8_t> FormatPdo(const ModelObject& object, bool weldNormals);

struct StoneQuad {
    int A, B, C, D; // vertex indices
    int Texture;    // texture number 0..6 (slot 11 + number)
};
constexpr int Stone3sbBytes = 21025;
constexpr int Stone3sbRecords = 1001;
// The fixed 21025-byte table: N = vertex count - 1, 1001 vertex records, F = quad count - 1,
// 1001 quad records; unused records are zero. false when a table would overflow.
bool Format3sb(const std::vector<ModelVec>& vertices, const std::vector<StoneQuad>& quads,
               std::vector<std::uint8_t>& bytes);

// ---- lettering (meshtext.cpp) ----
struct LetterStyle {
    double Height;       // the font's em square in model units
    double Depth;        // extrusion along +y, from the front cap
    double BendDepth;    // front and back move back by BendDepth * (x / halfWidth)^2
    double Slant;        // and by Slant * z: the letters lean back
    double PointSpacing; // outline resolution, in model units between points
    bool SplitCorners;   // separate wall vertices at sharp corners and caps (lit letters)
    double Bevel;        // with SplitCorners: a chamfer this wide and deep round both caps
    double Tracking;     // extra space after each character, model units
};
// One object per character of text (spaces skipped), in the x-z plane of the file (x to the
// right, z up, centred on x = 0 and z = 0), extruded towards +y. points[i] > 0 asks for an
// exact number of outline points for character i (0: from PointSpacing). Returns false
// with a message when the font cannot be read, a character cannot have the points asked for
// (fewer than its outline's pieces) or the tessellator rejects it.
bool BuildLettering(const std::string& text, const LetterStyle& style,
                    const std::vector<int>& points, std::vector<ModelObject>& letters);

// ---- models (meshmodels.cpp) ----
std::vector<ModelObject> BuildTitleModel();   // 3d.ase
std::vector<ModelObject> BuildLogoModel();    // kb.ase
ModelObject BuildStarModel();                 // csillag.ase
ModelObject BuildHoleCubeModel();             // kockaluk.ase
ModelObject BuildCubeFieldModel(int variant); // kocak.ase (0), kocak2.ase (1)
ModelObject BuildRoomOrbitModel();            // belso2.ase
ModelObject BuildRoomFlightModel();           // belso3.ase
ModelObject BuildStoneHengeModel();           // stonhen.ase
// naptar.3sb, in the scene's frame (z grows downwards on screen: heights are negative z).
// groundLevel is the scene z of the ground at the centre, where stonhen.ase stands.
void BuildStoneCircleTable(double groundLevel, std::vector<ModelVec>& vertices,
                           std::vector<StoneQuad>& quads);
// The scene z at which the stone-henge model's base (file z = 0) lands after the set-up's
// transform, given the 3SB part's vertex 0 (which that transform's centring adds in).
double StoneHengeGroundLevel(const ModelObject& henge, ModelVec circleVertex0);
ModelObject BuildFighterModel(); // fighter.pdo
ModelObject BuildRockModel();    // rock.pdo

// The title's swaying group: vertices 92..207 of 3d.ase.
constexpr int TitleSwayFirst = 92;
constexpr int TitleSwayLast = 207;
constexpr int CubeFieldCubes = 55;
constexpr int RockMaxVertices = 1000;
// Faces whose winding the stone-circle set-up flips (first, last), in its order.
struct FaceRun {
    int First, Last;
};
extern const FaceRun StoneCircleFlipRuns[11];

// Writes every mesh file into folder (the data folder's 3d); GenerateMeshes (datagen.h)
// calls it. False after a message on standard error.
bool WriteMeshFiles(const std::string& folder);
