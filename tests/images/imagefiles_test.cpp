// ReadRawFile and the PPM texture reader, with their run-time errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "images/imagefiles.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "testsupport.h"

namespace {

// Each test writes image files into a temporary folder, reads them back through ReadRawFile or
// ReadPpmTexture, and compares bytes or texels. SetUp makes that folder the data folder, so
// "data\\images\\p.tga" is read from images/p.tga inside it. A failing read ends the process, so
// such reads run in a death-test child through ExpectRunError. The child's standard output goes to
// a log in the same folder, which the parent searches afterwards.
class ImageFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("images");
        SetDataFolder(folder.c_str());
    }
    void TearDown() override { RemoveFolder(folder); }

    // Runs body in a child process; expects exit code 4 and the log line.
    template <typename Body> void ExpectRunError(Body body, const std::string& line) {
        const std::string log = folder + "/log.txt";
        // The resets of Console and Runtime happen in the child alone, so the parent's records
        // stay as they were. The empty pattern accepts whatever is on stderr: exit code 4 is
        // common to the run errors here, and only the log line tells them apart.
        EXPECT_EXIT(
            {
                std::freopen(log.c_str(), "w", stdout);
                Console = ConsoleRecord{};
                Runtime = RuntimeRecord{};
                body();
            },
            testing::ExitedWithCode(4), "");
        const std::string text = ReadTestFile(log);
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }

    // pixelBytes is independent of the sides named in the header, so a file can hold fewer bytes
    // than its header asks for.
    std::string Ppm(const std::string& header, int pixelBytes, std::uint8_t fill = 0) {
        return header + std::string(std::size_t(pixelBytes), char(fill));
    }
    std::string folder;
};

TEST_F(ImageFileTest, RawReadTakesExactlyTheBytesAfterTheOffset) {
    // Each byte holds its own index, so out[i] == 18 + i shows that the read began right after the
    // 18-byte header.
    std::vector<std::uint8_t> bytes(18 + 10);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i);
    bytes.push_back(0xEE); // a footer beyond the data is ignored
    ASSERT_TRUE(WriteTestFile(folder + "/images/p.tga", bytes));
    std::uint8_t out[10] = {};
    ReadRawFile("data\\images\\p.tga", TgaHeaderSize, sizeof out, out);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], 18 + i);
    // 12 bytes from offset 18 need a 30-byte file; this one has 29, footer included.
    ExpectRunError(
        [] {
            std::uint8_t big[12];
            ReadRawFile("data\\images\\p.tga", TgaHeaderSize, sizeof big, big);
        },
        "RunError #100");
    ExpectRunError(
        [] {
            std::uint8_t one[1];
            ReadRawFile("data\\images\\none.tga", 0, 1, one);
        },
        "RunError #2");
}

TEST_F(ImageFileTest, PpmAveragesIntoTheRedByteOnly) {
    std::string text = "P6\n3 2\n255\n";
    const std::uint8_t pixels[] = {255, 255, 255, 1, 1, 0, 2, 2, 2, 10, 20, 30, 0, 0, 9, 7, 8, 9};
    text.append(reinterpret_cast<const char*>(pixels), sizeof pixels);
    ASSERT_TRUE(WriteTestFile(folder + "/images/t.ppm", text));
    std::vector<Pixel> texture(TexturePixels, 0xFFFFFFFFu);
    ReadPpmTexture("data\\images\\t.ppm", texture.data());
    // Bits 16 to 23 take (r + g + b) / 3 rounded down, the other bits keep the ones they held: (1,
    // 1, 0) gives 0, (10, 20, 30) gives 20 = 0x14.
    const Pixel expected[6] = {0xFFFFFFFFu, 0xFF00FFFFu, 0xFF02FFFFu,
                               0xFF14FFFFu, 0xFF03FFFFu, 0xFF08FFFFu};
    EXPECT_EQ(texture[0], expected[0]);
    EXPECT_EQ(texture[1], expected[1]);
    EXPECT_EQ(texture[2], expected[2]);
    // The picture's second row starts one texture row on, at 256, not at 3 where the picture's own
    // width would put it.
    EXPECT_EQ(texture[256 + 0], expected[3]);
    EXPECT_EQ(texture[256 + 1], expected[4]);
    EXPECT_EQ(texture[256 + 2], expected[5]);
    EXPECT_EQ(texture[3], 0xFFFFFFFFu); // outside the picture: untouched
    EXPECT_EQ(texture[2 * 256], 0xFFFFFFFFu);
}

TEST_F(ImageFileTest, FullSizePpmFillsTheTextureInFileOrder) {
    std::string text = "P6\n256 256\n255\n";
    std::string pixels(256 * 256 * 3, '\0');
    pixels[(255 * 256 + 255) * 3] = char(90); // last file pixel: (90 + 0 + 0) / 3 = 30
    pixels[0] = pixels[1] = pixels[2] = char(77);
    ASSERT_TRUE(WriteTestFile(folder + "/images/f.ppm", text + pixels));
    std::vector<Pixel> texture(TexturePixels, 0);
    ReadPpmTexture("data\\images\\f.ppm", texture.data());
    EXPECT_EQ(texture[0], 77u << 16);
    EXPECT_EQ(texture[TexturePixels - 1], 30u << 16);
}

TEST_F(ImageFileTest, PpmFaultsEndTheProgram) {
    struct Case {
        const char* name;
        std::string content;
        const char* line;
    };
    // The function named in the line tells where reading stopped. "short" passes the header and
    // fails in ReadDataFile, with 47 bytes for 4 * 4 * 3 = 48; "wide" and "tall" bring all their
    // pixel bytes and are refused for a side above 256.
    const Case cases[] = {
        {"short", Ppm("P6\n4 4\n255\n", 47), "RunError #100 at ReadDataFile"},
        {"wide", Ppm("P6\n300 2\n255\n", 300 * 2 * 3), "RunError #100 at ReadPpmTexture"},
        {"tall", Ppm("P6\n2 257\n255\n", 2 * 257 * 3), "RunError #100 at ReadPpmTexture"},
        {"letters", Ppm("P6\n1x 5\n255\n", 15), "RunError #100 at ReadPpmTexture"},
        {"empty", Ppm("P6\n 5\n255\n", 0), "RunError #100 at ReadPpmTexture"},
        {"huge", Ppm("P6\n99999999999999999999 1\n255\n", 3), "RunError #100 at ReadPpmTexture"},
        {"nospace", Ppm("P6\n256\n256\n255\n", 10), "RunError #100 at ReadDataFile"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("data\\images\\") + c.name + ".ppm";
        ASSERT_TRUE(WriteTestFile(folder + "/images/" + c.name + ".ppm", c.content));
        ExpectRunError(
            [&] {
                // Static keeps a whole texture off the stack.
                static Pixel texture[TexturePixels];
                ReadPpmTexture(name.c_str(), texture);
            },
            c.line);
    }
}

} // namespace
