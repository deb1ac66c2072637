// text.cpp - font cutting and the text writer.
#include "toolkit2d/text.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/runtime.h"

const char FontCharacterSet[] = "qwertzuiopasdfghjklyxcvbnm,.-?:123456789  ";

FontRecord Font;

constexpr int FontFileHeaderSize = 18; // TGA header, skipped unread

// Image pixel of column x, stored row r (r = 0 is the bottom row).
static inline Pixel ImagePixel(const Pixel* image, int x, int r) {
    return image[r * FontImageWidth + x];
}

static bool ColumnEmpty(const Pixel* image, int x) {
    for (int r = 0; r < FontImageHeight; ++r)
        if (ImagePixel(image, x, r) != 0) return false;
    return true;
}

void CutFont(const Pixel* image) {
    std::memset(&Font, 0, sizeof Font);
    int x = 0;
    for (int g = 0; g < CutGlyphCount && x < FontImageWidth; ++g) {
        GlyphSlot& slot = Font.Slots[g];
        int w = 0;
        bool empty = false;
        while (!empty && w < GlyphColumns && x < FontImageWidth) {
            empty = ColumnEmpty(image, x);
            for (int r = 0; r < FontImageHeight; ++r)
                slot.Pixels[GlyphRows - 1 - r][w] = ImagePixel(image, x, r);
            ++x;
            ++w;
        }
        slot.Width = static_cast<std::uint8_t>(w);
        // A glyph cut at its limit: the rest of its ink belongs to no glyph.
        while (!empty && x < FontImageWidth && !ColumnEmpty(image, x))
            ++x;
        // Skip empty columns so that the cursor stands on the next inked column.
        while (x < FontImageWidth && ColumnEmpty(image, x))
            ++x;
    }
}

void SetUpFont() {
    auto* image =
        static_cast<Pixel*>(AllocateMemory(FontImageWidth * FontImageHeight * sizeof(Pixel)));
    // Read raw, as the picture files are (the image readers sit above this module): the
    // 18-byte header skipped, exactly 393600 bytes, every failure a run-time error.
    static DataFile file;
    OpenDataFile(file, "data\\images\\text.tga");
    SeekDataFile(file, FontFileHeaderSize);
    ReadDataFile(file, image, FontImageWidth * FontImageHeight * sizeof(Pixel));
    CloseDataFile(file);
    CutFont(image);
    FreeMemory(image);
}

int GlyphSlotOf(char c) {
    for (int i = 0; FontCharacterSet[i] != '\0'; ++i)
        if (FontCharacterSet[i] == c) return i + 1;
    return 0;
}

void DrawText(const char* text, std::int16_t x, std::int16_t y, std::int16_t spacing) {
    ClearScreenBuffer();
    WriteText(text, x, y, spacing);
}

void DrawBandText(const char* text, std::int16_t x, std::int16_t y, std::int16_t spacing) {
    ClearScreenBands();
    WriteText(text, x, y, spacing);
}

void WriteText(const char* text, std::int16_t x, std::int16_t y, std::int16_t spacing) {
    int n = 0;
    while (n < MaxTextLength && text[n] != '\0')
        ++n;
    int total = 0;
    for (int i = 0; i + 1 < n; ++i)
        total += spacing + Font.Slots[GlyphSlotOf(text[i])].Width;
    // floor(total / 2), also for a negative total (negative spacing)
    int left = x - (total >= 0 ? total / 2 : -((-total + 1) / 2));
    Pixel* screen = Buffers.ScreenBuffer;
    for (int j = 0; j < n; ++j) {
        const GlyphSlot& slot = Font.Slots[GlyphSlotOf(text[j])];
        // Columns c with 0 < left + c < ScreenWidth, as whole row pieces.
        const int first = std::max(0, 1 - left);
        const int end = std::min<int>(slot.Width, ScreenWidth - left);
        for (int r = 0; r < GlyphRows && first < end; ++r) {
            const int sy = y + r;
            if (sy <= 0 || sy >= ScreenHeight) continue;
            std::memcpy(screen + sy * ScreenWidth + left + first, slot.Pixels[r] + first,
                        static_cast<std::size_t>(end - first) * sizeof(Pixel));
        }
        left += spacing + slot.Width;
    }
}
