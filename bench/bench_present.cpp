// The presentation: one 640x480 frame converted into a plain buffer of each display layout
// (the conversion alone), the work buffer doubled into the screen buffer, the converted
// picture scaled to the window (nearest-neighbour by tables, as the window's present does), two
// eyes interleaved at the screen's pixels, and memcpy of the same sizes as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/scaling.h"
#include "shell/presentation.h"

namespace {

// The values depend only on the seed, so the variants of one conversion read the same pixels. The
// count is a parameter because the sources come in two sizes, the screen's and the work buffer's.
std::vector<Pixel> Picture(std::size_t count, std::uint32_t seed) {
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels)
        p = seed = seed * 1664525u + 1013904223u;
    return pixels;
}

// BytesPerPixel must match what Convert writes, since it alone sizes the destination. Rows are
// packed without padding: at 3 bytes the pitch is 640 x 3 = 1920 and the buffer 1920 x 480 =
// 921600 bytes, so too small a value would let the conversion write past the end.
template <PresentConversion Convert, int BytesPerPixel> void BM_Present(benchmark::State& state) {
    const std::vector<Pixel> source = Picture(ScreenPixels, 1);
    const int pitch = ScreenWidth * BytesPerPixel;
    std::vector<std::uint8_t> destination(static_cast<std::size_t>(pitch) * ScreenHeight);
    for (auto _ : state) {
        Convert(source.data(), destination.data(), pitch);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    // Counts the 32-bit source, 1228800 bytes a frame whatever the layout, so equal rates mean
    // equal pixels per second.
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
    // Counts the bytes of the doubled picture, 640 x 400 x 4 = 1024000, which is the smaller of
    // the two memcpy sizes below.
    state.SetBytesProcessed(state.iterations() * WorkWidth * 2 * WorkHeight * 2 * 4);
}
BENCHMARK(BM_DoubleWorkBuffer);

// Uses the same seed as the SSE2 benchmark, so both double the same picture.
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

// pictures 640x480 pictures side by side of bytes a pixel (random), and the centred tables
// that scale one of them to width x height.
struct Scaled {
    std::vector<std::uint8_t> Source;
    std::vector<int> Columns, Rows;
    ScaleTables Tables() const {
        return {Columns.data(), static_cast<int>(Columns.size()), Rows.data(),
                static_cast<int>(Rows.size())};
    }
};
Scaled MakeScaled(int pictures, int bytes, int width, int height, std::uint32_t seed) {
    Scaled s;
    const std::size_t pixels = static_cast<std::size_t>(pictures) * ScreenPixels;
    const std::vector<Pixel> picture = Picture(pixels, seed);
    s.Source.resize(pixels * static_cast<std::size_t>(bytes) + ScaleSourcePadding);
    std::memcpy(s.Source.data(), picture.data(), s.Source.size() - ScaleSourcePadding);
    s.Columns.resize(static_cast<std::size_t>(width));
    s.Rows.resize(static_cast<std::size_t>(height));
    int count = 0;
    CentredNearestTable(ScreenWidth, 0, width, width, s.Columns.data(), count);
    CentredNearestTable(ScreenHeight, 0, height, height, s.Rows.data(), count);
    return s;
}

// The 640x480 picture of 4, 3 or 2 bytes a pixel scaled to width x height (1280x960: full
// screen at 1280x1024; 1066x800: full screen at 1280x800, by 5/3), with the centred tables.
template <void (*Scale)(const std::uint8_t*, int, int, const ScaleTables&, std::uint8_t*, int)>
void BM_ScaleNearest(benchmark::State& state) {
    const int bytes = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const Scaled scaled = MakeScaled(1, bytes, width, height, 3);
    const std::vector<std::uint8_t>& source = scaled.Source;
    const ScaleTables tables = scaled.Tables();
    const int pitch = width * bytes;
    std::vector<std::uint8_t> destination(static_cast<std::size_t>(pitch) * height);
    for (auto _ : state) {
        Scale(source.data(), ScreenWidth * bytes, bytes, tables, destination.data(), pitch);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(destination.size()));
}
void ScaleArguments(benchmark::internal::Benchmark* b) {
    for (int bytes : {4, 3, 2})
        for (const auto& size : {std::pair<int, int>{1280, 960}, {1066, 800}})
            b->Args({bytes, size.first, size.second});
    b->ArgNames({"bytes", "w", "h"});
}
BENCHMARK(BM_ScaleNearest<ScaleNearest>)->Name("BM_ScaleNearest")->Apply(ScaleArguments);
BENCHMARK(BM_ScaleNearest<ScaleNearestScalar>)
    ->Name("BM_ScaleNearest/scalar")
    ->Apply(ScaleArguments);

// The interleaved modes on the display: two 640x480 eyes side by side (4 or 2 bytes a pixel)
// scaled to width x height and interleaved by screen rows, columns or checker cells at an odd
// screen position (1440x1080: full screen at 1920x1080 with the aspect kept; 1066x800: at
// 1280x800), SSE2 by tables and the pixel-by-pixel reference.
template <bool Vector> void BM_InterleaveNearest(benchmark::State& state) {
    const ScaleInterleave pattern = static_cast<ScaleInterleave>(state.range(0));
    const int bytes = static_cast<int>(state.range(1));
    const int width = static_cast<int>(state.range(2)), height = static_cast<int>(state.range(3));
    const Scaled scaled = MakeScaled(2, bytes, width, height, 4);
    const std::vector<std::uint8_t>& source = scaled.Source;
    const ScaleTables tables = scaled.Tables();
    const InterleaveGrid grid = {pattern, ScreenWidth, 241, 51};
    InterleaveTables work;
    const int pitch = width * bytes;
    std::vector<std::uint8_t> destination(static_cast<std::size_t>(pitch) * height);
    for (auto _ : state) {
        if (Vector)
            InterleaveNearest(source.data(), 2 * ScreenWidth * bytes, bytes, grid, tables, work,
                              destination.data(), pitch);
        else
            InterleaveNearestScalar(source.data(), 2 * ScreenWidth * bytes, bytes, grid, tables,
                                    destination.data(), pitch);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(destination.size()));
}
void InterleaveArguments(benchmark::internal::Benchmark* b) {
    for (ScaleInterleave pattern :
         {ScaleInterleave::Rows, ScaleInterleave::Columns, ScaleInterleave::Checker})
        for (int bytes : {4, 2})
            for (const auto& size : {std::pair<int, int>{1440, 1080}, {1066, 800}})
                b->Args({static_cast<int>(pattern), bytes, size.first, size.second});
    b->ArgNames({"pattern", "bytes", "w", "h"});
}
BENCHMARK(BM_InterleaveNearest<true>)->Name("BM_InterleaveNearest")->Apply(InterleaveArguments);
BENCHMARK(BM_InterleaveNearest<false>)
    ->Name("BM_InterleaveNearest/scalar")
    ->Apply(InterleaveArguments);

// memcpy of a whole frame (1228800 bytes), of the doubled rows (1024000 bytes) and of a
// 1440x1080 picture (6220800 bytes, the interleaved modes' full screen at 1920x1080).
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
BENCHMARK(BM_Memcpy)->Arg(1228800)->Arg(1024000)->Arg(6220800);

} // namespace
