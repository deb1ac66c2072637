// stereo_shots_test.cpp - --shots in every --stereo mode at a moment of the fighter fly-by,
// rendered from the generated data: each picture has its mode's size, red-blue is the plain
// frame, the modes agree with one another and with the red-blue frame's channels, and side
// by side shows the scene's depth: the left eye's copy of the near fighter lies to the right
// of the right eye's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

constexpr int ShotTime = 3500; // the fighter passes close to the camera

struct Rgb {
    int R, G, B;
    bool operator==(const Rgb&) const = default;
};

struct Shot {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Bytes;
    Rgb At(int x, int y) const {
        const std::uint8_t* p = &Bytes[(static_cast<std::size_t>(y) * Width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

struct ModeSize {
    const char* Mode;
    int Width, Height;
};
const ModeSize Modes[] = {{"red-blue", 640, 480}, {"red-cyan", 640, 480}, {"swap", 640, 480},
                          {"sbs", 1280, 480},     {"sbs-half", 640, 480}, {"tb", 640, 960},
                          {"tb-half", 640, 480},  {"mono", 640, 480}};

class StereoShots : public ::testing::Test {
  protected:
    // Renders every mode once, in parallel, and keeps the pictures for all tests.
    static void SetUpTestSuite() {
        const std::string data = std::string(VANTOREL_BUILD_DIR) + "/data";
        if (!std::filesystem::exists(data + "/images/open.tga")) return;
        folder = MakeTemporaryFolder("stereo-shots");
        std::vector<std::pair<std::string, RunningProgram>> runs;
        std::vector<std::string> modes = {"plain"};
        for (const ModeSize& m : Modes)
            modes.push_back(m.Mode);
        for (const std::string& mode : modes) {
            std::vector<std::string> argv = {
                VANTOREL_EXECUTABLE,     "--data", data, "--shots", folder + "/" + mode, "--at",
                std::to_string(ShotTime)};
            if (mode != "plain") argv.insert(argv.end(), {"--stereo", mode});
            runs.emplace_back(mode, StartProgram(argv));
        }
        for (auto& [mode, run] : runs) {
            const ProgramResult result = FinishProgram(run, 600);
            Shot shot;
            if (result.ExitCode == 0)
                ReadPngRgb(folder + "/" + mode + "/" + std::to_string(ShotTime) + ".png",
                           shot.Width, shot.Height, shot.Bytes);
            shots[mode] = shot;
            errors[mode] = result.Errors;
        }
    }
    static void TearDownTestSuite() {
        if (!folder.empty()) RemoveFolder(folder);
    }
    void SetUp() override {
        if (shots.empty()) GTEST_SKIP() << "the data target was not built";
        for (const auto& [mode, shot] : shots)
            ASSERT_FALSE(shot.Bytes.empty()) << "no picture in " << mode << ": " << errors[mode];
    }
    static const Shot& Of(const std::string& mode) { return shots.at(mode); }

    static inline std::string folder;
    static inline std::map<std::string, Shot> shots;
    static inline std::map<std::string, std::string> errors;
};

TEST_F(StereoShots, EachModeHasItsSizeAndRedBlueIsThePlainFrame) {
    for (const ModeSize& m : Modes) {
        EXPECT_EQ(Of(m.Mode).Width, m.Width) << m.Mode;
        EXPECT_EQ(Of(m.Mode).Height, m.Height) << m.Mode;
    }
    EXPECT_EQ(Of("red-blue").Bytes, Of("plain").Bytes);
}

// The number of pixels (x, y) of the frame at which check(pixel, x, y) is false.
template <typename Check> int Failures(const Shot& frame, Check check) {
    int failures = 0;
    for (int y = 0; y < frame.Height; ++y)
        for (int x = 0; x < frame.Width; ++x)
            if (!check(frame.At(x, y), x, y)) ++failures;
    return failures;
}

TEST_F(StereoShots, TheModesFollowTheFramesChannels) {
    const Shot& f = Of("red-blue");
    const Shot &sbs = Of("sbs"), &tb = Of("tb"), &mono = Of("mono");
    const int withoutGreen = Failures(f, [](Rgb p, int, int) { return p.G != 0; });
    ASSERT_GT(withoutGreen, 100000) << "the moment should be mostly stereo content";
    // Where the frame has no green: grey eyes of its red and its blue.
    EXPECT_EQ(Failures(f,
                       [&](Rgb p, int x, int y) {
                           return p.G != 0 || (mono.At(x, y) == Rgb{p.R, p.R, p.R} &&
                                               sbs.At(x + 640, y) == Rgb{p.B, p.B, p.B});
                       }),
              0);
    EXPECT_EQ(Failures(f,
                       [&](Rgb p, int x, int y) {
                           return p.G != 0 || Of("red-cyan").At(x, y) == Rgb{p.R, p.B, p.B};
                       }),
              0);
    EXPECT_EQ(Failures(f,
                       [&](Rgb p, int x, int y) {
                           return Of("swap").At(x, y) == Rgb{p.B, p.G, p.R};
                       }),
              0);
    // The layouts hold the same eyes: mono is the left eye; tb and sbs agree; the squeezed
    // modes average neighbouring pairs.
    const auto average = [](Rgb a, Rgb b) {
        return Rgb{(a.R + b.R + 1) / 2, (a.G + b.G + 1) / 2, (a.B + b.B + 1) / 2};
    };
    EXPECT_EQ(Failures(f,
                       [&](Rgb, int x, int y) {
                           return sbs.At(x, y) == mono.At(x, y) && tb.At(x, y) == sbs.At(x, y) &&
                                  tb.At(x, y + 480) == sbs.At(x + 640, y);
                       }),
              0);
    EXPECT_EQ(Failures(f,
                       [&](Rgb, int x, int y) {
                           const int eye = x / 320, sx = 2 * (x % 320) + 640 * eye;
                           return Of("sbs-half").At(x, y) ==
                                  average(sbs.At(sx, y), sbs.At(sx + 1, y));
                       }),
              0);
    EXPECT_EQ(Failures(f,
                       [&](Rgb, int x, int y) {
                           const int eye = y / 240, sy = 2 * (y % 240) + 480 * eye;
                           return Of("tb-half").At(x, y) == average(tb.At(x, sy), tb.At(x, sy + 1));
                       }),
              0);
}

// The mean difference of the grey levels of the two halves when the right eye's picture is
// moved right by d pixels (d > 0: the left eye's copy lies to the right).
double Mismatch(const Shot& sbs, int d) {
    long sum = 0, count = 0;
    for (int y = 40; y < 440; y += 2)
        for (int x = 40; x < 600; ++x) {
            sum += std::abs(sbs.At(x, y).R - sbs.At(640 + x - d, y).R);
            ++count;
        }
    return static_cast<double>(sum) / static_cast<double>(count);
}

TEST_F(StereoShots, SideBySideShowsTheNearFighterCrossed) {
    const Shot& sbs = Of("sbs");
    int best = 0;
    for (int d = -24; d <= 24; d += 2)
        if (Mismatch(sbs, d) < Mismatch(sbs, best)) best = d;
    EXPECT_GT(best, 0) << "the left eye's copy should lie to the right of the right eye's";
    EXPECT_LT(Mismatch(sbs, best), 0.7 * Mismatch(sbs, 0));
    EXPECT_LT(Mismatch(sbs, best), 0.5 * Mismatch(sbs, -best));
}

} // namespace
