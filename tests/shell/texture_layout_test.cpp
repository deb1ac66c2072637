// texture_layout_test.cpp - each presenter's layout is the layout of its depth's texture:
// a random picture (random alpha too) converted into the locked texture and presented comes
// back with its colours, to the precision of the format. Uses SDL's offscreen video driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/display.h"
#include "shell/options.h"
#include "shell/presentation.h"

namespace {

// Sends pictures through real textures and reads back what was shown, so a presenter whose channel
// order or bit widths differ from the texture format is caught. The fixture opens a window before
// the test body and closes it afterwards. For each depth the order is create, lock, convert,
// unlock, present, read back. The separate test at the end checks that OpenDisplay itself pairs a
// depth with the matching presenter.
class TextureLayouts : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL picks its video driver when video starts, so the variable must be set before the
        // window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!PlatformCreateWindow("layouts", true, ScreenWidth, ScreenHeight))
            GTEST_SKIP() << "no offscreen video: " << PlatformDisplayError();
    }
    // GoogleTest calls this even when SetUp skipped the test, so PlatformDestroyWindow also runs
    // after a failed window creation.
    void TearDown() override {
        PlatformDestroyWindow();
        unsetenv("SDL_VIDEODRIVER");
    }
};

TEST_F(TextureLayouts, PresentedColoursMatchTheSourceAtEveryDepth) {
    struct Case {
        int Depth;
        PresentConversion Convert;
        std::uint32_t MaskUnion;
        // How many top bits of each 8-bit channel survive the format, and so how many are
        // compared.
        int RedBits, GreenBits, BlueBits;
    };
    const Case cases[] = {{32, Present32, 0xFFFFFF, 8, 8, 8},
                          {24, Present24, 0xFFFFFF, 8, 8, 8},
                          {16, Present16RGB565, 0xFFFF, 5, 6, 5},
                          {15, Present16RGB555, 0x7FFF, 5, 5, 5}};
    std::mt19937 random(3);
    std::vector<Pixel> picture(ScreenPixels);
    for (Pixel& p : picture)
        p = random();
    std::vector<std::uint32_t> shown(ScreenPixels);
    for (const Case& c : cases) {
        std::uint32_t maskUnion = 0;
        ASSERT_TRUE(PlatformCreateTexture(c.Depth, ScreenWidth, ScreenHeight, maskUnion))
            << c.Depth << ": " << PlatformDisplayError();
        EXPECT_EQ(maskUnion, c.MaskUnion) << c.Depth;
        void* pixels = nullptr;
        // The lock reports the real row length in bytes, which may exceed width times pixel size;
        // the conversion must use it and not a computed one.
        int pitch = 0;
        ASSERT_TRUE(PlatformLockTexture(pixels, pitch));
        c.Convert(picture.data(), static_cast<std::uint8_t*>(pixels), pitch);
        PlatformUnlockTexture();
        PlatformPresentTexture();
        ASSERT_TRUE(PlatformReadPresentedPixels(shown.data(), ScreenWidth, ScreenHeight))
            << PlatformDisplayError();
        int wrong = 0;
        for (int i = 0; i < ScreenPixels; ++i) {
            const std::uint32_t p = picture[i], q = shown[i];
            // Keeps the top bits of one channel. With shift 16 and 5 bits, 0x12345678 gives 0x34
            // >> 3 = 6. The bits below are ignored because they are lost in a 16-bit texture and
            // filled in again on the way back: 0x30 and 0x31 both count as 6. Alpha is not
            // compared.
            const auto field = [](std::uint32_t v, int shift, int bits) {
                return (v >> shift & 0xFF) >> (8 - bits);
            };
            if (field(p, 16, c.RedBits) != field(q, 16, c.RedBits) ||
                field(p, 8, c.GreenBits) != field(q, 8, c.GreenBits) ||
                field(p, 0, c.BlueBits) != field(q, 0, c.BlueBits))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "depth " << c.Depth << ": first pixel " << std::hex << picture[0]
                            << " shown as " << shown[0];
    }
}

} // namespace

namespace {

// OpenDisplay's choice of depth and presenter, negotiated (32 first) or forced by --depth.
TEST(OpenDisplayDepths, PresenterOfTheAcceptedDepth) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    struct Case {
        int Forced;
        int Depth;
        PresentConversion Presenter;
    };
    // Forced 0 leaves the choice to OpenDisplay, which is expected to settle on 32. Forcing 15 is
    // reported as depth 16, so there the presenter is what shows that 555 was chosen.
    const Case cases[] = {{0, 32, Present32},
                          {24, 24, Present24},
                          {16, 16, Present16RGB565},
                          {15, 16, Present16RGB555}};
    for (const Case& c : cases) {
        // Starts from default options in each pass, so nothing but the window flag and the forced
        // depth affects the result.
        Options = OptionsRecord{};
        Options.Window = true;
        Options.Depth = c.Forced;
        // With an offline presenter set, OpenDisplay would succeed without a window and no depth
        // would be negotiated.
        Presentation.OfflinePresenter = nullptr;
        ASSERT_EQ(OpenDisplay(ScreenWidth, ScreenHeight), 0u) << PlatformDisplayError();
        EXPECT_EQ(Presentation.Depth, c.Depth) << "forced " << c.Forced;
        EXPECT_EQ(Presentation.PresentFunction, c.Presenter) << "forced " << c.Forced;
        EXPECT_EQ(Presentation.QuitRequested, 0);
        EXPECT_EQ(RenderTarget.Width, ScreenWidth);
        // Closes the display in each pass so that the next depth is negotiated from the start.
        ReleaseDisplay();
    }
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
