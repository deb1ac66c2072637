// imagefont.cpp - lettering with DejaVu Sans Bold through FreeType: text lines for the
// pictures and the story pages, and the font image of the text writer.
//
// Glyphs are rendered anti-aliased (8-bit coverage) with light hinting; sizes are pixel em
// sizes. Kerning comes from the face's kern table when it has one.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datagen.h"
#include "images.h"

const char* const FontGlyphOrder = "qwertzuiopasdfghjklyxcvbnm,.-?:123456789";

bool OpenFont(FontRecord& font) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "datagen: FreeType does not start\n");
        return false;
    }
    if (FT_New_Face(library, DatagenFontPath, 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot open the font %s (%s)\n", DatagenFontPath,
                     DatagenFontPackages);
        FT_Done_FreeType(library);
        return false;
    }
    font.Library = library;
    font.Face = face;
    return true;
}

void CloseFont(FontRecord& font) {
    if (font.Face) FT_Done_Face(static_cast<FT_Face>(font.Face));
    if (font.Library) FT_Done_FreeType(static_cast<FT_Library>(font.Library));
    font = FontRecord{nullptr, nullptr};
}

// Decodes one UTF-8 sequence at text[i] and advances i (invalid bytes give U+FFFD).
static std::uint32_t NextCodepoint(const std::string& text, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    std::uint32_t code = c & (0x3F >> extra);
    if (extra == 0) return 0xFFFD;
    while (extra-- > 0 && i < text.size())
        code = code << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return code;
}

struct PlacedGlyph {
    int X;   // pixel column of the bitmap's left edge relative to the line origin
    int Top; // rows above the baseline
    int Width, Rows;
    std::vector<std::uint8_t> Coverage;
};

// Lays out text on one baseline; returns the glyph bitmaps and the pen advance.
static std::vector<PlacedGlyph> LayOut(const FontRecord& font, const std::string& text,
                                       int pixelWidth, int pixelHeight, int tracking,
                                       int& advance) {
    FT_Face face = static_cast<FT_Face>(font.Face);
    FT_Set_Pixel_Sizes(face, FT_UInt(pixelWidth), FT_UInt(pixelHeight));
    std::vector<PlacedGlyph> glyphs;
    long pen = 0; // 26.6 pixels
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const FT_UInt index = FT_Get_Char_Index(face, NextCodepoint(text, i));
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) == 0)
                pen += kern.x;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        PlacedGlyph g;
        g.X = int((pen + 32) >> 6) + slot->bitmap_left;
        g.Top = slot->bitmap_top;
        g.Width = int(slot->bitmap.width);
        g.Rows = int(slot->bitmap.rows);
        g.Coverage.resize(std::size_t(g.Width) * g.Rows);
        for (int y = 0; y < g.Rows; ++y)
            for (int x = 0; x < g.Width; ++x)
                g.Coverage[std::size_t(y) * g.Width + x] =
                    slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        glyphs.push_back(std::move(g));
        pen += slot->advance.x + tracking * 64;
        previous = index;
    }
    advance = int((pen + 32) >> 6) - (text.empty() ? 0 : tracking);
    return glyphs;
}

int MeasureText(const FontRecord& font, const std::string& text, int pixelWidth, int pixelHeight,
                int tracking) {
    int advance = 0;
    LayOut(font, text, pixelWidth, pixelHeight, tracking, advance);
    return advance;
}

TextLine RenderTextLine(const FontRecord& font, const std::string& text, int pixelWidth,
                        int pixelHeight, int tracking) {
    int advance = 0;
    const std::vector<PlacedGlyph> glyphs =
        LayOut(font, text, pixelWidth, pixelHeight, tracking, advance);
    FT_Face face = static_cast<FT_Face>(font.Face);
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    const int descent = int((-face->size->metrics.descender + 63) >> 6);
    int left = 0, right = std::max(advance, 1);
    for (const PlacedGlyph& g : glyphs) {
        left = std::min(left, g.X);
        right = std::max(right, g.X + g.Width);
    }
    TextLine line{MakeCanvas(right - left, ascent + descent), ascent};
    for (const PlacedGlyph& g : glyphs)
        for (int y = 0; y < g.Rows; ++y)
            for (int x = 0; x < g.Width; ++x) {
                const int tx = g.X - left + x, ty = ascent - g.Top + y;
                if (ty < 0 || ty >= line.Coverage.Height) continue;
                float& v = At(line.Coverage, tx, ty);
                v = std::max(v, g.Coverage[std::size_t(y) * g.Width + x] / 255.0f);
            }
    return line;
}

void DrawTextCentred(Canvas& target, const FontRecord& font, const std::string& text,
                     int pixelWidth, int pixelHeight, double centreX, int baselineY, float value,
                     int tracking) {
    const TextLine line = RenderTextLine(font, text, pixelWidth, pixelHeight, tracking);
    const int x0 = int(std::lround(centreX - line.Coverage.Width / 2.0));
    const int y0 = baselineY - line.Baseline;
    for (int y = 0; y < line.Coverage.Height; ++y)
        for (int x = 0; x < line.Coverage.Width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || ty < 0 || tx >= target.Width || ty >= target.Height) continue;
            float& v = At(target, tx, ty);
            v = std::max(v, At(line.Coverage, x, y) * value);
        }
}

std::vector<std::string> WrapText(const FontRecord& font, const std::string& text, int pixelWidth,
                                  int pixelHeight, int maxWidth) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string candidate = current.empty() ? word : current + " " + word;
        if (!current.empty() && MeasureText(font, candidate, pixelWidth, pixelHeight) > maxWidth) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        start = end + 1;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// ---- the font image ----

