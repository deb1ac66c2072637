// main.cpp - vantorel-bench: every benchmark of the bench/ folder in one program. Run with
// --benchmark_filter=REGEX to pick some; pin to one core with taskset for stable figures.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
