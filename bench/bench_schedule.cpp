// The whole schedule offline, as `--shots DIR --at 26791` renders it at 100 frames per
// second but without writing anything: every frame's TimelineFrame and the doubling onto
// the screen buffer, on the virtual clock. Reports frames per second of this thread's CPU
// time (other work on a shared machine does not count) and the mean CPU cost of a frame in
// each scene's window of schedule.h (microseconds; the windows overlap, a frame counts in
// every window that holds it).
//
// Needs the generated data folder: VANTOREL_BENCH_DATA, else data/ beside the bench's own
// folder (build/ci/data for build/ci/bench/vantorel-bench).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/audio.h"
#include "platform/files.h"
#include "scenes/scenes.h"
#include "shell/mastersetup.h"
#include "shell/music.h"
#include "shell/presentation.h"
#include "shell/schedule.h"
#include "shell/startup.h"
#include "shell/timeline.h"
#include "toolkit2d/buffers.h"

namespace {

constexpr int FramesPerSecond = 100;

double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::string DataFolder() {
    if (const char* folder = std::getenv("VANTOREL_BENCH_DATA")) {
        return folder;
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "data").string();
}

// The start-up of an offline run up to the restart of the clock (as Timeline does it, with
// no display). Returns the virtual position at the restart.
std::uint32_t StartSchedule() {
    AudioSelectMode(AudioMode::Virtual);
    AudioSetVirtualPosition(0);
    StartModules();
    SceneSettings.EyeSeparation = 0.1;
    StartupLoad();
    RenderTarget = {WorkWidth, WorkHeight};
    MasterSetup();
    SetOpeningCamera();
    StartMusic();
    RestartDemoClock();
    return AudioGetPosition(Music.MusicStream);
}

void BM_WholeSchedule(benchmark::State& state) {
    const std::string folder = DataFolder();
    if (!std::filesystem::is_directory(folder)) {
        state.SkipWithError(("no data folder at " + folder).c_str());
        return;
    }
    SetDataFolder(folder.c_str());
    const std::uint32_t restart = StartSchedule();
    double windowSeconds[SceneWindowCount] = {};
    long windowFrames[SceneWindowCount] = {};
    long frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        // One pass of the schedule; a second pass starts the clock again (the scenes' own
        // state carries over, as it would after a restart).
        RestartDemoClock();
        for (std::int64_t k = 0;; ++k) {
            AudioSetVirtualPosition(
                static_cast<std::uint32_t>(restart + k * (44100 / FramesPerSecond) * 4));
            UpdateDemoTime();
            UpdateDemoTimeFine();
            const std::int32_t t = DemoClock.DemoTime;
            if (static_cast<std::uint32_t>(t) > static_cast<std::uint32_t>(LastFrameTime)) {
                break;
            }
            const double begin = ThreadSeconds();
            TimelineFrame(t);
            DoubleWorkBuffer();
            const double spent = ThreadSeconds() - begin;
            seconds += spent;
            for (int w = 0; w < SceneWindowCount; ++w) {
                if (t >= SceneWindows[w].First && t <= SceneWindows[w].Last) {
                    windowSeconds[w] += spent;
                    ++windowFrames[w];
                }
            }
            ++frames;
        }
        benchmark::DoNotOptimize(Buffers.ScreenBuffer[0]);
    }
    state.counters["frames/s"] = static_cast<double>(frames) / seconds;
    for (int w = 0; w < SceneWindowCount; ++w) {
        if (windowFrames[w] > 0) {
            state.counters[std::string("us/") + SceneWindows[w].Name] =
                1e6 * windowSeconds[w] / static_cast<double>(windowFrames[w]);
        }
    }
}
BENCHMARK(BM_WholeSchedule)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
