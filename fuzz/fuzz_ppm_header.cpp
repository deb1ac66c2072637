// fuzz_ppm_header.cpp - the PPM header on arbitrary bytes. A header is valid exactly when both
// sides lie in 0..256; every other header is reported (BadSize, or Ended when the bytes run
// out inside it), never accepted.
#include <cstddef>
#include <cstdint>

#include "images/imagefiles.h"

namespace {

struct MemoryBytes {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Position;
};

bool ReadMemoryByte(void* context, unsigned char& byte) {
    MemoryBytes& bytes = *static_cast<MemoryBytes*>(context);
    if (bytes.Position >= bytes.Size) return false;
    byte = bytes.Data[bytes.Position++];
    return true;
}

bool InRange(int side) {
    return side >= 0 && side <= MaxPpmSide;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryBytes bytes = {data, size, 0};
    PpmByteSource source = {ReadMemoryByte, &bytes};
    PpmHeader header;
    switch (ReadPpmHeader(source, header)) {
    case PpmHeaderStatus::Valid:
        if (!InRange(header.Width) || !InRange(header.Height)) __builtin_trap();
        break;
    case PpmHeaderStatus::BadSize:
        if (InRange(header.Width) && InRange(header.Height)) __builtin_trap();
        break;
    case PpmHeaderStatus::Ended:
        if (bytes.Position != size) __builtin_trap();
        break;
    }
    return 0;
}
