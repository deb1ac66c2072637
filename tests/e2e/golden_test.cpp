// Golden frames: the pictures of a few moments of the demo, rendered offline from the
// generated data (the shared render of sharedshots.h), against the hashes they had when they
// were last looked at and accepted.
//
// A mismatch writes, into VANTOREL_BUILD_DIR/tests/golden/, the actual picture (T.png) and,
// when the accepted picture tests/e2e/golden/T.png is at hand, a difference picture
// (T-diff.png: black where the pixels agree; where one differs, 255 in each channel that
// differs and a quarter of the accepted level in the others); it prints the new hash and
// whether the data folder is still the accepted one (then the renderer changed) or not.
// When the change is deliberate (a scene, the engine or the generated data changed on
// purpose), look at the pictures, copy T.png over tests/e2e/golden/T.png, and replace the
// hashes below (and AcceptedDataHash, when it is printed) with the printed ones.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "sharedshots.h"
#include "testsupport.h"

namespace {

struct GoldenFrame {
    int DemoTime;
    const char* Scene;
    std::uint64_t Hash; // FNV-1a 64 of the 640x480 RGB bytes, rows top first
};

const GoldenFrame GoldenFrames[] = {
    {1500, "text scroll, stars and globe", 0x5ecc91a6fc280461ull},
    {4650, "star wipe", 0xda1ce47719b93a91ull},
    {7050, "tunnel and rocks", 0x915bdfd69c050d45ull},
    {7450, "3D title and tile burst", 0x914cfb29b2cd5759ull},
    {9600, "cube over checkerboards", 0xacf822f63e3e8375ull},
    {14700, "cube field with credits", 0xd761669be54c8305ull},
    {17000, "stone circle with subtitle", 0xd4e94862d35094e0ull},
    {22500, "second room", 0x3d5ee115e564128cull},
    {26200, "group logo", 0x27c08cb0d062fe18ull},
};

// HashFolder of the generated data folder without its music (Sound/), which no picture
// depends on: the data the pictures above were accepted with.
constexpr std::uint64_t AcceptedDataHash = 0x44e2b4964fd81052ull;

std::string HashText(std::uint64_t hash) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(hash));
    return text;
}

bool WritePngRgb(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// The difference picture of two pictures of the same size (see the top of the file).
std::vector<std::uint8_t> DifferencePicture(const std::vector<std::uint8_t>& accepted,
                                            const std::vector<std::uint8_t>& actual) {
    std::vector<std::uint8_t> diff(actual.size(), 0);
    for (std::size_t p = 0; p + 2 < actual.size(); p += 3) {
        if (std::memcmp(&accepted[p], &actual[p], 3) == 0) continue;
        for (std::size_t c = 0; c < 3; ++c)
            diff[p + c] = accepted[p + c] != actual[p + c] ? 255 : accepted[p + c] / 4;
    }
    return diff;
}

// Keeps the actual picture and its difference from the accepted one; says where they are.
std::string KeepMismatch(const GoldenFrame& g, const std::string& shot,
                         const std::vector<std::uint8_t>& rgb) {
    const std::string keep = std::string(VANTOREL_BUILD_DIR) + "/tests/golden";
    const std::string name = std::to_string(g.DemoTime);
    std::error_code error;
    std::filesystem::create_directories(keep, error);
    std::filesystem::copy_file(shot, keep + "/" + name + ".png",
                               std::filesystem::copy_options::overwrite_existing, error);
    std::string said = "the picture is " + keep + "/" + name + ".png";
    const std::string acceptedPath =
        std::string(VANTOREL_SOURCE_DIR) + "/tests/e2e/golden/" + name + ".png";
    int width = 0, height = 0;
    std::vector<std::uint8_t> accepted;
    if (!ReadPngRgb(acceptedPath, width, height, accepted) || accepted.size() != rgb.size())
        return said + " (no accepted picture " + acceptedPath + " to compare with)";
    const std::string diffPath = keep + "/" + name + "-diff.png";
    if (WritePngRgb(diffPath, width, height, DifferencePicture(accepted, rgb)))
        said += ", its difference from " + acceptedPath + " is " + diffPath;
    return said;
}

// Made by its own fixture set-up test, so that the scene picture tests and this one share it.
TEST(SharedRenders, GeneratedDataEndsWith0) {
    if (!std::filesystem::exists(std::string(VANTOREL_BUILD_DIR) + "/data/images/open.tga"))
        GTEST_SKIP() << "the data target was not built";
    ExpectRendered(GeneratedShots, 0);
}

TEST(GoldenFrames, MatchTheAcceptedPictures) {
    const std::string data = std::string(VANTOREL_BUILD_DIR) + "/data";
    ASSERT_TRUE(std::filesystem::exists(data + "/images/open.tga"))
        << "the data target was not built";
    const RenderedShots& run = SharedShots(GeneratedShots);
    ASSERT_TRUE(run.Made) << run.Errors;
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    int mismatches = 0;
    for (const GoldenFrame& g : GoldenFrames) {
        const std::string path = run.Folder + "/" + std::to_string(g.DemoTime) + ".png";
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(ReadPngRgb(path, width, height, rgb))
            << path << " (every golden time must be one of GeneratedShots)";
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        const std::uint64_t hash = HashBytes(rgb.data(), rgb.size());
        // The accepted picture kept beside the table is the one of the table's hash.
        const std::string accepted = std::string(VANTOREL_SOURCE_DIR) + "/tests/e2e/golden/" +
                                     std::to_string(g.DemoTime) + ".png";
        std::vector<std::uint8_t> acceptedRgb;
        int acceptedWidth = 0, acceptedHeight = 0;
        EXPECT_TRUE(ReadPngRgb(accepted, acceptedWidth, acceptedHeight, acceptedRgb) &&
                    HashBytes(acceptedRgb.data(), acceptedRgb.size()) == g.Hash)
            << accepted << " is missing or is not the picture of the accepted hash";
        if (hash != g.Hash) {
            ++mismatches;
            ADD_FAILURE() << "DemoTime " << g.DemoTime << " (" << g.Scene << ") now hashes to "
                          << HashText(hash) << "; " << KeepMismatch(g, path, rgb);
        }
    }
    if (mismatches > 0) {
        const std::uint64_t dataHash = HashFolder(data, "Sound/");
        if (dataHash == AcceptedDataHash)
            ADD_FAILURE() << "the data folder is the accepted one: the renderer changed";
        else
            ADD_FAILURE() << "the data folder changed: it now hashes to " << HashText(dataHash)
                          << " (accepted: " << HashText(AcceptedDataHash)
                          << "); the renderer may have changed too";
    }
}

} // namespace
