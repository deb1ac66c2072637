// text_test.cpp - font cutting and the text writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/runtime.h"
#include "testsupport.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/text.h"

namespace {

// A font image (rows top first, as MinimalFontImage gives it) in file order: bottom row first.
std::vector<Pixel> BottomFirst(const std::vector<std::uint32_t>& topFirst) {
    std::vector<Pixel> image(topFirst.size());
    for (int r = 0; r < FontImageHeight; ++r)
        std::memcpy(&image[r * FontImageWidth],
                    &topFirst[(FontImageHeight - 1 - r) * FontImageWidth],
                    FontImageWidth * sizeof(Pixel));
    return image;
}

// An image of ink runs of the given widths (ink value 0xFF000000 + run number + 1), each run
// followed by `gap` empty columns, starting at column `start`.
std::vector<std::uint32_t> RunsImage(const std::vector<int>& widths, int gap, int start = 0) {
    std::vector<std::uint32_t> image(FontImageWidth * FontImageHeight, 0);
    int x = start;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        for (int c = 0; c < widths[k] && x < FontImageWidth; ++c, ++x)
            for (int r = 0; r < FontImageHeight; ++r)
                image[r * FontImageWidth + x] = 0xFF000000u + static_cast<std::uint32_t>(k) + 1;
        x += gap;
    }
    return image;
}

class TextWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Buffers.ScreenBuffer)
            Buffers.ScreenBuffer =
                static_cast<Pixel*>(AllocateMemory(ScreenPixels * sizeof(Pixel)));
        CutFont(BottomFirst(MinimalFontImage()).data());
    }
    static Pixel At(int x, int y) { return Buffers.ScreenBuffer[y * ScreenWidth + x]; }
    // The screen DrawText("qw", 320, 435, 5) gives; then every screen pixel := 0x00ABCDEF.
    static std::vector<Pixel> DrawnThenFilled() {
        DrawText("qw", 320, 435, 5);
        std::vector<Pixel> drawn(Buffers.ScreenBuffer, Buffers.ScreenBuffer + ScreenPixels);
        std::fill(Buffers.ScreenBuffer, Buffers.ScreenBuffer + ScreenPixels, 0x00ABCDEFu);
        return drawn;
    }
    // Columns of the screen row that hold a non-zero pixel.
    static std::vector<int> InkedColumns(int y) {
        std::vector<int> columns;
        for (int x = 0; x < ScreenWidth; ++x)
            if (At(x, y) != 0) columns.push_back(x);
        return columns;
    }
};

TEST_F(TextWriter, CutsFortyTwoGlyphsWithTheirEmptyColumn) {
    for (int g = 0; g < CutGlyphCount; ++g)
        EXPECT_EQ(Font.Slots[g].Width, MinimalGlyphInk(g) + 1) << "slot " << g;
    EXPECT_EQ(Font.Slots[42].Width, 0);
    // Stored row r of the image is glyph row 99 - r: glyph row 0 is the image's top row.
    const std::vector<std::uint32_t> top = MinimalFontImage();
    EXPECT_EQ(Font.Slots[0].Pixels[10][0], top[10 * FontImageWidth + 0]);
    EXPECT_EQ(Font.Slots[0].Pixels[99][2], top[99 * FontImageWidth + 2]);
    EXPECT_EQ(Font.Slots[0].Pixels[20][MinimalGlyphInk(0)], 0u); // the empty column
}

TEST_F(TextWriter, SlotOfACharacterIsItsPositionInTheSet) {
    EXPECT_EQ(GlyphSlotOf('q'), 1);
    EXPECT_EQ(GlyphSlotOf('9'), 40);
    EXPECT_EQ(GlyphSlotOf(' '), 41); // the first of the two spaces
    EXPECT_EQ(GlyphSlotOf('A'), 0);
    EXPECT_EQ(GlyphSlotOf('0'), 0);
}

TEST(FontCutting, AnEmptyFirstColumnGivesAGlyphOfWidthOne) {
    CutFont(BottomFirst(RunsImage({4, 4, 4}, 3, 1)).data());
    EXPECT_EQ(Font.Slots[0].Width, 1);
    EXPECT_EQ(Font.Slots[1].Width, 5);
    EXPECT_EQ(Font.Slots[1].Pixels[0][0], 0xFF000001u);
}

