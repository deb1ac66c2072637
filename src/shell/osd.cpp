// osd.cpp - the notices of the on-screen display and their drawing (see osd.h).
#include "shell/osd.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shell/options.h"
#include "shell/player.h"
#include "toolkit2d/text.h"

OsdRecord Osd;

// The ink of the current line, one level 0..255 per pixel of its box (rim and padding
// included), rows of ScreenWidth: filled by the glyphs, then blended in one pass.
struct OsdInkRecord {
    std::uint8_t Level[GlyphRows + 2 * OsdPadding + 2][ScreenWidth];
};
static OsdInkRecord OsdInk;

std::int64_t OsdNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void OsdNotice(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(Osd.Notice, sizeof Osd.Notice, format, arguments);
    va_end(arguments);
    Osd.NoticeAt = OsdNow();
}

int OsdNoticeOpacity(std::int64_t at, std::int64_t now) {
    const std::int64_t age = now - at;
    if (age < 0 || age >= OsdHoldMilliseconds + OsdFadeMilliseconds) return 0;
    if (age < OsdHoldMilliseconds) return OsdOpaque;
    return static_cast<int>((OsdHoldMilliseconds + OsdFadeMilliseconds - age) * OsdOpaque /
                            OsdFadeMilliseconds);
}

// --- Glyphs ---------------------------------------------------------------------------

// A glyph pixel's ink: its brightest channel (the font is light ink on black).
static int InkLevel(Pixel p) {
    return std::max({p & 0xFFu, (p >> 8) & 0xFFu, (p >> 16) & 0xFFu});
}

// The rows first..last (inclusive) of a slot that hold ink; false when it has none.
static bool InkRows(const GlyphSlot& slot, int& first, int& last) {
    first = GlyphRows;
    last = -1;
    for (int r = 0; r < GlyphRows; ++r)
        for (int c = 0; c < slot.Width; ++c)
            if (InkLevel(slot.Pixels[r][c]) != 0) {
                first = std::min(first, r);
                last = r;
            }
    return last >= first;
}

// The rows every glyph's ink lies in, and the digits' rows (those of '8').
struct OsdRows {
    int First, Last, DigitFirst, DigitLast;
};
static OsdRows MeasureRows() {
    OsdRows rows = {GlyphRows, -1, 0, 0};
    for (const GlyphSlot& slot : Font.Slots) {
        int first, last;
        if (!InkRows(slot, first, last)) continue;
        rows.First = std::min(rows.First, first);
        rows.Last = std::max(rows.Last, last);
    }
    if (rows.Last < rows.First) rows = {0, 0, 0, 0}; // no font: boxes without text
    if (!InkRows(Font.Slots[GlyphSlotOf('8')], rows.DigitFirst, rows.DigitLast)) {
        rows.DigitFirst = rows.First;
        rows.DigitLast = rows.Last;
    }
    return rows;
}

constexpr int SpaceAdvance = 10; // pixels
constexpr int SlashWidth = 12, SlashStroke = 3;
constexpr int GlyphGap = 1; // between two glyphs

// The character drawn for c: lower case, '0', '/', ' ' or one of the font's; '?' else.
static char DrawnCharacter(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '0' || c == '/' || c == ' ') return c;
    return std::strchr(FontCharacterSet, c) ? c : '?';
}

// Draws c's ink at column x of the ink rows (rows.First at ink row top) when ink is given,
// and returns its advance in pixels.
static int DrawGlyph(char c, const OsdRows& rows, int x, int top, OsdInkRecord* ink) {
    const int height = rows.Last - rows.First + 1;
    auto put = [&](int column, int row, int level) {
        if (!ink || column < 0 || column >= ScreenWidth) return;
        std::uint8_t& to = ink->Level[top + row][column];
        to = static_cast<std::uint8_t>(std::max<int>(to, level));
    };
    if (c == ' ') return SpaceAdvance;
    if (c == '/') {
        // From the bottom left to the top right of the digits' rows.
        const int span = rows.DigitLast - rows.DigitFirst + 1;
        for (int r = rows.DigitFirst; r <= rows.DigitLast; ++r) {
            const int left = (rows.DigitLast - r) * (SlashWidth - SlashStroke) / span;
            for (int k = 0; k < SlashStroke; ++k)
                put(x + left + k, r - rows.First, 255);
        }
        return SlashWidth + GlyphGap;
    }
    const GlyphSlot& slot = Font.Slots[GlyphSlotOf(c == '0' ? 'o' : c)];
    if (c == '0') {
        // The o stretched over the digits' rows.
        int first, last;
        if (!InkRows(slot, first, last)) return slot.Width + GlyphGap;
        const int span = std::max(1, rows.DigitLast - rows.DigitFirst);
        for (int r = rows.DigitFirst; r <= rows.DigitLast; ++r) {
            const int from = first + (r - rows.DigitFirst) * (last - first) / span;
            for (int col = 0; col < slot.Width; ++col)
                put(x + col, r - rows.First, InkLevel(slot.Pixels[from][col]));
        }
        return slot.Width + GlyphGap;
    }
    for (int r = 0; r < height; ++r)
        for (int col = 0; col < slot.Width; ++col)
            put(x + col, r, InkLevel(slot.Pixels[rows.First + r][col]));
    return slot.Width + GlyphGap;
}

