// osd_test.cpp - the on-screen display in a real window under Xvfb: each notice appears over
// the picture, the picture differing from the --shots frame of its DemoTime only inside the
// notices' boxes, and goes again; the pictures F12 and s save never carry a notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "shell/osd.h"
#include "xvfbfixture.h"

namespace {

using namespace xvfb;

constexpr int WindowX = (ScreenW - 640) / 2, WindowY = (ScreenH - 480) / 2;

// A 640x480 RGB picture.
struct Rgb {
    std::vector<std::uint8_t> Pixels;
    const std::uint8_t* At(int x, int y) const { return &Pixels[(y * 640 + x) * 3]; }
    bool Same(const Rgb& other, int x, int y) const {
        return std::equal(At(x, y), At(x, y) + 3, other.At(x, y));
    }
};

class OsdWindow : public XvfbDisplay {
  protected:
    Rgb Window() {
        const Screenshot s = Shoot();
        Rgb rgb;
        if (s.Width != ScreenW) return rgb;
        for (int y = WindowY; y < WindowY + 480; ++y)
            rgb.Pixels.insert(rgb.Pixels.end(), s.At(WindowX, y), s.At(WindowX, y) + 640 * 3);
        return rgb;
    }
    // The box whose rim starts at (OsdMarginX, top): its rim fully shown, at least 20 pixels
    // wide and high; Width 0 when there is none.
    static OsdBox BoxAt(const Rgb& w, int top) {
        OsdBox box = {OsdMarginX, top, 0, 0};
        if (w.Pixels.empty() || top >= 480) return box;
        const auto rim = [&](int x, int y) {
            const std::uint8_t* p = w.At(x, y);
            return p[0] == ((OsdRim >> 16) & 0xFF) && p[1] == ((OsdRim >> 8) & 0xFF) &&
                   p[2] == (OsdRim & 0xFF);
        };
        int width = 0, height = 0;
        while (box.X + width < 640 && rim(box.X + width, top))
            ++width;
        while (top + height < 480 && rim(box.X, top + height))
            ++height;
        if (width < 20 || height < 20) return box;
        box.Width = width;
        box.Height = height;
        return box;
    }
    static bool Inside(const OsdBox& box, int x, int y) {
        return box.Width > 0 && x >= box.X && x < box.X + box.Width && y >= box.Y &&
               y < box.Y + box.Height;
    }
    // Pixels that differ from the reference outside the boxes, and inside the second.
    static void Compare(const Rgb& w, const Rgb& reference, const OsdBox& first,
                        const OsdBox& second, int& outside, int& inSecond) {
        outside = inSecond = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool same = w.Same(reference, x, y);
                if (Inside(second, x, y))
                    inSecond += !same;
                else if (!Inside(first, x, y))
                    outside += !same;
            }
    }
    Rgb Shot(int t, const std::vector<std::string>& stereo) {
        const std::string folder = MakeTemporaryFolder("osd-shots");
        std::vector<std::string> argv = {"--data", data,   "--shots",
                                         folder,   "--at", std::to_string(t)};
        argv.insert(argv.end(), stereo.begin(), stereo.end());
        const ProgramResult run = RunVantorel(argv);
        EXPECT_EQ(run.ExitCode, 0) << run.Errors;
        Rgb rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(ReadPngRgb(folder + "/" + std::to_string(t) + ".png", w, h, rgb.Pixels));
        RemoveFolder(folder);
        return rgb;
    }
    // Waits (up to 15 s) until the demo plays: the picture moves at two looks in a row (the
    // opening picture stands for its first seconds).
    bool WaitForPlaying() {
        Rgb last = Window();
        int changes = 0;
        for (int i = 0; i < 150 && changes < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const Rgb now = Window();
            changes = now.Pixels != last.Pixels ? changes + 1 : 0;
            last = now;
        }
        return changes >= 2;
    }
    static std::vector<std::string> Saved(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Waits (up to 10 s) for a newly saved picture in folder beside the ones before.
    std::string WaitForSaved(const std::string& folder, const std::vector<std::string>& before) {
        for (int i = 0; i < 100; ++i) {
            for (const std::string& name : Saved(folder))
                if (std::find(before.begin(), before.end(), name) == before.end() &&
                    name.find(".partial") == std::string::npos)
                    return name;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string();
    }
};

TEST_F(OsdWindow, EachNoticeAppearsOnlyInItsBoxAndGoesAndSavedPicturesNeverHaveIt) {
    const std::string pictures = MakeTemporaryFolder("osd-pictures");
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(pictures);
    StartDemo({"--window"});
    std::filesystem::current_path(here);
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    WaitForPictureInWindow();
    ASSERT_TRUE(WaitForPlaying()) << "the demo never played";
    ASSERT_TRUE(Keys(window, {"space"}));
    OsdBox paused{};
    for (int i = 0; i < 100 && paused.Width == 0; ++i)
        paused = BoxAt(Window(), OsdMarginY);
    ASSERT_GT(paused.Width, 0) << "no \"paused\" box";
    const int second = paused.Y + paused.Height + OsdLineGap;

    // s saves the picture; its name gives the paused DemoTime, and the picture the reference
    // of the notices before the seek (a frame played to, not sought, may differ from --shots
    // where the scenes carry state). After the seek the references are --shots frames,
    // rendered once the first notice is checked.
    ASSERT_TRUE(Keys(window, {"s"}));
    const std::string name = WaitForSaved(pictures, {});
    std::smatch m;
    ASSERT_TRUE(std::regex_match(name, m, std::regex("vantorel-([0-9]+)\\.png"))) << name;
    const int t = std::stoi(m[1]);
    Rgb saved, later, redCyan, comfort;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngRgb(pictures + "/" + name, width, height, saved.Pixels));

    // Each key's notice, over the picture --shots gives at its DemoTime and stereo mode.
    struct Case {
        const char* Key;
        const Rgb* Reference;
    };
    const Case cases[] = {{"s", &saved},     {"m", &saved},   {"9", &saved},
                          {"Right", &later}, {"y", &redCyan}, {"c", &comfort}};
    for (const Case& c : cases) {
        if (std::string(c.Key) != "s") {
            ASSERT_TRUE(Keys(window, {c.Key}));
        }
        // Appears: a box below "paused", the rest as --shots draws it.
        int outside = -1, inSecond = 0;
        OsdBox box{};
        for (int i = 0; i < 100 && !(box.Width > 0 && outside == 0); ++i) {
            const Rgb w = Window();
            box = BoxAt(w, second);
            if (box.Width > 0) Compare(w, *c.Reference, paused, box, outside, inSecond);
        }
        EXPECT_GT(box.Width, 0) << c.Key << ": no notice";
        EXPECT_EQ(outside, 0) << c.Key << ": the picture differs outside the boxes";
        EXPECT_GT(inSecond, 0) << c.Key;
        // Goes: the picture as --shots draws it but for "paused".
        for (int i = 0; i < 100 && !(outside == 0 && inSecond == 0); ++i)
            Compare(Window(), *c.Reference, paused, OsdBox{}, outside, inSecond);
        EXPECT_EQ(outside, 0) << c.Key << ": the notice stayed";
        if (c.Reference == &saved) {
            later = Shot(t + 1000, {});
            redCyan = Shot(t + 1000, {"--stereo", "red-cyan"});
            comfort = Shot(t + 1000, {"--stereo", "red-cyan", "--comfort"});
        }
    }

    // F12 with "paused" and the comfort notice on the screen: neither is in its picture, nor
    // in the one s saved under the "paused" box.
    const std::vector<std::string> before = Saved(pictures);
    ASSERT_TRUE(Keys(window, {"F12"}));
    const std::string last = WaitForSaved(pictures, before);
    ASSERT_EQ(last, "vantorel-" + std::to_string(t + 1000) + ".png");
    ASSERT_TRUE(Escape(window));
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
    Rgb f12;
    ASSERT_TRUE(ReadPngRgb(pictures + "/" + last, width, height, f12.Pixels));
    EXPECT_TRUE(f12.Pixels == later.Pixels) << last << " is not the --shots frame";
    EXPECT_EQ(BoxAt(saved, OsdMarginY).Width, 0) << name << " has the \"paused\" box";
    EXPECT_EQ(BoxAt(saved, second).Width, 0) << name << " has a notice";
    RemoveFolder(pictures);
}

} // namespace
