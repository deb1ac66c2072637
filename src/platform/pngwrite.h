// pngwrite.h - writes a picture of 32-bit pixels as an 8-bit RGB PNG file (libpng).
//
// Source pixels are 0xAARRGGBB words (memory order blue, green, red, alpha), rows top first,
// pitch in pixels; the alpha byte is dropped. The file is written whole through a temporary
// name and renamed, so a failed write leaves no partial file. Returns false with a reason.
#pragma once

#include <cstdint>

constexpr int MaxPngWidth = 4096; // pixels of one row

struct PngWriteRecord {
    // The row being encoded, 8-bit red, green, blue: 12 KB kept off the stack, and out of
    // the frame that libpng's error longjmp leaves.
    std::uint8_t Row[MaxPngWidth * 3];
};
extern PngWriteRecord PngWrite;

bool WritePngRgb(const char* path, const std::uint32_t* pixels, int width, int height,
                 int pitchPixels, char* error, int errorCapacity);
