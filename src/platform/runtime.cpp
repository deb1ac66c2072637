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

void RecordAllocations() {
    Runtime.Replay = AllocationReplay::Recording;
    Runtime.ReplayCount = 0;
    Runtime.ReplayNext = 0;
}

void ReplayAllocations() {
    Runtime.Replay = AllocationReplay::Replaying;
    Runtime.ReplayNext = 0;
}

void EndAllocationReplay() {
    Runtime.Replay = AllocationReplay::Off;
}

void* AllocateMemory(std::size_t n) {
    if (n == 0) return nullptr;
    if (Runtime.Replay == AllocationReplay::Replaying) {
        const int i = Runtime.ReplayNext;
        if (i < Runtime.ReplayCount && Runtime.ReplaySizes[i] == n) {
            ++Runtime.ReplayNext;
            if (void* kept = Runtime.ReplayBlocks[i]) {
                std::memset(kept, 0, (n + 63) / 64 * 64);
                return kept;
            }
            // A block that was freed again the first time: a fresh one, freed again too.
        } else {
            Runtime.Replay = AllocationReplay::Off; // another request than the first time
        }
    }
    const std::size_t rounded = (n + 63) / 64 * 64;
    if (rounded < n) RunError(RunErrorMemory, "AllocateMemory");
    void* block = std::aligned_alloc(64, rounded);
    if (!block) RunError(RunErrorMemory, "AllocateMemory");
    std::memset(block, 0, rounded);
    if (Runtime.Replay == AllocationReplay::Recording && Runtime.ReplayCount < MaxReplayBlocks) {
        Runtime.ReplayBlocks[Runtime.ReplayCount] = block;
        Runtime.ReplaySizes[Runtime.ReplayCount++] = n;
    }
    return block;
}

void FreeMemory(void* block) {
    if (!block) return;
    // A kept block that is freed is no longer kept (its place in the order stays).
    for (int i = Runtime.ReplayCount - 1; i >= 0; --i)
        if (Runtime.ReplayBlocks[i] == block) {
            Runtime.ReplayBlocks[i] = nullptr;
            break;
        }
    std::free(block);
}
