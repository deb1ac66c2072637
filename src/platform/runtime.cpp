// runtime.cpp - exit procedure chain, run-time error reports, zero-filled aligned blocks.
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"

RuntimeRecord Runtime;

void AddExitProcedure(ExitProcedure p) {
    if (Runtime.ExitProcedureCount >= MaxExitProcedures)
        RunError(RunErrorMemory, "AddExitProcedure");
    Runtime.ExitProcedures[Runtime.ExitProcedureCount++] = p;
}

void RunExitProcedures() {
    if (Runtime.Exiting) return;
    Runtime.Exiting = true;
    // Each procedure is taken off the chain before it runs, so it runs once even when it
    // ends the process itself.
    while (Runtime.ExitProcedureCount > 0) {
        const ExitProcedure p = Runtime.ExitProcedures[--Runtime.ExitProcedureCount];
        p();
    }
    Runtime.Exiting = false;
}

void ExitProgram(int code) {
    RunExitProcedures();
    ConsoleFlush();
    std::fflush(nullptr);
    std::exit(code);
}

void RunError(int number, const char* where) {
    RunErrorExplained(number, where, "");
}

void RunErrorExplained(int number, const char* where, const char* explanation) {
    RunExitProcedures();
    ConsoleWrite("RunError #");
    ConsoleWriteInteger(number);
    ConsoleWrite(" at ");
    ConsoleWrite(where);
    ConsoleEndLine();
    ConsoleFlush();
    std::fputs(explanation, stderr);
    std::fflush(nullptr);
    std::exit(ExitCodeRunError);
}

void* AllocateMemory(std::size_t n) {
    if (n == 0) return nullptr;
    const std::size_t rounded = (n + 63) / 64 * 64;
    if (rounded < n) RunError(RunErrorMemory, "AllocateMemory");
    void* block = std::aligned_alloc(64, rounded);
    if (!block) RunError(RunErrorMemory, "AllocateMemory");
    std::memset(block, 0, rounded);
    return block;
}

void FreeMemory(void* block) {
    std::free(block);
}
