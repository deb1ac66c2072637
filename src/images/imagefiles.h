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
// values. A width or height outside 1..256 is run-time error 100 (it would write past the
// texture and the 196608-byte work buffer).
void ReadPpmTexture(const char* demoPath, Pixel* destination);

// Where a PPM header's bytes come from: ReadByte stores the next byte and returns false at
// the end of the input.
struct PpmByteSource {
    bool (*ReadByte)(void* context, unsigned char& byte);
    void* Context;
};

enum class PpmHeaderStatus {
    Valid,   // Width and Height lie in 1..256; the pixels follow
    Ended,   // the input ended inside the header
    BadSize, // a side outside 1..256 (Width and Height hold what was read, 0 for a non-number)
};

struct PpmHeader {
    int Width;
    int Height;
};

// The header as ReadPpmTexture reads it: three bytes of magic (not checked), the width up to
// a space, the height up to a LF, then one more line. A side is a plain digit string; any
// other text reads as 0, and a long one stops growing at 100000, so nothing overflows.
PpmHeaderStatus ReadPpmHeader(PpmByteSource& source, PpmHeader& header);
