// pngwrite.h - writes a picture of 32-bit pixels as an 8-bit RGB PNG file (libpng).
//
// Source pixels are 0xAARRGGBB words (memory order blue, green, red, alpha), rows top first,
// pitch in pixels; the alpha byte is dropped. The file is written whole through a temporary
// name and renamed, so a failed write leaves no partial file. Returns false with a reason.
#pragma once

#include <cstdint>

bool WritePngRgb(const char* path, const std::uint32_t* pixels, int width, int height,
                 int pitchPixels, char* error, int errorCapacity);
