// processor.cpp - the processor's features, asked of the compiler's CPUID support, and the
// start-up choice of the instruction set.
#include "platform/processor.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

// Settles the vector level once, during static initialisation: the initialiser of Chosen stores
// what build and processor both support, then the level after the environment override. The
// constant initialisation here is in place before any such code runs.
constinit ProcessorRecord Processor = {SimdLevel::Scalar, SimdLevel::Scalar};

bool ProcessorHasAvx2() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    // Needed before __builtin_cpu_supports when the query may run ahead of the compiler runtime's
    // own constructor.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

SimdLevel ChooseSimdLevel(const char* override, SimdLevel available) {
    const std::string_view name = override != nullptr ? override : "";
    SimdLevel wanted = available;
    if (name == "scalar") {
        wanted = SimdLevel::Scalar;
    } else if (name == "sse2") {
        wanted = SimdLevel::Sse2;
    } else if (name == "avx2") {
        wanted = SimdLevel::Avx2;
    }
    // Relies on the enum's increasing order: "avx2" with Sse2 available gives Sse2, "scalar" gives
    // Scalar.
    return std::min(wanted, available);
}

namespace {

SimdLevel AvailableSimdLevel() {
#if defined(VANTOREL_AVX2)
    if (ProcessorHasAvx2()) {
        return SimdLevel::Avx2;
    }
#endif
#if defined(VANTOREL_SSE2)
    return SimdLevel::Sse2;
#else
    return SimdLevel::Scalar;
#endif
}

// The choice, made before main.
[[maybe_unused]] const bool Chosen = [] {
    Processor.Available = AvailableSimdLevel();
    Processor.Level = ChooseSimdLevel(std::getenv("VANTOREL_SIMD"), Processor.Available);
    return true;
}();

} // namespace