// Ink colour by glyph row: white at the top of the band, a cool light grey at its foot.
static std::uint32_t InkColour(int row, float coverage) {
    const double t = Clamp01((row - 5) / 39.0);
    const double r = 255 - 60 * t, g = 255 - 42 * t, b = 255 - 12 * t;
    auto channel = [&](double c) { return std::uint32_t(ToByte(float(c / 255 * coverage))); };
    return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

struct GlyphBox {
    int Width;              // inked columns (the box)
    std::vector<float> Ink; // Width x 100 coverage, row 0 at the top
};

// Renders one glyph into a box whose ink lies in rows 5..44 with the baseline at baseline.
static GlyphBox RenderGlyphBox(FT_Face face, std::uint32_t code, int baseline, int padding,
                               int spaceWidth) {
    GlyphBox box;
    if (code == ' ') {
        box.Width = spaceWidth;
        box.Ink.assign(std::size_t(box.Width) * FontImageHeight, 0);
        return box;
    }
    FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    box.Width = int(bitmap.width) + 2 * padding;
    box.Ink.assign(std::size_t(box.Width) * FontImageHeight, 0);
    for (int y = 0; y < int(bitmap.rows); ++y) {
        const int row = baseline - face->glyph->bitmap_top + y;
        if (row < 5 || row > 44) continue; // never happens for the size chosen by BuildFontImage
        for (int x = 0; x < int(bitmap.width); ++x)
            box.Ink[std::size_t(row) * box.Width + x + padding] =
                bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
    }
    return box;
}

// The 42 characters of the font image: glyph 0 (shown for characters outside the set) is
// the replacement character, then the set, then the space.
static std::vector<std::uint32_t> FontCodes() {
    std::vector<std::uint32_t> codes{0xFFFD};
    for (const char* c = FontGlyphOrder; *c; ++c)
        codes.push_back(std::uint32_t(static_cast<unsigned char>(*c)));
    codes.push_back(' ');
    return codes;
}

// Highest row above and lowest row below the baseline of the inked glyphs at the current size.
static void InkExtent(FT_Face face, const std::vector<std::uint32_t>& codes, int& above,
                      int& below) {
    above = below = 0;
    for (std::uint32_t code : codes) {
        if (code == ' ') continue;
        FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
        const FT_GlyphSlot slot = face->glyph;
        above = std::max(above, int(slot->bitmap_top));
        below = std::max(below, int(slot->bitmap.rows) - slot->bitmap_top);
    }
}

// Width on screen of a text drawn by the text writer with these boxes (each box plus its
// empty column, spacing between characters, the last character's width not counted twice).
static int DrawnWidth(const std::vector<GlyphBox>& boxes, const std::vector<std::uint32_t>& codes,
                      const char* text, int spacing) {
    int total = 0, last = 0;
    for (const char* c = text; *c; ++c) {
        std::size_t g = 0;
        for (std::size_t k = 1; k < codes.size(); ++k)
            if (codes[k] == std::uint32_t(static_cast<unsigned char>(*c))) {
                g = k;
                break;
            }
        last = boxes[g].Width + 1;
        total += last + spacing;
    }
    return total - spacing;
}

bool BuildFontImage(const FontRecord& font, std::vector<std::uint32_t>& pixels) {
    FT_Face face = static_cast<FT_Face>(font.Face);
    const std::vector<std::uint32_t> codes = FontCodes();
    // The largest size at which the ink fits rows 5..44, every box 50 columns, all glyphs
    // the image, and the longest subtitles (drawn at spacing 1) the 640 columns of the
    // screen with a margin. The letters are condensed to 72% of their height.
    static const char* const longest[] = {"although   i   have   never   been   here   before...",
                                          "i   feel   that   i   have   seen   this   once..."};
    constexpr int padding = 1, maxTextWidth = 620;
    std::vector<GlyphBox> boxes;
    int height = 40;
    for (; height >= 16; --height) {
        const int width = height * 72 / 100;
        FT_Set_Pixel_Sizes(face, FT_UInt(width), FT_UInt(height));
        int above = 0, below = 0;
        InkExtent(face, codes, above, below);
        if (above + below > 40) continue;
        const int baseline = 5 + above + (40 - above - below) / 2;
        boxes.clear();
        int columns = 1; // the closing column
        bool fits = true;
        for (std::uint32_t code : codes) {
            boxes.push_back(RenderGlyphBox(face, code, baseline, padding, width * 24 / 100));
            columns += boxes.back().Width + 1;
            fits = fits && boxes.back().Width >= 1 && boxes.back().Width <= FontMaxGlyphWidth;
        }
        for (const char* text : longest)
            fits = fits && DrawnWidth(boxes, codes, text, 1) <= maxTextWidth;
        if (fits && columns <= FontImageWidth) break;
    }
    if (height < 16) return false;
    pixels.assign(std::size_t(FontImageWidth) * FontImageHeight, 0);
    int x = 0;
    for (const GlyphBox& box : boxes) {
        for (int row = 0; row < FontImageHeight; ++row)
            for (int c = 0; c < box.Width; ++c)
                pixels[std::size_t(row) * FontImageWidth + x + c] =
                    InkColour(row, box.Ink[std::size_t(row) * box.Width + c]);
        x += box.Width + 1; // the empty column that ends the glyph
    }
    // The last column is opaque black: invisible, but it ends a reader's search for the
    // next glyph inside the image even when that reader does not stop at its edge.
    for (int row = 0; row < FontImageHeight; ++row)
        pixels[std::size_t(row) * FontImageWidth + FontImageWidth - 1] = 0xFF000000u;
    return true;
}
