// presentation_test.cpp - the presenters' conversions and the work-buffer doubling, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "shell/presentation.h"

namespace {

std::vector<Pixel> RandomPicture(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Pixel> picture(ScreenPixels);
    for (Pixel& p : picture)
        p = random();
    return picture;
}

// A destination of 480 rows of pitch bytes, pre-filled with a sentinel byte.
constexpr std::uint8_t Sentinel = 0xAB;
std::vector<std::uint8_t> Destination(int pitch) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(pitch) * ScreenHeight, Sentinel);
}

// Reads one 16-bit pixel; pitch counts bytes while x counts pixels, hence 2 * x. At pitch 1280,
// pixel (639, 479) is at byte 479 * 1280 + 1278 = 614398, the last two bytes of the buffer. memcpy
// avoids reading a byte buffer through a pointer of another type.
std::uint16_t Word(const std::vector<std::uint8_t>& d, int pitch, int x, int y) {
    std::uint16_t w;
    std::memcpy(&w, d.data() + static_cast<std::size_t>(y) * pitch + 2 * x, 2);
    return w;
}

// Three entry points for one format, which must give identical bytes. Name is more than a label:
// the known-pixel test compares it with "565" to pick the expected column, and any other name gets
// the 555 column.
struct Presenter16 {
    const char* Name;
    PresentConversion Scalar;
    PresentConversion Sse2;
    PresentConversion Chosen;
};
const Presenter16 Presenters16[] = {
    {"565", Present16RGB565Scalar, Present16RGB565Sse2, Present16RGB565},
    {"555", Present16RGB555Scalar, Present16RGB555Sse2, Present16RGB555},
};

TEST(Presenters, Sse2EqualsScalarOnRandomPicturesAndPitches) {
    // 1280 is a row of 640 two-byte pixels without padding; the others add 16 and 640 bytes.
    const int pitches[] = {1280, 1296, 1920};
    for (const Presenter16& p : Presenters16)
        for (int pitch : pitches)
            for (std::uint32_t seed = 1; seed <= 3; ++seed) {
                // Mixing the pitch into the seed gives each of the nine combinations its own
                // picture, the same in every run.
                const std::vector<Pixel> picture = RandomPicture(seed * 7 + pitch);
                std::vector<std::uint8_t> a = Destination(pitch), b = Destination(pitch),
                                          c = Destination(pitch);
                p.Scalar(picture.data(), a.data(), pitch);
                p.Sse2(picture.data(), b.data(), pitch);
                p.Chosen(picture.data(), c.data(), pitch);
                // Whole buffers are compared, padding included, so a write past the row end by
                // just one of the two also fails.
                ASSERT_EQ(a, b) << p.Name << " pitch " << pitch << " seed " << seed;
                ASSERT_EQ(a, c) << p.Name << " pitch " << pitch;
            }
}

TEST(Presenters, SixteenBitWordsOfKnownPixels) {
    struct Case {
        Pixel Source;
        std::uint16_t Rgb565;
        std::uint16_t Rgb555;
    };
    // Conversion cuts off low bits and does not round. For 0x12345678 red 0x34 becomes 6, green
    // 0x56 becomes 21 in six bits or 10 in five, and blue 0x78 becomes 15; packed, that is 0x32AF
    // or 0x194F. In 0x00080408 the green value 4 survives in 565 but is below the precision of
    // 555, hence 0x0401.
    const Case cases[] = {
        {0x00FFFFFF, 0xFFFF, 0x7FFF}, // white
        {0xFFFFFFFF, 0xFFFF, 0x7FFF}, // white, alpha 255
        {0xFF000000, 0x0000, 0x0000}, // black, nothing drawn
        {0x00FF0000, 0xF800, 0x7C00}, // red
        {0x0000FF00, 0x07E0, 0x03E0}, // green
        {0x000000FF, 0x001F, 0x001F}, // blue
        {0x00070307, 0x0000, 0x0000}, // bits below each field's precision
        {0x00080408, 0x0821, 0x0401}, // the lowest bit of each field
        {0x12345678, 0x32AF, 0x194F},
    };
    for (const Presenter16& p : Presenters16) {
        for (const Case& c : cases) {
            std::vector<Pixel> picture(ScreenPixels, c.Source);
            for (PresentConversion f : {p.Scalar, p.Sse2}) {
                std::vector<std::uint8_t> d = Destination(1280);
                f(picture.data(), d.data(), 1280);
                const std::uint16_t expected =
                    std::strcmp(p.Name, "565") == 0 ? c.Rgb565 : c.Rgb555;
                EXPECT_EQ(Word(d, 1280, 0, 0), expected) << p.Name << " " << std::hex << c.Source;
                // The last pixel of the last row shows that a conversion working on several pixels
                // at once does not stop short.
                EXPECT_EQ(Word(d, 1280, 639, 479), expected)
                    << p.Name << " " << std::hex << c.Source;
            }
        }
    }
}

