// stereo_reference_test.cpp - the least-squares anaglyphs and the interleaved modes against an
// independent tool: ffmpeg's stereo3d filter, given our side-by-side frame, must make the
// picture of each mode, within 2 levels per channel at every pixel for the anaglyphs and
// identical for the interleavings, at moments of three 3D scenes (the fighter fly-by, the
// room orbit, the stone circle). Skipped where ffmpeg or the generated data is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

const char* const Times[] = {"3500", "13000", "17000"};

struct ReferenceCase {
    const char* Mode;   // our --stereo mode
    const char* Filter; // ffmpeg's stereo3d output format, from sbsl
    int MaxDifference;  // per channel, at every pixel
};

const ReferenceCase Cases[] = {
    {"red-cyan-dubois", "arcd", 2}, {"green-magenta", "agmd", 2},
    {"amber-blue", "aybd", 2},      {"rows", "irl", 0},
    {"columns", "icl", 0},          {"checker", "chl", 0},
};

struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
};

class StereoReference : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string data = std::string(VANTOREL_BUILD_DIR) + "/data";
        if (!std::filesystem::exists(data + "/images/open.tga")) return;
        if (RunProgram({"ffmpeg", "-version"}, {}, 30).ExitCode != 0) return;
        folder = MakeTemporaryFolder("stereo-reference");
        std::string at;
        for (const char* t : Times)
            at += (at.empty() ? "" : ",") + std::string(t);
        std::vector<std::string> modes = {"sbs"};
        for (const ReferenceCase& c : Cases)
            modes.push_back(c.Mode);
        std::vector<std::pair<std::string, RunningProgram>> runs;
        for (const std::string& mode : modes)
            runs.emplace_back(mode,
                              StartProgram({VANTOREL_EXECUTABLE, "--data", data, "--shots",
                                            folder + "/" + mode, "--at", at, "--stereo", mode}));
        for (auto& [mode, run] : runs) {
            const ProgramResult result = FinishProgram(run, 900);
            errors[mode] = result.Errors;
            for (const char* t : Times) {
                Picture p;
                if (result.ExitCode == 0)
                    ReadPngRgb(folder + "/" + mode + "/" + t + ".png", p.Width, p.Height, p.Rgb);
                shots[mode + "@" + t] = p;
            }
        }
        ready = true;
    }
    static void TearDownTestSuite() {
        if (!folder.empty()) RemoveFolder(folder);
    }
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "ffmpeg or the generated data is missing";
    }

    // ffmpeg's picture of our sbs frame at time t through stereo3d=sbsl:FILTER.
    static Picture Reference(const std::string& t, const char* filter, int width, int height) {
        const std::string out = folder + "/" + filter + "-" + t + ".rgb";
        const ProgramResult r = RunProgram(
            {"ffmpeg", "-loglevel", "error", "-y", "-i", folder + "/sbs/" + t + ".png", "-vf",
             std::string("stereo3d=sbsl:") + filter, "-f", "rawvideo", "-pix_fmt", "rgb24", out},
            {}, 120);
        Picture p;
        if (r.ExitCode != 0) return p;
        p.Width = width;
        p.Height = height;
        p.Rgb = ReadTestFileBytes(out);
        return p;
    }

    static inline bool ready = false;
    static inline std::string folder;
    static inline std::map<std::string, Picture> shots;
    static inline std::map<std::string, std::string> errors;
};

TEST_F(StereoReference, EveryModeAgreesWithFfmpegsStereo3d) {
    for (const ReferenceCase& c : Cases)
        for (const char* t : Times) {
            const Picture& ours = shots.at(std::string(c.Mode) + "@" + t);
            ASSERT_FALSE(ours.Rgb.empty()) << c.Mode << " at " << t << ": " << errors[c.Mode];
            ASSERT_FALSE(shots.at(std::string("sbs@") + t).Rgb.empty()) << errors["sbs"];
            const Picture theirs = Reference(t, c.Filter, ours.Width, ours.Height);
            ASSERT_EQ(theirs.Rgb.size(), ours.Rgb.size())
                << c.Mode << " at " << t << ": ffmpeg's picture has another size";
            int worst[3] = {0, 0, 0};
            for (std::size_t i = 0; i < ours.Rgb.size(); ++i) {
                const int d = std::abs(int(ours.Rgb[i]) - int(theirs.Rgb[i]));
                worst[i % 3] = std::max(worst[i % 3], d);
            }
            // The table of the closing note: the largest difference per channel.
            std::printf("reference %-16s %-4s t=%-5s max difference R %d G %d B %d\n", c.Mode,
                        c.Filter, t, worst[0], worst[1], worst[2]);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_LE(worst[ch], c.MaxDifference) << c.Mode << " at " << t << ", channel "
                                                      << "RGB"[ch];
        }
}

} // namespace
