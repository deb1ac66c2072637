// text.h - the bitmap font and the one-line text writer of the subtitles and credits.
//
// SetUpFont cuts data\images\text.tga (18-byte header skipped, 984x100 pixels of 32 bits,
// bottom row first) into glyph slots 0..41: a glyph is a run of inked columns plus the
// first empty column after it (empty: all 100 pixels are 0, alpha included). Slot 42 stays
// empty. A character uses the slot of its 1-based position in FontCharacterSet, 0 when it
// is not there (the image's first glyph).
//
// Limits, kept safe: a glyph is cut at GlyphColumns (51) columns and the rest of its ink is
// skipped; cutting stops at the image's last column (later slots stay empty); a text
// beyond MaxTextLength (255) characters is cut there.
//
// DrawText clears the whole ScreenBuffer, then writes the text as WriteText does. WriteText
// copies the glyphs (black pixels included, no blending) with the left edge of the first at
// x - floor(total / 2), total being the advance (spacing + width) of every character but the
// last; screen column 0, row 0 and everything outside 640x480 are never written, nor any
// pixel the glyphs do not cover.
#pragma once

#include <cstdint>

#include "toolkit2d/buffers.h"

constexpr int FontImageWidth = 984;
constexpr int FontImageHeight = 100;
constexpr int GlyphColumns = 51;
constexpr int GlyphRows = 100;
constexpr int GlyphSlotCount = 43;
constexpr int CutGlyphCount = 42;
constexpr int MaxTextLength = 255;
extern const char FontCharacterSet[]; // "qwertzuiopasdfghjklyxcvbnm,.-?:123456789  "

struct GlyphSlot {
    std::uint8_t Width;                    // columns that belong to the glyph
    Pixel Pixels[GlyphRows][GlyphColumns]; // row 0 at the top
};

struct FontRecord {
    GlyphSlot Slots[GlyphSlotCount];
};
extern FontRecord Font;

void SetUpFont();
// Cuts a font image already in memory (984x100 pixels, bottom row first) into the slots.
void CutFont(const Pixel* image);
// The slot a character uses.
int GlyphSlotOf(char c);
void DrawText(const char* text, std::int16_t x, std::int16_t y, std::int16_t spacing);
void WriteText(const char* text, std::int16_t x, std::int16_t y, std::int16_t spacing);
// ClearScreenBands, then WriteText: once the doubled work buffer is written over screen rows
// 40..439, the screen is that of DrawText, at a sixth of the clearing.
void DrawBandText(const char* text, std::int16_t x, std::int16_t y, std::int16_t spacing);
