// fuzz_pdo_reader.cpp - the PDO records and the 3SB table on arbitrary bytes, then the
// frame stages over the mesh they built. Bytes 0..1 give the header offset; the rest is the
// file. When the file is long enough, its first 21025 bytes are also read as a 3SB table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine3d/pdoreader.h"
#include "fuzzengine.h"

namespace {

struct MemoryFile {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Position;
};

bool SeekMemory(void* context, std::int64_t position) {
    MemoryFile& file = *static_cast<MemoryFile*>(context);
    if (position < 0 || static_cast<std::uint64_t>(position) > file.Size) {
        return false;
    }
    file.Position = static_cast<std::size_t>(position);
    return true;
}

bool ReadMemory(void* context, void* destination, std::size_t count) {
    MemoryFile& file = *static_cast<MemoryFile*>(context);
    if (count > file.Size - file.Position) {
        return false;
    }
    std::memcpy(destination, file.Data + file.Position, count);
    file.Position += count;
    return true;
}

File3sbRecord Stones;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::int64_t headerOffset = data[0] | data[1] << 8;
    Mesh& mesh = FuzzMesh(2);
    MemoryFile file = {data + 2, size - 2, 0};
    PdoByteSource source = {SeekMemory, ReadMemory, &file};
    ReadPdoRecords(source, headerOffset, mesh, {}); // no texture: every face gets the blank
    if (file.Size >= static_cast<std::size_t>(File3sbBytes)) {
        Decode3sbFile(file.Data, Stones);
        Add3sbToMesh(mesh, Stones, {});
    }
    RunFrameStages(mesh);
    return 0;
}
