// sharedlibs.h - keeping the shared libraries that SDL opens at run time mapped.
//
// SDL opens the X11, GL/EGL, D-Bus and audio libraries itself and closes them when its
// subsystems stop; what those libraries still held then can no longer be reached, and
// the leak checker of a sanitizer build reports it as leaked by us. Marking every library
// loaded so far as never to be unloaded keeps their state reachable until the process ends,
// and changes nothing else (a later start finds them already loaded). The one leak that
// libdbus itself leaves at exit under SDL is named to the leak checker as not ours.
//
// Those libraries keep thread-local variables in blocks that the C library allocates with
// malloc when a thread first touches them (Mesa's LLVM, on the thread that compiles
// shaders). The address sanitizer's runtime of GCC 12 takes such a block that happens to
// start 16 bytes into a page for an old C library's block, reads its allocator header as
// that block's start and size, and its exit-time leak check then scans that made-up range
// and dies on it ("Tracer caught signal 11"). Where a block lands depends on everything
// allocated before it, the renderer's per-core threads among them, so the check failed on
// two or three cores only. A sanitizer build therefore tells its runtime not to follow
// those blocks (intercept_tls_get_addr=0): the leak check still sees them, as blocks that
// the dynamic loader allocated, which it counts as reachable roots; nothing is missed.
#pragma once

// Marks every shared object loaded into the process so far as not to be unloaded.
void KeepLoadedLibraries();
