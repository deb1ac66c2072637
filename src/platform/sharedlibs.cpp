// sharedlibs.cpp - RTLD_NODELETE on every loaded shared object (see sharedlibs.h).
#include "platform/sharedlibs.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace {

int CollectName(dl_phdr_info* info, size_t, void* names) {
    if (info->dlpi_name && info->dlpi_name[0] == '/')
        static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
    return 0;
}

} // namespace

void KeepLoadedLibraries() {
    // Names first: dlopen is not called while the loader's list is being walked.
    std::vector<std::string> names;
    dl_iterate_phdr(CollectName, &names);
    for (const std::string& name : names) {
        // NOLOAD: only a library already there, whose reference this adds and keeps.
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// For a build with the leak checker (read by it at start; unused otherwise): SDL 2.26 never
// shuts libdbus down, so the session-bus state that libdbus allocated itself stays
// unfreed at exit. That is the library's, not ours; nothing of our code is suppressed.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// For a build with the address sanitizer (read by its runtime at start; unused otherwise):
// dynamic thread-local blocks are not followed through __tls_get_addr (see sharedlibs.h).
// ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