TEST(FontCutting, AGlyphIsCutAt51ColumnsAndTheRestOfItsInkSkipped) {
    CutFont(BottomFirst(RunsImage({60, 5, 6}, 2)).data());
    EXPECT_EQ(Font.Slots[0].Width, GlyphColumns);
    EXPECT_EQ(Font.Slots[0].Pixels[0][50], 0xFF000001u);
    EXPECT_EQ(Font.Slots[1].Width, 6); // the next run, not the rest of the first
    EXPECT_EQ(Font.Slots[1].Pixels[0][0], 0xFF000002u);
    EXPECT_EQ(Font.Slots[2].Width, 7);
}

TEST(FontCutting, CuttingStopsAtTheImagesLastColumn) {
    // 30 runs of 30 columns and 3 empty ones reach column 990: the last run ends at the
    // image's edge, the slots after it stay empty.
    CutFont(BottomFirst(RunsImage(std::vector<int>(30, 30), 3)).data());
    EXPECT_EQ(Font.Slots[28].Width, 31);
    EXPECT_EQ(Font.Slots[29].Width, 27); // columns 957..983, no empty column left
    for (int g = 30; g < GlyphSlotCount; ++g)
        EXPECT_EQ(Font.Slots[g].Width, 0) << "slot " << g;
}

TEST_F(TextWriter, EmptyTextOnlyClears) {
    Buffers.ScreenBuffer[1000] = 0x12345678;
    DrawText("", 320, 435, 5);
    for (int i = 0; i < ScreenPixels; ++i)
        ASSERT_EQ(Buffers.ScreenBuffer[i], 0u);
}

// WriteText writes the glyph cells alone: DrawText's picture over a screen left as it was.
TEST_F(TextWriter, WriteTextKeepsWhatTheGlyphsDoNotCover) {
    const std::vector<Pixel> drawn = DrawnThenFilled();
    WriteText("qw", 320, 435, 5);
    const int left = 320 - (5 + Font.Slots[1].Width) / 2;
    const int right = left + 5 + Font.Slots[1].Width + Font.Slots[2].Width;
    int glyphPixels = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const bool covered =
                y >= 435 && x >= left && x < right &&
                (x < left + Font.Slots[1].Width || x >= right - Font.Slots[2].Width);
            glyphPixels += covered;
            ASSERT_EQ(At(x, y), covered ? drawn[y * ScreenWidth + x] : 0x00ABCDEFu)
                << x << "," << y;
        }
    EXPECT_GT(glyphPixels, 0);
}

// Text across each edge of the screen: the glyph pixels that land inside 1..639 x 1..479 are
// written, nothing else is (no wrap into the next row, column 0 and row 0 untouched).
TEST_F(TextWriter, TextAcrossTheEdgesIsCutAtThem) {
    struct Case {
        std::int16_t X, Y;
    };
    const Case cases[] = {{4, 200}, {0, 0}, {636, 300}, {320, -60}, {320, 430}, {-20, 470}};
    const char* text = "qwqw";
    for (const Case& c : cases) {
        std::vector<Pixel> expected(ScreenPixels, 0x00ABCDEFu);
        int total = 0;
        for (int i = 0; i < 3; ++i)
            total += 5 + Font.Slots[GlyphSlotOf(text[i])].Width;
        int left = c.X - total / 2;
        for (int i = 0; i < 4; ++i) {
            const GlyphSlot& slot = Font.Slots[GlyphSlotOf(text[i])];
            for (int r = 0; r < GlyphRows; ++r)
                for (int k = 0; k < slot.Width; ++k) {
                    const int x = left + k, y = c.Y + r;
                    if (x > 0 && x < ScreenWidth && y > 0 && y < ScreenHeight)
                        expected[y * ScreenWidth + x] = slot.Pixels[r][k];
                }
            left += 5 + slot.Width;
        }
        std::fill(Buffers.ScreenBuffer, Buffers.ScreenBuffer + ScreenPixels, 0x00ABCDEFu);
        WriteText(text, c.X, c.Y, 5);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Buffers.ScreenBuffer))
            << c.X << "," << c.Y;
    }
}

// DrawBandText: DrawText's bands; rows 40..439, which the doubling writes later, hold what
// they held but where the glyphs reach (rows 435..439 here).
TEST_F(TextWriter, DrawBandTextGivesTheBandsOfDrawText) {
    const std::vector<Pixel> drawn = DrawnThenFilled();
    DrawBandText("qw", 320, 435, 5);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const Pixel p = At(x, y), d = drawn[y * ScreenWidth + x];
            if (y < 40 || y > 439)
                ASSERT_EQ(p, d) << x << "," << y;
            else
                ASSERT_TRUE(p == 0x00ABCDEFu || (y >= 435 && p == d)) << x << "," << y;
        }
}

