// Whole-buffer operations of the toolkit: fade, cross-fade and the stereo frame's
// composition, SSE2 and scalar, per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"

namespace {

// Fills a work-sized buffer by stepping a linear congruential generator, which wraps modulo 2^32.
// The same seed gives the same pixels, so the SSE2 and scalar runs of a benchmark start from
// identical data.
std::vector<Pixel> Pattern(std::uint32_t seed) {
    std::vector<Pixel> pixels(WorkPixels);
    for (Pixel& p : pixels)
        p = seed = seed * 1664525u + 1013904223u;
    return pixels;
}

template <void (*Fade)(Pixel*, Pixel)> void BM_FadeBuffer(benchmark::State& state) {
    std::vector<Pixel> buffer = Pattern(1);
    for (auto _ : state) {
        // Works in place with no refill, so each iteration starts from the pixels the previous one
        // left.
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
        // The sources are const and the result goes to a third buffer, so the input is the same in
        // every iteration.
        CrossFade(85, out.data(), b.data(), a.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * WorkPixels * 4);
}
BENCHMARK(BM_CrossFadeBuffers<CrossFadeBuffersSse2>)->Name("BM_CrossFadeBuffers/sse2");
BENCHMARK(BM_CrossFadeBuffers<CrossFadeBuffersScalar>)->Name("BM_CrossFadeBuffers/scalar");

// One composition of a stereo frame: pass A in WorkBuffer, pass B in ScratchBuffer (a
// quarter of it undrawn), both put back between the timed runs (a step empties S).
template <void (*Compose)()> void BM_Compose(benchmark::State& state) {
    std::vector<Pixel> passA = Pattern(4), passB = Pattern(5), work(WorkPixels),
                       scratch(WorkPixels);
    // Pixels 0, 4, 8 and so on gain the bits of BlackEmpty; the OR leaves their other bits as
    // generated.
    for (std::size_t p = 0; p < passB.size(); p += 4)
        passB[p] |= BlackEmpty;
    BuildSaturatingAddTable();
    // Compose takes no arguments and is handed its buffers through this global record. The copy
    // must be put back before work and scratch are destroyed, or Buffers would keep dangling
    // pointers.
    const SharedBuffersRecord kept = Buffers;
    Buffers.WorkBuffer = work.data();
    Buffers.ScratchBuffer = scratch.data();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), passA.data(), WorkPixels * sizeof(Pixel));
        std::memcpy(scratch.data(), passB.data(), WorkPixels * sizeof(Pixel));
        state.ResumeTiming();
        Compose();
        benchmark::DoNotOptimize(work.data());
    }
    Buffers = kept;
    // Counts one buffer's bytes per composition, though two are filled: 320 x 200 x 4 = 256000.
    state.SetBytesProcessed(state.iterations() * WorkPixels * 4);
}
BENCHMARK(BM_Compose<ComposeRedIntoBlueSse2>)->Name("BM_ComposeRedIntoBlue/sse2");
BENCHMARK(BM_Compose<ComposeRedIntoBlueScalar>)->Name("BM_ComposeRedIntoBlue/scalar");
BENCHMARK(BM_Compose<ComposeMaskedRedIntoBlueSse2>)->Name("BM_ComposeMaskedRedIntoBlue/sse2");
BENCHMARK(BM_Compose<ComposeMaskedRedIntoBlueScalar>)->Name("BM_ComposeMaskedRedIntoBlue/scalar");

} // namespace
