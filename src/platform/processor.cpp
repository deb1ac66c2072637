// processor.cpp - the processor's features, asked of the compiler's CPUID support.
#include "platform/processor.h"

bool ProcessorHasAvx2() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
