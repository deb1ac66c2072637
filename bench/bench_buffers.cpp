// Whole-buffer operations of the toolkit: fade and cross-fade, SSE2 and scalar, per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "toolkit2d/buffers.h"

namespace {

std::vector<Pixel> Pattern(std::uint32_t seed) {
    std::vector<Pixel> pixels(WorkPixels);
    for (Pixel& p : pixels)
        p = seed = seed * 1664525u + 1013904223u;
    return pixels;
}

template <void (*Fade)(Pixel*, Pixel)> void BM_FadeBuffer(benchmark::State& state) {
    std::vector<Pixel> buffer = Pattern(1);
    for (auto _ : state) {
        Fade(buffer.data(), 0xCACACAu);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * WorkPixels * 4);
}
BENCHMARK(BM_FadeBuffer<FadeBufferSse2>)->Name("BM_FadeBuffer/sse2");
BENCHMARK(BM_FadeBuffer<FadeBufferScalar>)->Name("BM_FadeBuffer/scalar");

template <void (*CrossFade)(std::uint8_t, Pixel*, const Pixel*, const Pixel*)>
void BM_CrossFadeBuffers(benchmark::State& state) {
    std::vector<Pixel> a = Pattern(2), b = Pattern(3), out(WorkPixels);
    for (auto _ : state) {
        CrossFade(85, out.data(), b.data(), a.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * WorkPixels * 4);
}
BENCHMARK(BM_CrossFadeBuffers<CrossFadeBuffersSse2>)->Name("BM_CrossFadeBuffers/sse2");
BENCHMARK(BM_CrossFadeBuffers<CrossFadeBuffersScalar>)->Name("BM_CrossFadeBuffers/scalar");

} // namespace