TEST_F(TextWriter, OneCharacterStartsAtX) {
    DrawText("q", 320, 435, 5);
    const std::vector<int> columns = InkedColumns(435 + 10);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 320);
    EXPECT_LE(columns.back(), 320 + MinimalGlyphInk(1) - 1);
}

TEST_F(TextWriter, CentringUsesTheAdvanceOfAllButTheLastCharacter) {
    // "qw": total = spacing + width(q) = 5 + 5 = 10, so q's left edge is at 320 - 5.
    DrawText("qw", 320, 435, 5);
    const int left = 320 - (5 + Font.Slots[1].Width) / 2;
    EXPECT_NE(At(left, 450), 0u);
    EXPECT_EQ(At(left - 1, 450), 0u);
    const int second = left + 5 + Font.Slots[1].Width;
    EXPECT_EQ(At(second, 450), Font.Slots[2].Pixels[15][0]);
}

TEST_F(TextWriter, CharactersOutsideTheSetDrawSlotZero) {
    DrawText("A", 100, 200, 1);
    for (int c = 0; c < Font.Slots[0].Width; ++c)
        for (int r = 0; r < GlyphRows; ++r)
            ASSERT_EQ(At(100 + c, 200 + r), Font.Slots[0].Pixels[r][c]);
}

TEST_F(TextWriter, ColumnZeroRowZeroAndTheEdgesAreNeverWritten) {
    struct Case {
        int X, Y;
    };
    const Case cases[] = {{0, 0}, {-2, -3}, {637, 435}, {300, 470}};
    for (const Case& c : cases) {
        DrawText("m", static_cast<std::int16_t>(c.X), static_cast<std::int16_t>(c.Y), 1);
        for (int x = 0; x < ScreenWidth; ++x)
            ASSERT_EQ(At(x, 0), 0u) << c.X << "," << c.Y;
        for (int y = 0; y < ScreenHeight; ++y)
            ASSERT_EQ(At(0, y), 0u) << c.X << "," << c.Y;
    }
    // With top y 435 only glyph rows 0..44 are inside the screen.
    DrawText("m", 300, 435, 1);
    EXPECT_EQ(At(300, 479), Font.Slots[GlyphSlotOf('m')].Pixels[44][0]);
}

TEST_F(TextWriter, ThreeSpacesAdvanceThreeTimes) {
    const int space = 5 + Font.Slots[41].Width;
    DrawText("q   q", 320, 100, 5);
    const int left = 320 - (5 + Font.Slots[1].Width + 3 * space) / 2;
    const int last = left + 5 + Font.Slots[1].Width + 3 * space;
    for (int r = 0; r < GlyphRows; ++r)
        ASSERT_EQ(At(last, 100 + r), Font.Slots[1].Pixels[r][0]);
}

TEST_F(TextWriter, TextsBeyond255CharactersAreCut) {
    const std::string longText(300, 'i');
    std::vector<Pixel> cut(ScreenPixels), whole(ScreenPixels);
    DrawText(longText.substr(0, 255).c_str(), 320, 20, -3);
    std::memcpy(cut.data(), Buffers.ScreenBuffer, ScreenPixels * sizeof(Pixel));
    DrawText(longText.c_str(), 320, 20, -3);
    std::memcpy(whole.data(), Buffers.ScreenBuffer, ScreenPixels * sizeof(Pixel));
    EXPECT_EQ(cut, whole);
}

TEST(SetUpFontFile, ReadsTheFontImageOfTheDataFolder) {
    const std::string folder = MakeTemporaryFolder("font");
    ASSERT_TRUE(WriteMinimalDataFolder(folder));
    SetDataFolder(folder.c_str());
    std::memset(&Font, 0xFF, sizeof Font);
    SetUpFont();
    for (int g = 0; g < CutGlyphCount; ++g)
        ASSERT_EQ(Font.Slots[g].Width, MinimalGlyphInk(g) + 1) << "slot " << g;
    EXPECT_EQ(Font.Slots[42].Width, 0);
    RemoveFolder(folder);
}

TEST(SetUpFontFile, AShortFontImageIsARunTimeError) {
    const std::string folder = MakeTemporaryFolder("font-short");
    ASSERT_TRUE(WriteMinimalDataFolder(folder));
    std::vector<std::uint8_t> bytes = TgaHeader(984, 100, 32);
    bytes.resize(18 + 393600 - 1, 0);
    ASSERT_TRUE(WriteTestFile(folder + "/images/text.tga", bytes));
    SetDataFolder(folder.c_str());
    EXPECT_EXIT(SetUpFont(), ::testing::ExitedWithCode(ExitCodeRunError), "");
    RemoveFolder(folder);
}

} // namespace
