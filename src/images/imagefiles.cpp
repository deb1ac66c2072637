// imagefiles.cpp - ReadRawFile and the PPM texture reader.
#include "images/imagefiles.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/runtime.h"

void ReadRawFile(const char* demoPath, std::int64_t offset, std::size_t count, void* destination) {
    static DataFile file; // large read-ahead buffer: keep it off the stack
    OpenDataFile(file, demoPath);
    SeekDataFile(file, offset);
    ReadDataFile(file, destination, count);
    CloseDataFile(file);
}

// Reads bytes up to (not including) terminator as a decimal number. A text that is not a
// plain digit string (an empty one included) converts to -1; a digit string too long for
// any valid side stops growing at 100000, so no overflow can happen (the caller rejects
// both).
static int ReadHeaderNumber(DataFile& file, unsigned char terminator) {
    long value = 0;
    bool valid = true, digits = false;
    for (;;) {
        const unsigned char c = ReadDataByte(file);
        if (c == terminator)
            break;
        if (c >= '0' && c <= '9') {
            digits = true;
            if (valid && value < 100000)
                value = value * 10 + (c - '0');
        } else {
            valid = false; // a conversion error: the number is not used as read
        }
    }
    return valid && digits ? int(value) : -1;
}

void ReadPpmTexture(const char* demoPath, Pixel* destination) {
    static DataFile file;
    auto* work = static_cast<unsigned char*>(AllocateMemory(MaxPpmSide * MaxPpmSide * 3));
    OpenDataFile(file, demoPath);
    unsigned char magic[3];
    ReadDataFile(file, magic, sizeof magic);
    const int width = ReadHeaderNumber(file, ' ');
    const int height = ReadHeaderNumber(file, '\n');
    while (ReadDataByte(file) != '\n') {
    }
    // A side above 256 would write past the texture and the work buffer; a side of 0 reads
    // no pixel and writes no texel.
    if (width < 0 || width > MaxPpmSide || height < 0 || height > MaxPpmSide) {
        char where[MaxPathLength + 64];
        std::snprintf(where, sizeof where, "ReadPpmTexture %s (size %dx%d, not within 0..256)",
                      demoPath, width, height);
        CloseDataFile(file);
        RunError(RunErrorShortRead, where);
    }
    ReadDataFile(file, work, std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* rgb = work + 3 * (y * width + x);
            auto* texel = reinterpret_cast<unsigned char*>(destination + y * TextureSize + x);
            texel[2] = static_cast<unsigned char>((rgb[0] + rgb[1] + rgb[2]) / 3);
        }
    CloseDataFile(file);
    FreeMemory(work);
}
