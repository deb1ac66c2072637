// imagefiles.h - the fixed-size readers of the demo's picture files.
//
// The readers do not interpret TGA headers: each caller knows the size and layout of its
// file, skips the 18-byte header and reads the pixels in one piece. Every failure ends the
// program with a run-time error (files.h): missing file, short file (100), failed seek (156).
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit2d/buffers.h"

constexpr int TgaHeaderSize = 18;
constexpr int MaxPpmSide = 256;

// Opens demoPath, moves to offset, reads exactly count bytes into destination, closes.
void ReadRawFile(const char* demoPath, std::int64_t offset, std::size_t count, void* destination);

// Reads a binary PPM ("P6", width, one space, height, LF, one line, pixels) into the red
// byte of texels (x, y) of a 256x256 texture: (r + g + b) div 3. The other bytes keep their
// values. A side of 0 reads no pixel and writes no texel. A width or height above 256 (it
// would write past the texture and the 196608-byte work buffer), or one that is not a
// plain digit string, is run-time error 100.
void ReadPpmTexture(const char* demoPath, Pixel* destination);

// Where a PPM header's bytes come from: ReadByte stores the next byte and returns false at
// the end of the input.
struct PpmByteSource {
    bool (*ReadByte)(void* context, unsigned char& byte);
    void* Context;
};

enum class PpmHeaderStatus {
    Valid,   // Width and Height lie in 0..256; the pixels follow (none for a side of 0)
    Ended,   // the input ended inside the header
    BadSize, // a side above 256 or a field that is not a number (-1 for a non-number)
};

struct PpmHeader {
    int Width;
    int Height;
};

// The header as ReadPpmTexture reads it: three bytes of magic (not checked), the width up to
// a space, the height up to a LF, then one more line. A side is a plain digit string; any
// other text reads as 0, and a long one stops growing at 100000, so nothing overflows.
PpmHeaderStatus ReadPpmHeader(PpmByteSource& source, PpmHeader& header);
