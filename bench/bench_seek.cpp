// bench_seek.cpp - a seek of the player on the generated data: the set-ups run again and
// the landed frame is drawn (to 200 s), or the DemoTimes from the frame before the scene's
// window are rendered first (4501..7928, where the scenes carry state; 7000 and 7928 are
// the longest). Target: a seek to 200 s under 1 s on one core.
#include <benchmark/benchmark.h>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "shell/mastersetup.h"
#include "shell/startup.h"
#include "shell/timeline.h"
#include "toolkit2d/buffers.h"

namespace {

// The start-up loader once, as the timeline runs it before its set-ups (no window, the
// virtual clock).
void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    SetDataFolder(VANTOREL_BENCH_DATA);
    AudioSelectMode(AudioMode::Virtual);
    StartModules();
    StartupLoad();
    TimelineStart.RandomSeed = Random.RandomSeed;
    TimelineStart.Kept = true;
    RecordAllocations(); // as the timeline does around its first set-ups
    MasterSetup();
    EndAllocationReplay();
}

void BM_Seek(benchmark::State& state) {
    StartOnce();
    const auto target = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        SeekSchedule(target);
        TimelineFrame(target); // the landed frame
        benchmark::DoNotOptimize(Buffers.WorkBuffer[0]);
    }
}
BENCHMARK(BM_Seek)->Arg(20000)->Arg(4500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seek)->Arg(6500)->Arg(7000)->Arg(7928)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
