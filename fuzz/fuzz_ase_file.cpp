// fuzz_ase_file.cpp - the ASE reader as the demo runs it: the input is a file read through
// the data files' line reader (read-ahead buffer, CR LF, long lines), then the frame stages
// over the mesh it built. The first byte selects the normals section and centring.
#include <cstddef>
#include <cstdint>

#include "engine3d/asereader.h"
#include "fuzzengine.h"
#include "fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* path = FuzzFile(0, data + 1, size - 1, 0);
    Mesh& mesh = FuzzMesh(0);
    if ((data[0] & 1) != 0)
        ReadAseMesh(path, mesh, 0, (data[0] & 2) != 0);
    else
        ReadAseGeometry(path, mesh);
    RunFrameStages(mesh);
    return 0;
}
