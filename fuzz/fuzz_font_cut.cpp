// fuzz_font_cut.cpp - the font set-up on an arbitrary text.tga, then a line of every
// character drawn with it. The input is the start of the file (header included), padded with
// zero bytes to the size the set-up reads, so the glyphs come from its first image rows. A
// first byte with bit 0 set selects a denser form instead: each following byte inks the
// lowest (byte mod 101) rows of one column, column after column, in a level taken from it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzfiles.h"
#include "platform/runtime.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/text.h"

namespace {

constexpr std::size_t FontFileBytes = 18 + FontImageWidth * FontImageHeight * sizeof(Pixel);

std::vector<std::uint8_t>& ColumnFile() {
    static std::vector<std::uint8_t> file(FontFileBytes);
    return file;
}

// The dense form: column k of the image from byte k.
void InkColumns(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t>& file = ColumnFile();
    std::fill(file.begin(), file.end(), 0);
    auto* image = reinterpret_cast<Pixel*>(file.data() + 18);
    for (std::size_t k = 0; k < size && k < std::size_t(FontImageWidth); ++k) {
        const int rows = data[k] % 101;
        const Pixel level = 0xff000000u | Pixel(data[k]) << 16 | Pixel(data[k] ^ 0x5a);
        for (int r = 0; r < rows; ++r)
            std::memcpy(&image[r * FontImageWidth + k], &level, sizeof level);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        LinkDataFile("data\\images\\text.tga", 0);
        if (!Buffers.ScreenBuffer)
            Buffers.ScreenBuffer =
                static_cast<Pixel*>(AllocateMemory(ScreenPixels * sizeof(Pixel)));
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    if ((data[0] & 1) != 0) {
        InkColumns(data + 1, size - 1);
        FuzzFile(0, ColumnFile().data(), FontFileBytes, 0);
    } else {
        const std::size_t used = size - 1 < FontFileBytes ? size - 1 : FontFileBytes;
        FuzzFile(0, data + 1, used, FontFileBytes - used);
    }
    SetUpFont();
    for (const GlyphSlot& slot : Font.Slots)
        if (slot.Width > GlyphColumns) __builtin_trap();
    const std::int16_t spacing = static_cast<std::int16_t>(static_cast<std::int8_t>(data[0]) / 2);
    DrawText(FontCharacterSet, 320, 200, spacing);
    DrawText("qwertzuiopasdfghjklyxcvbnm,.-?:123456789  unknown!", 0, 470, 0);
    return 0;
}
