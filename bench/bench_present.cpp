// The presentation: one 640x480 frame converted into a plain buffer of each display layout
// (the conversion alone), the work buffer doubled into the screen buffer, and memcpy of the
// same sizes as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "shell/presentation.h"

namespace {

std::vector<Pixel> Picture(std::size_t count, std::uint32_t seed) {
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels)
        p = seed = seed * 1664525u + 1013904223u;
    return pixels;
}

template <PresentConversion Convert, int BytesPerPixel> void BM_Present(benchmark::State& state) {
    const std::vector<Pixel> source = Picture(ScreenPixels, 1);
    const int pitch = ScreenWidth * BytesPerPixel;
    std::vector<std::uint8_t> destination(static_cast<std::size_t>(pitch) * ScreenHeight);
    for (auto _ : state) {
        Convert(source.data(), destination.data(), pitch);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * ScreenPixels * 4);
}
BENCHMARK(BM_Present<Present32, 4>)->Name("BM_Present/32");
BENCHMARK(BM_Present<Present24, 3>)->Name("BM_Present/24");
BENCHMARK(BM_Present<Present16RGB565, 2>)->Name("BM_Present/565");
BENCHMARK(BM_Present<Present16RGB555, 2>)->Name("BM_Present/555");
BENCHMARK(BM_Present<Present16RGB565Scalar, 2>)->Name("BM_Present/565/scalar");
BENCHMARK(BM_Present<Present16RGB555Scalar, 2>)->Name("BM_Present/555/scalar");

void BM_DoubleWorkBuffer(benchmark::State& state) {
    const std::vector<Pixel> work = Picture(WorkPixels, 2);
    std::vector<Pixel> screen(ScreenPixels);
    for (auto _ : state) {
        DoubleWorkBufferSse2(work.data(), screen.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * WorkWidth * 2 * WorkHeight * 2 * 4);
}
BENCHMARK(BM_DoubleWorkBuffer);

void BM_DoubleWorkBufferScalar(benchmark::State& state) {
    const std::vector<Pixel> work = Picture(WorkPixels, 2);
    std::vector<Pixel> screen(ScreenPixels);
    for (auto _ : state) {
        DoubleWorkBufferScalar(work.data(), screen.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DoubleWorkBufferScalar)->Name("BM_DoubleWorkBuffer/scalar");

// memcpy of a whole frame (1228800 bytes) and of the doubled rows (1024000 bytes).
void BM_Memcpy(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> source(bytes, 7);
    std::vector<std::uint8_t> destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Memcpy)->Arg(1228800)->Arg(1024000);

} // namespace
