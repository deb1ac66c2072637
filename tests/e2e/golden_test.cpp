// Golden frames: the pictures of a few moments of the demo, rendered offline from the
// generated data, against the hashes they had when they were last looked at and accepted.
//
// A mismatch writes the actual picture to $TMPDIR/vantorel-golden/T.png and prints the new
// hash. When the change is deliberate (a scene, the engine or the generated data changed
// on purpose), look at the pictures, then replace the hashes below with the printed ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "testsupport.h"

namespace {

struct GoldenFrame {
    int DemoTime;
    const char* Scene;
    std::uint64_t Hash; // FNV-1a 64 of the 640x480 RGB bytes, rows top first
};

const GoldenFrame GoldenFrames[] = {
    {1500, "text scroll, stars and globe", 0x12b20e56c0651cc9ull},
    {4650, "star wipe", 0xda1ce47719b93a91ull},
    {7050, "tunnel and rocks", 0x1e773a6d20afe559ull},
    {7450, "3D title and tile burst", 0xbe4ba11b4d8efa79ull},
    {9600, "cube over checkerboards", 0x09c1d4a97cc3afd9ull},
    {14700, "cube field with credits", 0x7a97940869645559ull},
    {17000, "stone circle with subtitle", 0x48d52f6b967a1304ull},
    {22500, "second room", 0x21cb8de5365e0d5cull},
    {26200, "group logo", 0x3e9c77a3f7989918ull},
};

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

TEST(GoldenFrames, MatchTheAcceptedPictures) {
    const std::string data = std::string(VANTOREL_BUILD_DIR) + "/data";
    ASSERT_TRUE(std::filesystem::exists(data + "/images/open.tga"))
        << "the data target was not built";
    const std::string out = MakeTemporaryFolder("golden");
    std::string at;
    for (const GoldenFrame& g : GoldenFrames)
        at += (at.empty() ? "" : ",") + std::to_string(g.DemoTime);
    const ProgramResult run = RunVantorel({"--data", data, "--shots", out, "--at", at}, {}, 600);
    ASSERT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    const std::string keep = std::filesystem::temp_directory_path().string() + "/vantorel-golden";
    for (const GoldenFrame& g : GoldenFrames) {
        const std::string path = out + "/" + std::to_string(g.DemoTime) + ".png";
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(ReadPngRgb(path, width, height, rgb)) << path;
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        const std::uint64_t hash = Fnv1a(rgb);
        if (hash != g.Hash) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy_file(path, keep + "/" + std::to_string(g.DemoTime) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
            char text[32];
            std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(hash));
            ADD_FAILURE() << "DemoTime " << g.DemoTime << " (" << g.Scene << ") now hashes to "
                          << text << "; the picture is in " << keep;
        }
    }
    RemoveFolder(out);
}

} // namespace
