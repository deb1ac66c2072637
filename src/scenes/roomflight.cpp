// roomflight.cpp - camera flight inside the second room.
#include "scenes/roomflight.h"

#include <cstring>

#include "engine3d/asereader.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "images/textures.h"
#include "scenes/scenelights.h"
#include "scenes/scenes.h"
#include "toolkit2d/democlock.h"

Mesh RoomMeshB;

const SphereFlightPath RoomFlightPath = {{-40, -40, -40, 0}, 10, 10, 10, 1.5f};

void SetUpRoomFlight() {
    Mesh& mesh = RoomMeshB;
    ReadAseMesh("data\\3d\\belso3.ase", mesh, 1, 1);
    // The reader centres before it moves the room by -300 in z; centring again brings it
    // back about the origin.
    CentreMesh(mesh);
    ResetMeshVertices(mesh);
    mesh.ShadingMode = ShadingSmooth;
    AddRoomLights(mesh);
    MapTexturePlanar(mesh, Textures.TextureSlots[RoomFlightBlockSlots[0]], 1, 1, 1);
    // Blocks 1..4 take their own texture and block 0's corner coordinates; faces the file
    // does not hold are left alone.
    for (int k = 1; k < RoomFlightBlocks; ++k) {
        for (int j = 0; j < RoomFlightBlockFaces; ++j) {
            const int f = RoomFlightBlockFaces * k + j;
            if (f >= mesh.FaceCount) break;
            Face& face = mesh.Faces[f];
            face.Texture = Textures.TextureSlots[RoomFlightBlockSlots[k]];
            std::memcpy(face.CornerUV, mesh.Faces[j].CornerUV, sizeof face.CornerUV);
        }
    }
    LightMesh(mesh);
}

void SceneRoomFlight() {
    if (RoomMeshB.Faces == nullptr) return; // set-up not run
    SphereFlightCamera(RoomFlightPath, DemoClock.DemoTime - 9100);
    ResetMeshVertices(RoomMeshB);
    RenderStereoMesh(RoomMeshB, RoomFlightPath.EyeX);
}
