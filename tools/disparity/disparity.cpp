// disparity.cpp - vantorel-disparity: how far in front of or behind the screen the stereo
// picture lies, per scene window, measured on the red/blue frames the demo presents.
//
//   vantorel-disparity [--comfort] [--every N] [--data DIR]
//
// The run is the demo's own offline run at 100 frames per second (every DemoTime, the same
// pictures --shots writes in red-blue); of every frame whose DemoTime is a multiple of N
// (default 10) and lies in the schedule, the picture rows 40..439 are measured:
// - disparity: per tile of 80x80 screen pixels (40x40 of the 320x200 picture, 8 x 5 tiles),
//   the horizontal shift d in screen pixels (640 wide) for which the right eye (blue) at
//   x + d best matches the left eye (red) at x, by normalized correlation over the tile's
//   pixels (every other row: the rows are doubled); a tile counts when its best correlation
//   is above 0.6. d < 0: in front of the screen, d > 0: behind it. The search covers
//   -200..200, in steps of 2 over every other column, then -2..2 around the best in steps of
//   1 over every column.
// - eye brightness: the mean red and the mean blue level in the left and the right third.
// - the widest band the comfort shift leaves: the largest |Comfort.Shift| of the frames.
// Standard output: one line per scene window (schedule.h) and for two more spans the issue
// names, "tunnel+rocks" 6000..7310 and "streaks<9000" 8341..8999:
//   name first last frames tiles median within21% p5 p95 leftThirdR/B rightThirdR/B band
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/signals.h"
#include "shell/offline.h"
#include "shell/options.h"
#include "shell/schedule.h"
#include "shell/startup.h"
#include "shell/timeline.h"
#include "toolkit2d/comfort.h"

namespace {

struct Span {
    const char* Name;
    std::int32_t First, Last;
    std::vector<int> Shifts; // of the tiles that matched
    int Frames = 0;
    double LeftRed = 0, LeftBlue = 0, RightRed = 0, RightBlue = 0;
    int Band = 0;
};

std::vector<Span> Spans;
int Every = 10;

constexpr int Tile = 80, TilesX = 8, TilesY = 5, Top = 40, Search = 200;

inline int Red(const Pixel* p, int x, int y) {
    return (p[y * 640 + x] >> 16) & 0xFF;
}
inline int Blue(const Pixel* p, int x, int y) {
    return p[y * 640 + x] & 0xFF;
}

// Normalized correlation of left (x, y) with right (x + d, y) over the tile's pixels at the
// given column step; -2 when too few pixels overlap or an eye is flat there.
double Correlation(const Pixel* p, int x0, int y0, int d, int step) {
    double sl = 0, sr = 0, sll = 0, srr = 0, slr = 0;
    int n = 0;
    for (int y = y0; y < y0 + Tile; y += 2)
        for (int x = x0; x < x0 + Tile; x += step) {
            if (x + d < 0 || x + d >= 640) continue;
            const double l = Red(p, x, y), r = Blue(p, x + d, y);
            sl += l;
            sr += r;
            sll += l * l;
            srr += r * r;
            slr += l * r;
            ++n;
        }
    if (n < Tile * Tile / 2 / 2 / step) return -2;
    const double vl = sll - sl * sl / n, vr = srr - sr * sr / n;
    if (vl < 4.0 * n || vr < 4.0 * n) return -2; // flat: a standard deviation below 2 levels
    return (slr - sl * sr / n) / std::sqrt(vl * vr);
}

void MeasureFrame(std::int32_t t, const StereoPicture& picture) {
    if (t < 0 || t > LastFrameTime || t % Every != 0 || picture.Width != 640) return;
    const Pixel* p = picture.Pixels;
    std::vector<int> shifts;
    for (int ty = 0; ty < TilesY; ++ty)
        for (int tx = 0; tx < TilesX; ++tx) {
            const int x0 = tx * Tile, y0 = Top + ty * Tile;
            double best = -2;
            int bestD = 0;
            for (int d = -Search; d <= Search; d += 2) {
                const double c = Correlation(p, x0, y0, d, 2);
                if (c > best) best = c, bestD = d;
            }
            if (best == -2) continue;
            const int coarse = bestD;
            best = -2;
            for (int d = coarse - 2; d <= coarse + 2; ++d) {
                const double c = Correlation(p, x0, y0, d, 1);
                if (c > best) best = c, bestD = d;
            }
            if (best > 0.6) shifts.push_back(bestD);
        }
    double lr = 0, lb = 0, rr = 0, rb = 0;
    for (int y = Top; y < Top + 400; y += 2)
        for (int x = 0; x < 213; ++x) {
            lr += Red(p, x, y);
            lb += Blue(p, x, y);
            rr += Red(p, 639 - x, y);
            rb += Blue(p, 639 - x, y);
        }
    for (Span& s : Spans)
        if (s.First <= t && t <= s.Last) {
            s.Shifts.insert(s.Shifts.end(), shifts.begin(), shifts.end());
            ++s.Frames;
            s.LeftRed += lr;
            s.LeftBlue += lb;
            s.RightRed += rr;
            s.RightBlue += rb;
            if (Comfort.On) s.Band = std::max(s.Band, std::abs(Comfort.Shift));
        }
}

void Report() {
    std::printf("%-14s %5s %5s %6s %6s %6s %8s %5s %5s %8s %8s %4s\n", "window", "first", "last",
                "frames", "tiles", "median", "within21", "p5", "p95", "leftR/B", "rightR/B",
                "band");
    for (Span& s : Spans) {
        std::vector<int>& v = s.Shifts;
        std::sort(v.begin(), v.end());
        const auto at = [&v](double q) {
            return v.empty() ? 0 : v[static_cast<std::size_t>(q * (v.size() - 1) + 0.5)];
        };
        const auto within =
            std::count_if(v.begin(), v.end(), [](int d) { return std::abs(d) <= 21; });
        std::printf("%-14s %5d %5d %6d %6zu %6d %7.1f%% %5d %5d %8.2f %8.2f %4d\n", s.Name, s.First,
                    s.Last, s.Frames, v.size(), at(0.5),
                    v.empty() ? 0.0 : 100.0 * within / v.size(), at(0.05), at(0.95),
                    s.LeftBlue > 0 ? s.LeftRed / s.LeftBlue : 0,
                    s.RightBlue > 0 ? s.RightRed / s.RightBlue : 0, s.Band);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    static char* args[16];
    int n = 0;
    static char shots[] = "--shots", folder[] = "-", at[] = "--at", zero[] = "0";
    for (char* a : {argv[0], shots, folder, at, zero})
        args[n++] = a;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc) {
            Every = std::max(1, std::atoi(argv[++i]));
        } else if ((std::strcmp(argv[i], "--comfort") == 0 || std::strcmp(argv[i], "--data") == 0 ||
                    std::strncmp(argv[i], "--data=", 7) == 0) &&
                   n < 14) {
            args[n++] = argv[i];
            if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) args[n++] = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: vantorel-disparity [--comfort] [--every N] [--data DIR]\n");
            return 2;
        }
    }
    args[n] = nullptr;
    if (!ParseOptions(n, args)) return 2;
    for (const SceneWindow& w : SceneWindows)
        Spans.push_back({w.Name, w.First, w.Last, {}});
    Spans.push_back({"tunnel+rocks", 6000, 7310, {}});
    Spans.push_back({"streaks<9000", 8341, 8999, {}});
    InstallSignalHandlers();
    SetDataFolder(Options.DataFolder);
    StartOffline(MeasureFrame);
    AddExitProcedure(Report);
    StartModules();
    Timeline();
}
