// sharedlibs_test.cpp - the leak check of a sanitizer build with a library loaded at run
// time: a thread-local block of that library that starts 16 bytes into a page (where the
// address sanitizer's runtime of GCC 12 expects an old C library's block header) is read as
// what it is: the leak check neither dies on it nor misses a heap block kept only there.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sharedlibs.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

namespace {

constexpr std::uintptr_t PageBytes = 4096;
constexpr std::uintptr_t MisreadOffset = 16; // the old header's size: where the runtime guesses
constexpr std::size_t ThreadBlockBytes = 24; // tlsmodule.cpp

// Exit codes of the child besides 0 (all well) and the leak checker's own 1 (it died).
enum ChildExit { NoModule = 10, NotPlaced = 11, Leaked = 12 };

// Loads the module, takes heap blocks of its block's size until the next one starts
// MisreadOffset into a page (blocks of one size come in address order), lets the module's
// block take that place, keeps a heap block only in it and runs a leak check.
[[noreturn]] void PlaceTheBlockAndCheckForLeaks() {
    void* module = dlopen(VANTOREL_TLS_MODULE, RTLD_NOW);
    auto threadBlock =
        module ? reinterpret_cast<void** (*)()>(dlsym(module, "ThreadBlock")) : nullptr;
    if (!threadBlock) {
        std::fprintf(stderr, "%s: %s\n", VANTOREL_TLS_MODULE, dlerror());
        std::_Exit(NoModule);
    }
    KeepLoadedLibraries(); // as the display and the sound do after SDL loaded its libraries
    std::vector<std::uintptr_t> taken;
    taken.reserve(PageBytes);
    std::uintptr_t previous = 0;
    for (std::size_t i = 0; i < PageBytes; ++i) {
        const auto block = reinterpret_cast<std::uintptr_t>(std::malloc(ThreadBlockBytes));
        taken.push_back(block);
        if (previous != 0 && (2 * block - previous) % PageBytes == MisreadOffset) break;
        previous = block;
    }
    void** block = threadBlock();
    if (reinterpret_cast<std::uintptr_t>(block) % PageBytes != MisreadOffset) {
        std::fprintf(stderr, "the thread-local block is at %p\n", static_cast<void*>(block));
        std::_Exit(NotPlaced);
    }
    block[0] = std::malloc(100);
    for (std::uintptr_t p : taken)
        std::free(reinterpret_cast<void*>(p));
    std::_Exit(__lsan_do_recoverable_leak_check() == 0 ? 0 : Leaked);
}

TEST(SharedLibraries, ALeakCheckReadsAThreadLocalBlockWhereverItLands) {
    EXPECT_EXIT(PlaceTheBlockAndCheckForLeaks(), testing::ExitedWithCode(0), "");
}

} // namespace

#else

TEST(SharedLibraries, ALeakCheckReadsAThreadLocalBlockWhereverItLands) {
    GTEST_SKIP() << "only a build with the address sanitizer has the leak check";
}

#endif
