// processor_test.cpp - the start-up choice of the instruction set and its override.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/processor.h"

TEST(Processor, TheOverrideLowersTheLevelButNeverRaisesIt) {
    struct Case {
        const char* Override;
        SimdLevel Available, Expected;
    };
    const Case cases[] = {
        {nullptr, SimdLevel::Avx2, SimdLevel::Avx2},
        {"", SimdLevel::Sse2, SimdLevel::Sse2},
        {"scalar", SimdLevel::Avx2, SimdLevel::Scalar},
        {"sse2", SimdLevel::Avx2, SimdLevel::Sse2},
        {"avx2", SimdLevel::Avx2, SimdLevel::Avx2},
        {"avx2", SimdLevel::Sse2, SimdLevel::Sse2},
        {"sse2", SimdLevel::Scalar, SimdLevel::Scalar},
        {"AVX2", SimdLevel::Sse2, SimdLevel::Sse2},
        {"avx512", SimdLevel::Avx2, SimdLevel::Avx2},
        {"scalar", SimdLevel::Scalar, SimdLevel::Scalar},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseSimdLevel(c.Override, c.Available), c.Expected)
            << (c.Override != nullptr ? c.Override : "(none)") << " on "
            << static_cast<int>(c.Available);
    }
}

// The record as start-up left it: what this build compiles and the processor runs, lowered
// by VANTOREL_SIMD when the test runs with it.
TEST(Processor, TheStartUpChoiceIsWhatTheBuildAndProcessorRun) {
#if defined(VANTOREL_AVX2)
    EXPECT_EQ(Processor.Available, ProcessorHasAvx2() ? SimdLevel::Avx2 : SimdLevel::Sse2);
#elif defined(VANTOREL_SSE2)
    EXPECT_EQ(Processor.Available, SimdLevel::Sse2);
#else
    EXPECT_EQ(Processor.Available, SimdLevel::Scalar);
#endif
    EXPECT_EQ(Processor.Level, ChooseSimdLevel(std::getenv("VANTOREL_SIMD"), Processor.Available));
}
