// processor.h - which instruction set the program's vector code uses: what a build compiles,
// and the one choice made at start-up that every version-picking function reads.
//
// Compiled: VANTOREL_SSE2 is defined (1) where the SSE2 versions are compiled, that is where
// the compiler targets SSE2 (every x86-64) and the build is not the scalar one (CMake option
// VANTOREL_SCALAR, which defines VANTOREL_SCALAR_BUILD); VANTOREL_AVX2 likewise where the
// AVX2 versions are compiled beside them. Without SSE2 (aarch64, or the scalar build on
// x86-64) only the scalar references are compiled, and they give the same bytes.
//
// Chosen: Processor.Level, set once before main: the highest of scalar, sse2, avx2 that the
// processor runs and the build compiled (Processor.Available), lowered by the environment
// variable VANTOREL_SIMD=scalar|sse2|avx2 (for measuring and checking; never raised above
// Available; another value is ignored). Until it is set (another file's static initialiser)
// it reads Scalar, which is correct everywhere. Tests set Processor.Level to reach each
// version and compare it with the scalar one.
//
// AVX2 code: only the functions between VANTOREL_AVX2_BEGIN and VANTOREL_AVX2_END are compiled
// for AVX2, and a file opens the region after all its includes. Compiling a whole file with
// -mavx2 instead would also compile the inline functions of the shared headers it includes
// as AVX2 code, and the linker may keep that copy for every other caller: an illegal
// instruction on a processor without AVX2. A header whose code must be AVX2 in that file is
// included inside the region only when its functions have internal linkage (spanwalk.h).
#pragma once

#if defined(__SSE2__) && !defined(VANTOREL_SCALAR_BUILD)
#define VANTOREL_SSE2 1
#endif
#if defined(VANTOREL_SSE2) && defined(__x86_64__) && defined(__GNUC__)
#define VANTOREL_AVX2 1
#endif

#if defined(VANTOREL_AVX2) && defined(__clang__)
#define VANTOREL_AVX2_BEGIN                                                                        \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define VANTOREL_AVX2_END _Pragma("clang attribute pop")
#elif defined(VANTOREL_AVX2)
#define VANTOREL_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define VANTOREL_AVX2_END _Pragma("GCC pop_options")
#endif

// The instruction sets of the vector versions, in increasing order.
enum class SimdLevel { Scalar = 0, Sse2 = 1, Avx2 = 2 };

struct ProcessorRecord {
    SimdLevel Available; // what the processor runs and this build compiled
    SimdLevel Level;     // what the version-picking functions use (at most Available)
};
extern ProcessorRecord Processor;

// True when the processor runs AVX2 and the system saves its registers (CPUID, XGETBV);
// false on processors other than x86.
bool ProcessorHasAvx2();

// The level an override names (nullptr or an unknown name: none), capped at available.
SimdLevel ChooseSimdLevel(const char* override, SimdLevel available);
