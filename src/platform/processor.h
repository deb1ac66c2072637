// processor.h - what the processor can run, for the code that has a faster version for some
// processors beside its baseline one.
#pragma once

// True when the processor runs AVX2 and the system saves its registers (CPUID, XGETBV);
// false on processors other than x86.
bool ProcessorHasAvx2();