TEST(Presenters, RowsLeaveThePitchTailAlone) {
    struct Case {
        const char* Name;
        PresentConversion F;
        int RowBytes;
    };
    const Case cases[] = {{"32", Present32, 2560},
                          {"24", Present24, 1920},
                          {"565 scalar", Present16RGB565Scalar, 1280},
                          {"565 sse2", Present16RGB565Sse2, 1280},
                          {"555 scalar", Present16RGB555Scalar, 1280},
                          {"555 sse2", Present16RGB555Sse2, 1280}};
    const std::vector<Pixel> picture = RandomPicture(99);
    for (const Case& c : cases) {
        // 68 is not a multiple of 16, so successive rows start at different offsets modulo 16. A
        // conversion that relied on aligned 16-byte stores would fail here.
        const int pitch = c.RowBytes + 68;
        std::vector<std::uint8_t> d = Destination(pitch);
        c.F(picture.data(), d.data(), pitch);
        for (int y = 0; y < ScreenHeight; ++y)
            for (int i = c.RowBytes; i < pitch; ++i)
                ASSERT_EQ(d[static_cast<std::size_t>(y) * pitch + i], Sentinel)
                    << c.Name << " row " << y << " byte " << i;
    }
}

TEST(Presenters, TwentyFourBitsWritesBlueGreenRed) {
    const std::vector<Pixel> picture = RandomPicture(5);
    const int pitch = 1924;
    std::vector<std::uint8_t> d = Destination(pitch);
    Present24(picture.data(), d.data(), pitch);
    // Every 37th row, 13 in all, keeps the per-byte checks few while still covering each column.
    for (int y = 0; y < ScreenHeight; y += 37)
        for (int x = 0; x < ScreenWidth; ++x) {
            const Pixel p = picture[y * ScreenWidth + x];
            // Blue comes first in memory: the pixel 0x12345678 is stored as the bytes 78, 56, 34.
            const std::uint8_t* q = d.data() + static_cast<std::size_t>(y) * pitch + 3 * x;
            ASSERT_EQ(q[0], p & 0xFF);
            ASSERT_EQ(q[1], (p >> 8) & 0xFF);
            ASSERT_EQ(q[2], (p >> 16) & 0xFF);
        }
}

TEST(Presenters, ThirtyTwoBitsCopiesEveryPixel) {
    const std::vector<Pixel> picture = RandomPicture(6);
    // One pitch without padding and one with 40 extra bytes, so a single copy of the whole picture
    // would fail the second.
    for (int pitch : {2560, 2600}) {
        std::vector<std::uint8_t> d = Destination(pitch);
        Present32(picture.data(), d.data(), pitch);
        for (int y = 0; y < ScreenHeight; ++y)
            ASSERT_EQ(std::memcmp(d.data() + static_cast<std::size_t>(y) * pitch,
                                  picture.data() + y * ScreenWidth, 2560),
                      0)
                << "row " << y;
    }
}

