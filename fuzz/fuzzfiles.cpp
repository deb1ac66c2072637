// fuzzfiles.cpp - memory files and the linked data folder of the reader targets.
#include "fuzzfiles.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace {

// Static storage starts zeroed, which is what marks a descriptor or the folder as not yet made.
struct FuzzFilesRecord {
    int Descriptors[FuzzFileCount];
    char Paths[FuzzFileCount][64];
    char Folder[64]; // the linked data folder; empty until made
};
FuzzFilesRecord FuzzFiles;

// Makes the memory file on first use and keeps it open, since its /proc/self/fd path works only
// while the descriptor does.
int Descriptor(int index) {
    if (index < 0 || index >= FuzzFileCount) std::abort();
    int& descriptor = FuzzFiles.Descriptors[index];
    if (descriptor <= 0) {
        descriptor = memfd_create("vantorel-fuzz", 0);
        if (descriptor < 0) std::abort();
        std::snprintf(FuzzFiles.Paths[index], sizeof FuzzFiles.Paths[index], "/proc/self/fd/%d",
                      descriptor);
    }
    return descriptor;
}

// Removes the links themselves, not the files they point to.
void RemoveFolder() {
    std::error_code error;
    std::filesystem::remove_all(FuzzFiles.Folder, error);
}

} // namespace

// Replaces the contents but keeps the path, so links made once show each new input. Size 3 with
// padding 5 gives 8 bytes, the last five zero.
const char* FuzzFile(int index, const std::uint8_t* data, std::size_t size, std::size_t padding) {
    const int descriptor = Descriptor(index);
    // Truncated to nothing first, so that the padding reads back as zeros.
    if (ftruncate(descriptor, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        // pwrite may store less than asked, so the loop goes on from what is done.
        const ssize_t n = pwrite(descriptor, data + done, size - done, off_t(done));
        if (n <= 0) std::abort();
        done += std::size_t(n);
    }
    if (ftruncate(descriptor, off_t(size + padding)) != 0) std::abort();
    return FuzzFiles.Paths[index];
}

void LinkDataFile(const char* demoPath, int index) {
    // Fills Paths[index], which the link below points to.
    Descriptor(index);
    if (FuzzFiles.Folder[0] == '\0') {
        std::snprintf(FuzzFiles.Folder, sizeof FuzzFiles.Folder, "/tmp/vantorel-fuzz-XXXXXX");
        if (!mkdtemp(FuzzFiles.Folder)) std::abort();
        std::atexit(RemoveFolder);
        // Must precede MapDataPath, which resolves against this folder.
        SetDataFolder(FuzzFiles.Folder);
    }
    char path[MaxPathLength];
    MapDataPath(demoPath, path);
    const std::filesystem::path link(path);
    std::error_code error;
    std::filesystem::create_directories(link.parent_path(), error);
    // An existing link would make create_symlink fail.
    std::filesystem::remove(link, error);
    std::filesystem::create_symlink(FuzzFiles.Paths[index], link, error);
    // Holds the result of create_symlink only, as each call overwrites error; a missing parent
    // folder shows up here too.
    if (error) std::abort();
}
