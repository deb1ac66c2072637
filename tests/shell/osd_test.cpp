// osd_test.cpp - the on-screen display's notices: their fade, the box each is drawn in (and
// nothing outside it), neutral colours for both eyes, the characters the font lacks, and
// the copy the display shows while the picture itself stays untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "shell/options.h"
#include "shell/osd.h"
#include "shell/player.h"
#include "testsupport.h"
#include "toolkit2d/text.h"

namespace {

class OsdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The minimal font, stored bottom row first as CutFont reads it.
        const std::vector<std::uint32_t> top = MinimalFontImage();
        std::vector<Pixel> image(top.size());
        for (int r = 0; r < FontImageHeight; ++r)
            std::memcpy(&image[r * FontImageWidth],
                        &top[(FontImageHeight - 1 - r) * FontImageWidth],
                        FontImageWidth * sizeof(Pixel));
        CutFont(image.data());
        Options = OptionsRecord{};
        Player.Paused = false;
        Osd.Notice[0] = '\0';
    }
    void TearDown() override { Player.Paused = false; }
    static std::vector<Pixel> Picture(std::uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<Pixel> picture(ScreenPixels);
        for (Pixel& p : picture)
            p = random() & 0x00FFFFFFu;
        return picture;
    }
    static bool Inside(const OsdBox& box, int x, int y) {
        return x >= box.X && x < box.X + box.Width && y >= box.Y && y < box.Y + box.Height;
    }
};

TEST_F(OsdTest, ANoticeIsShownThenFadesOut) {
    struct Case {
        std::int64_t Age;
        int Opacity;
    };
    const Case cases[] = {{-1, 0},     {0, OsdOpaque}, {OsdHoldMilliseconds - 1, OsdOpaque},
                          {1100, 256}, {1300, 128},    {1499, 0},
                          {1500, 0},   {100000, 0}};
    static_assert(OsdHoldMilliseconds == 1100 && OsdFadeMilliseconds == 400);
    for (const Case& c : cases)
        EXPECT_EQ(OsdNoticeOpacity(5000, 5000 + c.Age), c.Opacity) << "age " << c.Age;
}

// Each line's box: the rim where it belongs, brighter ink over a darker plate, nothing
// outside the box; the second line below the first; opacity 0 draws nothing.
TEST_F(OsdTest, ALineDrawsItsBoxAndNothingElse) {
    for (int line = 0; line < 2; ++line)
        for (const char* text : {"paused", "saved vantorel-1234.png", "1:05 globe"}) {
            const std::vector<Pixel> before = Picture(7 + line);
            std::vector<Pixel> after = before;
            DrawOsdLine(after.data(), line, text, OsdOpaque);
            const OsdBox box = OsdLineBox(line, text);
            EXPECT_EQ(box.X, OsdMarginX);
            EXPECT_EQ(box.Y, line == 0 ? OsdMarginY
                                       : OsdMarginY + OsdLineBox(0, text).Height + OsdLineGap);
            int outside = 0, rim = 0, ink = 0;
            for (int y = 0; y < ScreenHeight; ++y)
                for (int x = 0; x < ScreenWidth; ++x) {
                    const Pixel p = after[y * ScreenWidth + x];
                    if (!Inside(box, x, y)) {
                        outside += p != before[y * ScreenWidth + x];
                    } else if (x == box.X || y == box.Y || x == box.X + box.Width - 1 ||
                               y == box.Y + box.Height - 1) {
                        rim += p != OsdRim;
                    } else {
                        // The plate is at most 0x3F in each channel; ink lifts it above.
                        ink += (p & 0xFFu) > 0x3Fu;
                    }
                }
            EXPECT_EQ(outside, 0) << text;
            EXPECT_EQ(rim, 0) << text;
            EXPECT_GT(ink, 20) << text;
            std::vector<Pixel> none = before;
            DrawOsdLine(none.data(), line, text, 0);
            EXPECT_TRUE(none == before) << text;
        }
}

// Over a grey picture every pixel drawn is grey: both eyes see the notices in every mode.
TEST_F(OsdTest, OverGreyTheLinesAreGrey) {
    std::vector<Pixel> picture(ScreenPixels, 0x00808080u);
    DrawOsdLine(picture.data(), 0, "stereo red-cyan, comfort off", OsdOpaque);
    DrawOsdLine(picture.data(), 1, "volume 40", OsdOpaque / 2);
    int coloured = 0;
    for (Pixel p : picture)
        coloured += (p & 0xFFu) != ((p >> 8) & 0xFFu) || (p & 0xFFu) != ((p >> 16) & 0xFFu);
    EXPECT_EQ(coloured, 0);
}

// Upper case as lower case, other characters the font lacks as '?', 0 (the o over the digits'
// rows: in this font the same rows) and / drawn anyway.
TEST_F(OsdTest, CharactersTheFontLacks) {
    auto drawn = [](const char* text) {
        std::vector<Pixel> picture(ScreenPixels, 0);
        DrawOsdLine(picture.data(), 0, text, OsdOpaque);
        return picture;
    };
    EXPECT_TRUE(drawn("Paused") == drawn("paused"));
    EXPECT_TRUE(drawn("a%b") == drawn("a?b"));
    EXPECT_FALSE(drawn("a0b") == drawn("a?b"));
    EXPECT_FALSE(drawn("a/b") == drawn("a?b"));
    EXPECT_FALSE(drawn("a/b") == drawn("a b"));
}

// The display's frame: the picture itself when nothing shows or --no-osd, else a copy with
// the lines; the picture is never written.
TEST_F(OsdTest, TheDisplayGetsACopyWithTheLines) {
    const std::vector<Pixel> picture = Picture(3);
    EXPECT_EQ(OsdOver(picture.data(), 0), picture.data());
    OsdNotice("volume %d", 70);
    EXPECT_STREQ(Osd.Notice, "volume 70");
    const std::int64_t at = Osd.NoticeAt;
    const Pixel* shown = OsdOver(picture.data(), at);
    EXPECT_EQ(shown, Osd.Frame);
    std::vector<Pixel> expected = picture;
    DrawOsdLine(expected.data(), 0, "volume 70", OsdOpaque);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), shown));
    EXPECT_TRUE(picture == Picture(3));

    Player.Paused = true; // "paused" on top, the notice below it
    expected = picture;
    DrawOsdLine(expected.data(), 0, "paused", OsdOpaque);
    DrawOsdLine(expected.data(), 1, "volume 70", OsdOpaque);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), OsdOver(picture.data(), at)));

    expected = picture; // the notice gone
    DrawOsdLine(expected.data(), 0, "paused", OsdOpaque);
    EXPECT_TRUE(
        std::equal(expected.begin(), expected.end(),
                   OsdOver(picture.data(), at + OsdHoldMilliseconds + OsdFadeMilliseconds)));

    OsdNotice("not saved in /x\nno such file"); // two lines, a box each
    expected = picture;
    DrawOsdLine(expected.data(), 0, "paused", OsdOpaque);
    DrawOsdLine(expected.data(), 1, "not saved in /x", OsdOpaque);
    DrawOsdLine(expected.data(), 2, "no such file", OsdOpaque);
    EXPECT_TRUE(
        std::equal(expected.begin(), expected.end(), OsdOver(picture.data(), Osd.NoticeAt)));

    Options.NoOsd = true;
    EXPECT_EQ(OsdOver(picture.data(), at), picture.data());
}

} // namespace
