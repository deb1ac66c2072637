// meshes.cpp - the mesh group: builds every model of data/3d and writes its file.
#include <cstdio>

#include "datagen.h"
#include "meshes.h"

namespace {

// Builds each model in memory, formats it as ASE, PDO or 3SB data, writes it to the folder and
// reports its size. WriteMeshFiles chains the writers with &&, so the first failure skips the rest
// but leaves earlier files in place. The stone-henge model is built once and shared, because the
// stone-circle table takes its ground level from it.
const char* const MeshGroup = "meshes";

std::string Counts(int vertices, int faces) {
    char text[64];
    std::snprintf(text, sizeof text, " (%d vertices, %d faces)", vertices, faces);
    return text;
}

bool WriteAse(const std::string& folder, const char* name,
              const std::vector<ModelObject>& objects) {
    // The two lettering builders return an empty list when none of their attempts succeeds, so
    // their failure surfaces here.
    if (objects.empty()) {
        std::fprintf(stderr, "datagen: %s has no model\n", name);
        return false;
    }
    int vertices = 0, faces = 0;
    for (const ModelObject& object : objects) {
        vertices += int(object.Vertices.size());
        faces += int(object.Faces.size());
    }
    std::string scene = name;
    // Turns 3d.ase into 3d.max; a name under four characters would wrap the position and make
    // replace throw.
    scene.replace(scene.size() - 4, 4, ".max");
    const std::string text = FormatAse(objects, scene);
    if (!WriteWholeFile(folder + "/" + name, text.data(), text.size())) return false;
    ReportProgress(MeshGroup, name + Counts(vertices, faces));
    return true;
}

// With weld, vertices at exactly the same position share one averaged normal; the rock needs this
// because its six sides have separate vertices.
bool WritePdo(const std::string& folder, const char* name, const ModelObject& object, bool weld) {
    if (!WriteWholeFile(folder + "/" + name, FormatPdo(object, weld))) return false;
    ReportProgress(MeshGroup, name + Counts(int(object.Vertices.size()), int(object.Faces.size())));
    return true;
}

bool WriteStoneCircle(const std::string& folder, const ModelObject& henge) {
    // The ground level follows from where the set-up puts the stone-henge model, which in
    // turn depends a little on the table's vertex 0: two rounds settle it.
    std::vector<ModelVec> vertices;
    std::vector<StoneQuad> quads;
    double ground = StoneHengeGroundLevel(henge, {0, 0, 0});
    for (int round = 0; round < 2; ++round) {
        // Each call clears both vectors and reseeds its random numbers, so round two rebuilds the
        // table at the corrected height instead of adding to it.
        BuildStoneCircleTable(ground, vertices, quads);
        ground = StoneHengeGroundLevel(henge, vertices[0]);
    }
    std::vector<std::uint8_t> bytes;
    if (!Format3sb(vertices, quads, bytes)) {
        std::fprintf(stderr, "datagen: naptar.3sb does not fit its tables\n");
        return false;
    }
    if (!WriteWholeFile(folder + "/naptar.3sb", bytes)) return false;
    // A quad counts as two triangles, to match the face counts of the other formats.
    ReportProgress(MeshGroup, "naptar.3sb" + Counts(int(vertices.size()), 2 * int(quads.size())));
    return true;
}

} // namespace

bool WriteMeshFiles(const std::string& folder) {
    if (!MakeFolders(folder)) return false;
    const ModelObject henge = BuildStoneHengeModel();
    return WriteAse(folder, "3d.ase", BuildTitleModel()) &&
           WriteAse(folder, "kb.ase", BuildLogoModel()) &&
           WriteAse(folder, "csillag.ase", {BuildStarModel()}) &&
           WriteAse(folder, "kockaluk.ase", {BuildHoleCubeModel()}) &&
           WriteAse(folder, "kocak.ase", {BuildCubeFieldModel(0)}) &&
           WriteAse(folder, "kocak2.ase", {BuildCubeFieldModel(1)}) &&
           WriteAse(folder, "belso2.ase", {BuildRoomOrbitModel()}) &&
           WriteAse(folder, "belso3.ase", {BuildRoomFlightModel()}) &&
           WriteAse(folder, "stonhen.ase", {henge}) && WriteStoneCircle(folder, henge) &&
           WritePdo(folder, "fighter.pdo", BuildFighterModel(), false) &&
           WritePdo(folder, "rock.pdo", BuildRockModel(), true);
}

bool GenerateMeshes(const std::string& dataFolder) {
    return WriteMeshFiles(dataFolder + "/3d");
}
