// tlsmodule.cpp - a library loaded at run time with one thread-local block of 24 bytes (three
// pointers), which the C library allocates with malloc on a thread's first use, as it does
// for the libraries that SDL loads (Mesa's LLVM).
thread_local void* Block[3];

// The calling thread's block (allocated by this first call on a thread).
extern "C" void** ThreadBlock() {
    return Block;
}
