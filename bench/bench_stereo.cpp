// The stereo output stage: each mode's picture composed from one 640x480 frame (SSE2 and the
// scalar reference), beside memcpy of the mode's output size, its yardstick (the stage is
// to cost at most 1.2 times that copy).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "toolkit2d/stereoout.h"

namespace {

std::vector<Pixel> Frame() {
    std::vector<Pixel> pixels(ScreenPixels);
    std::uint32_t seed = 3;
    for (Pixel& p : pixels)
        p = seed = seed * 1664525u + 1013904223u;
    return pixels;
}

template <StereoPicture (*Compose)(StereoMode, const Pixel*, Pixel*, StereoArrangement)>
void BM_Stereo(benchmark::State& state) {
    const StereoMode mode = static_cast<StereoMode>(state.range(0));
    const std::vector<Pixel> frame = Frame();
    std::vector<Pixel> output(StereoOutputCapacity);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Compose(mode, frame.data(), output.data(), StereoArrangement::Rows));
        benchmark::ClobberMemory();
    }
    state.SetLabel(StereoModeName(mode));
    state.SetBytesProcessed(state.iterations() * StereoWidth(mode) * StereoHeight(mode) * 4);
}

// memcpy of an output of the mode's size (1280x480, 640x960 or 640x480) from a buffer of that
// size.
void BM_StereoYardstick(benchmark::State& state) {
    const StereoMode mode = static_cast<StereoMode>(state.range(0));
    const std::size_t bytes = static_cast<std::size_t>(StereoWidth(mode)) * StereoHeight(mode) * 4;
    std::vector<std::uint8_t> source(bytes, 1), destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(StereoModeName(mode));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void Modes(benchmark::internal::Benchmark* b) {
    for (int m = 1; m < StereoModeCount; ++m) // red-blue does no work
        b->Arg(m);
}

BENCHMARK(BM_Stereo<StereoCompose>)->Name("BM_Stereo")->Apply(Modes);
BENCHMARK(BM_Stereo<StereoComposeScalar>)->Name("BM_Stereo/scalar")->Apply(Modes);
BENCHMARK(BM_StereoYardstick)->Name("BM_Stereo/memcpy")->Arg(1)->Arg(3)->Arg(5);

} // namespace
