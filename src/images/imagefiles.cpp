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

// Reads bytes up to (not including) terminator as a decimal number into value. A text that
// is not a plain digit string (an empty one included) converts to -1; a digit string too
// long for any valid side stops growing at 100000, so no overflow can happen (the caller
// rejects both). False when the input ends first.
static bool ReadHeaderNumber(PpmByteSource& source, unsigned char terminator, int& value) {
    long number = 0;
    bool valid = true, digits = false;
    for (;;) {
        unsigned char c = 0;
        if (!source.ReadByte(source.Context, c)) return false;
        if (c == terminator) break;
        if (c >= '0' && c <= '9') {
            digits = true;
            if (valid && number < 100000) number = number * 10 + (c - '0');
        } else {
            valid = false; // a conversion error: the number is not used as read
        }
    }
    value = valid && digits ? int(number) : -1;
    return true;
}

PpmHeaderStatus ReadPpmHeader(PpmByteSource& source, PpmHeader& header) {
    header = {0, 0};
    unsigned char c = 0;
    for (int i = 0; i < 3; ++i)
        if (!source.ReadByte(source.Context, c)) return PpmHeaderStatus::Ended;
    if (!ReadHeaderNumber(source, ' ', header.Width) ||
        !ReadHeaderNumber(source, '\n', header.Height))
        return PpmHeaderStatus::Ended;
    do {
        if (!source.ReadByte(source.Context, c)) return PpmHeaderStatus::Ended;
    } while (c != '\n');
    // A side above 256 would write past the texture and the work buffer; a side of 0 reads
    // no pixel and writes no texel.
    if (header.Width < 0 || header.Width > MaxPpmSide || header.Height < 0 ||
        header.Height > MaxPpmSide)
        return PpmHeaderStatus::BadSize;
    return PpmHeaderStatus::Valid;
}

// The end of the file is run-time error 100 inside ReadDataByte, so this never says false.
static bool ReadFileByte(void* context, unsigned char& byte) {
    byte = ReadDataByte(*static_cast<DataFile*>(context));
    return true;
}

void ReadPpmTexture(const char* demoPath, Pixel* destination) {
    static DataFile file;
    auto* work = static_cast<unsigned char*>(AllocateMemory(MaxPpmSide * MaxPpmSide * 3));
    OpenDataFile(file, demoPath);
    PpmByteSource source = {ReadFileByte, &file};
    PpmHeader header;
    const PpmHeaderStatus status = ReadPpmHeader(source, header);
    const int width = header.Width;
    const int height = header.Height;
    if (status != PpmHeaderStatus::Valid) {
        char reason[96];
        std::snprintf(reason, sizeof reason,
                      "the header gives a size of %dx%d, not within 0..256 (-1: not a number)",
                      width, height);
        CloseDataFile(file);
        FreeMemory(work);
        DataFileError(RunErrorShortRead, "ReadPpmTexture", demoPath, reason);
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
