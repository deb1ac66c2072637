// runtime.h - exit procedures, run-time errors and memory blocks: the program's one path
// for ending, normally or on failure.
//
// Exit procedures form a chain: the latest installed runs first, at normal exit and before
// a run-time error is reported. A run-time error writes "RunError #<number> at <where>"
// on the console (after the exit procedures ran, so an open display is gone first) and ends
// the process with exit code 4. Numbers: the operating system's error number for a failed
// open (2 = missing file), 100 short read, 156 failed seek, 203 memory.
#pragma once

#include <cstddef>

constexpr int RunErrorShortRead = 100;
constexpr int RunErrorSeek = 156;
constexpr int RunErrorMemory = 203;
constexpr int ExitCodeRunError = 4;
constexpr int MaxExitProcedures = 16;

using ExitProcedure = void (*)();

// Set-ups run again (a seek) allocate nothing new: the blocks they asked for the first time
// are kept in order while recording, and while replaying the same requests, in the same
// order and sizes, get the same blocks back, zero-filled; a kept block that was freed is
// dropped from the list (its request then gets a fresh block). A request that differs ends
// the replay (it and all later ones are allocated afresh). At most MaxReplayBlocks are kept.
constexpr int MaxReplayBlocks = 8192;
enum class AllocationReplay : unsigned char { Off, Recording, Replaying };

struct RuntimeRecord {
    ExitProcedure ExitProcedures[MaxExitProcedures]; // run from the top down
    int ExitProcedureCount;
    bool Exiting; // set while the chain runs, so a failure inside it cannot recurse
    AllocationReplay Replay;
    void* ReplayBlocks[MaxReplayBlocks];
    std::size_t ReplaySizes[MaxReplayBlocks]; // bytes asked for
    int ReplayCount;                          // blocks kept
    int ReplayNext;                           // the next block handed out while replaying
};
extern RuntimeRecord Runtime;

// Installs p at the head of the chain. More than MaxExitProcedures is a programming error
// and ends the program with run-time error 203.
void AddExitProcedure(ExitProcedure p);

// Runs the chain, latest first, each procedure once; safe to call more than once.
void RunExitProcedures();

// Runs the exit procedures, then ends the process with code. Never returns.
[[noreturn]] void ExitProgram(int code);

// Runs the exit procedures, writes "RunError #number at where" and exits with code 4.
// where names the failing operation and its object, for example "ReadRawFile data\x.tga".
[[noreturn]] void RunError(int number, const char* where);
// The same, then explanation (whole lines) on standard error after the report line.
[[noreturn]] void RunErrorExplained(int number, const char* where, const char* explanation);

// A fixed block of n bytes, zero-filled and 64-byte aligned, so that every run starts from
// the same memory and vector code may use aligned loads. n = 0 gives nullptr. Failure is
// run-time error 203.
void* AllocateMemory(std::size_t n);

// Returns a block of AllocateMemory to the system; nullptr does nothing.
void FreeMemory(void* block);

// From now on AllocateMemory keeps its blocks for a replay (the kept list starts empty).
void RecordAllocations();
// From now on AllocateMemory hands out the kept blocks again, in order.
void ReplayAllocations();
// Back to plain allocation; the kept blocks stay kept.
void EndAllocationReplay();