// The width of text's glyphs, cut at OsdLineLength characters and at what the frame holds.
static int TextWidth(const char* text, const OsdRows& rows) {
    int width = 0;
    for (int i = 0; i < OsdLineLength && text[i] != '\0'; ++i)
        width += DrawGlyph(DrawnCharacter(text[i]), rows, 0, 0, nullptr);
    return width;
}

// --- Boxes ----------------------------------------------------------------------------

static OsdBox LineBox(int line, const char* text, const OsdRows& rows) {
    const int height = rows.Last - rows.First + 1 + 2 * OsdPadding + 2;
    const int width =
        std::min(TextWidth(text, rows) + 2 * OsdPadding + 2, ScreenWidth - 2 * OsdMarginX);
    return {OsdMarginX, OsdMarginY + line * (height + OsdLineGap), width, height};
}

OsdBox OsdLineBox(int line, const char* text) {
    return LineBox(line, text, MeasureRows());
}

// a + (b - a) * opacity / 256 in each channel; alpha 0.
static Pixel Blend(Pixel a, Pixel b, int opacity) {
    Pixel out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFFu);
        const int cb = static_cast<int>((b >> shift) & 0xFFu);
        out |= static_cast<Pixel>(ca + (cb - ca) * opacity / OsdOpaque) << shift;
    }
    return out;
}

// DrawOsdLine with the font's rows measured once by the caller.
static void DrawLine(Pixel* picture, int line, const char* text, int opacity, const OsdRows& rows) {
    const OsdBox box = LineBox(line, text, rows);
    if (box.Y + box.Height > ScreenHeight || opacity <= 0) return;
    for (int y = 0; y < box.Height; ++y)
        std::memset(OsdInk.Level[y], 0, static_cast<std::size_t>(box.Width));
    int x = 1 + OsdPadding;
    for (int i = 0; i < OsdLineLength && text[i] != '\0' && x < box.Width - 1 - OsdPadding; ++i)
        x += DrawGlyph(DrawnCharacter(text[i]), rows, x, 1 + OsdPadding, &OsdInk);
    for (int y = 0; y < box.Height; ++y) {
        Pixel* row = picture + (box.Y + y) * ScreenWidth + box.X;
        for (int col = 0; col < box.Width; ++col) {
            const Pixel under = row[col];
            Pixel shown;
            if (y == 0 || y == box.Height - 1 || col == 0 || col == box.Width - 1) {
                shown = OsdRim;
            } else {
                // The plate: the picture at a quarter; the ink: white over it. Glyph columns
                // past the padding (a cut line) are not drawn.
                const Pixel plate = (under >> 2) & 0x003F3F3Fu;
                const int level = col < box.Width - 1 - OsdPadding ? OsdInk.Level[y][col] : 0;
                shown = Blend(plate, 0x00FFFFFFu, level * OsdOpaque / 255);
            }
            row[col] = Blend(under, shown, opacity);
        }
    }
}

void DrawOsdLine(Pixel* picture, int line, const char* text, int opacity) {
    DrawLine(picture, line, text, opacity, MeasureRows());
}

const Pixel* OsdOver(const Pixel* picture, std::int64_t now) {
    if (Options.NoOsd) return picture;
    const int noticeOpacity = Osd.Notice[0] ? OsdNoticeOpacity(Osd.NoticeAt, now) : 0;
    if (!Player.Paused && noticeOpacity == 0) return picture;
    std::memcpy(Osd.Frame, picture, sizeof Osd.Frame);
    const OsdRows rows = MeasureRows();
    int line = 0;
    if (Player.Paused) DrawLine(Osd.Frame, line++, "paused", OsdOpaque, rows);
    // The notice's lines, each of its own box.
    for (const char* part = Osd.Notice; noticeOpacity > 0 && *part != '\0'; ++line) {
        char text[OsdLineLength + 1];
        const std::size_t length = std::strcspn(part, "\n");
        std::memcpy(text, part, length);
        text[length] = '\0';
        DrawLine(Osd.Frame, line, text, noticeOpacity, rows);
        part += length + (part[length] == '\n');
    }
    return Osd.Frame;
}

const Pixel* OsdOverNow(const Pixel* picture) {
    return OsdOver(picture, OsdNow());
}