// The colour bytes of every layout are the same whatever the alpha byte holds.
TEST(Presenters, AlphaNeverChangesAColour) {
    struct Case {
        const char* Name;
        PresentConversion F;
        int BytesPerPixel;
        int ColourBytes; // leading colour bytes of each destination pixel
    };
    // A 32-bit pixel has a fourth byte that carries the alpha along, so just its first three are
    // compared.
    const Case cases[] = {{"32", Present32, 4, 3},
                          {"24", Present24, 3, 3},
                          {"565", Present16RGB565, 2, 2},
                          {"555", Present16RGB555, 2, 2}};
    std::vector<Pixel> withAlpha = RandomPicture(7);
    std::vector<Pixel> withoutAlpha = withAlpha;
    for (Pixel& p : withoutAlpha)
        p &= 0x00FFFFFF;
    for (const Case& c : cases) {
        // Without padding, the loop below can step through the buffer pixel by pixel and never
        // meets filler bytes.
        const int pitch = ScreenWidth * c.BytesPerPixel;
        std::vector<std::uint8_t> a = Destination(pitch), b = Destination(pitch);
        c.F(withAlpha.data(), a.data(), pitch);
        c.F(withoutAlpha.data(), b.data(), pitch);
        for (std::size_t i = 0; i < a.size(); i += c.BytesPerPixel)
            for (int k = 0; k < c.ColourBytes; ++k)
                ASSERT_EQ(a[i + k], b[i + k]) << c.Name << " pixel " << i / c.BytesPerPixel;
    }
}

TEST(DoubleWorkBuffer, Sse2EqualsScalarAndTouchesOnlyRows40To439) {
    std::mt19937 random(11);
    std::vector<Pixel> work(WorkPixels);
    for (Pixel& p : work)
        p = random();
    const Pixel mark = 0x5A5A5A5A;
    std::vector<Pixel> a(ScreenPixels, mark), b(ScreenPixels, mark);
    DoubleWorkBufferScalar(work.data(), a.data());
    DoubleWorkBufferSse2(work.data(), b.data());
    // Once both results are known to be equal, checking a against the source is enough for b too.
    ASSERT_EQ(a, b);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const Pixel got = a[y * ScreenWidth + x];
            // The doubled picture is 400 rows high and centred in 480, which leaves 40 rows above
            // and below. Each source pixel fills a 2x2 block: (639, 439) comes from column 319 of
            // row (439 - 40) / 2 = 199.
            if (y < 40 || y >= 440)
                ASSERT_EQ(got, mark) << x << "," << y;
            else
                ASSERT_EQ(got, work[((y - 40) / 2) * WorkWidth + x / 2]) << x << "," << y;
        }
}

} // namespace

namespace {

// Kept outside the function because a conversion has no parameter through which a counter could be
// passed.
int ConversionCalls = 0;
void CountingConversion(const Pixel*, std::uint8_t*, int) {
    ++ConversionCalls;
}

// The presenter frame without a window: inactive frames and failed locks are dropped
// before any conversion.
TEST(PresenterFrame, InactiveOrUnlockableFramesAreDropped) {
    const std::vector<Pixel> picture(ScreenPixels, 0x00FFFFFF);
    const PresentationRecord saved = Presentation;
    Presentation.PresentFunction = CountingConversion;
    ConversionCalls = 0;
    Presentation.AppActive = 0;
    PresentFrame(picture.data()); // sleeps 1 ms, draws nothing
    EXPECT_EQ(ConversionCalls, 0);
    Presentation.AppActive = 1;
    PresentFrame(picture.data()); // no texture to lock: dropped
    EXPECT_EQ(ConversionCalls, 0);
    Presentation = saved;
}

// Holds the address and not a copy, so the test can tell that the caller's own buffer was handed
// on.
const Pixel* OfflinePicture = nullptr;
void RecordingPresenter(const Pixel* picture) {
    OfflinePicture = picture;
}

TEST(PresenterFrame, OfflineRenderingGetsEveryPictureWithoutAWindow) {
    const PresentationRecord saved = Presentation;
    // Must be set before OpenDisplay, which is then expected to succeed with no window open and
    // still fill in RenderTarget.
    Presentation.OfflinePresenter = RecordingPresenter;
    ASSERT_EQ(OpenDisplay(ScreenWidth, ScreenHeight), 0u);
    EXPECT_FALSE(Presentation.Open);
    EXPECT_EQ(Presentation.QuitRequested, 0);
    EXPECT_EQ(RenderTarget.Width, ScreenWidth);
    const std::vector<Pixel> picture(ScreenPixels, 1);
    PresentPicture(picture.data());
    EXPECT_EQ(OfflinePicture, picture.data());
    Presentation = saved;
}

} // namespace
