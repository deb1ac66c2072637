// pngwrite.cpp - 8-bit RGB PNG output of 32-bit pictures.
#include "platform/pngwrite.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/signals.h"

// Encodes a picture row by row into a temporary file and renames it to the wanted path once it is
// complete. The row buffer is shared by all calls, so two pictures cannot be encoded at the same
// time. Failures of libpng, the close and the rename all meet in one clean-up at the end, which
// removes the temporary file and reports the reason.
PngWriteRecord PngWrite;

bool WritePngRgb(const char* path, const std::uint32_t* pixels, int width, int height,
                 int pitchPixels, char* error, int errorCapacity) {
    // The width limit keeps 3 * width bytes within the row buffer.
    if (width <= 0 || width > MaxPngWidth || height <= 0) {
        std::snprintf(error, errorCapacity, "%s: picture size %dx%d", path, width, height);
        return false;
    }
    char temporary[4200];
    std::snprintf(temporary, sizeof temporary, "%s.partial", path);
    SetSignalPartialFile(temporary); // before it exists: a signal never leaves it behind
    std::FILE* file = std::fopen(temporary, "wb");
    if (!file) {
        std::snprintf(error, errorCapacity, "%s: %s", temporary, std::strerror(errno));
        SetSignalPartialFile(nullptr);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports failures by longjmp; nothing with a destructor lives in this frame.
    png_byte* row = PngWrite.Row;
    bool ok = png && info;
    // A libpng error returns here a second time with a nonzero value, skips the encoding and goes
    // on to the clean-up below.
    if (ok && setjmp(png_jmpbuf(png)) != 0)
        ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 3);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* source = pixels + static_cast<std::size_t>(y) * pitchPixels;
            for (int x = 0; x < width; ++x) {
                // 0xFF102030 gives the bytes 10, 20, 30 in hexadecimal; the casts drop the higher
                // bits.
                row[3 * x + 0] = static_cast<png_byte>(source[x] >> 16); // red
                row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);  // green
                row[3 * x + 2] = static_cast<png_byte>(source[x]);       // blue
            }
            png_write_row(png, row);
        }
        png_write_end(png, nullptr);
    }
    // Taken before the clean-up calls, which may change errno.
    int reason = ok ? 0 : errno; // a write error of libpng leaves the system's in errno
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes buffered bytes, so a full disk may show only here. The file is closed after
    // an encoding failure too, but the first reason is kept.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok && std::rename(temporary, path) != 0) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        std::remove(temporary);
        std::snprintf(error, errorCapacity, "cannot write the PNG file %s: %s", path,
                      reason ? std::strerror(reason) : "libpng failed");
    }
    SetSignalPartialFile(nullptr);
    return ok;
}
