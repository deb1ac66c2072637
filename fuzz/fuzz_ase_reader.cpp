// fuzz_ase_reader.cpp - the ASE line walk on arbitrary text, then the frame stages over the
// mesh it built. The first byte selects the normals section and centring.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine3d/asereader.h"
#include "fuzzengine.h"

namespace {

struct MemoryText {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Position;
};

// As ReadDataLine: up to LF, a CR before it dropped, at most capacity - 1 characters kept.
bool ReadMemoryLine(void* context, char* line, int capacity) {
    MemoryText& text = *static_cast<MemoryText*>(context);
    if (text.Position >= text.Size) {
        line[0] = '\0';
        return false;
    }
    int kept = 0;
    while (text.Position < text.Size && text.Data[text.Position] != '\n') {
        if (kept < capacity - 1) {
            line[kept++] = static_cast<char>(text.Data[text.Position]);
        }
        ++text.Position;
    }
    if (text.Position < text.Size) {
        ++text.Position; // the LF
    }
    if (kept > 0 && line[kept - 1] == '\r') {
        --kept;
    }
    line[kept] = '\0';
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    Mesh& mesh = FuzzMesh(0);
    MemoryText text = {data + 1, size - 1, 0};
    AseLineSource source = {ReadMemoryLine, &text};
    ReadAseLines(source, mesh, (data[0] & 1) != 0, (data[0] & 2) != 0);
    RunFrameStages(mesh);
    return 0;
}
