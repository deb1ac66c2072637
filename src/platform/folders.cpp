// folders.cpp - path examination and folder making with std::filesystem error codes.
#include "platform/folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// The folder's own path without a trailing separator ("dir/" -> "dir").
static fs::path FolderPath(const char* folder) {
    // A trailing separator leaves an empty filename, which parent_path removes. The root "/" is
    // its own parent and stays as it is.
    fs::path p = fs::path(folder).lexically_normal();
    if (p.filename().empty() && p.has_parent_path()) p = p.parent_path();
    return p;
}

static bool Examine(const fs::file_status status, const std::error_code& code, const char* path,
                    const char* what, PathKind& kind, char* error, int capacity) {
    // The type decides, not code, because a missing path can come with an error code set as well.
    // Only file_type::none is a failure, and kind is then left unwritten.
    switch (status.type()) {
    case fs::file_type::not_found:
        kind = PathKind::Missing;
        return true;
    case fs::file_type::directory:
        kind = PathKind::Folder;
        return true;
    case fs::file_type::regular:
        kind = PathKind::File;
        return true;
    case fs::file_type::none:
        std::snprintf(error, std::size_t(capacity), "cannot examine %s %s: %s", what, path,
                      code.message().c_str());
        return false;
    default:
        kind = PathKind::Other;
        return true;
    }
}

bool ExaminePath(const char* path, const char* what, PathKind& kind, char* error, int capacity) {
    std::error_code code;
    const fs::file_status status = fs::status(path, code);
    return Examine(status, code, path, what, kind, error, capacity);
}

bool ExamineEntry(const char* path, const char* what, PathKind& kind, char* error, int capacity) {
    std::error_code code;
    // The two examinations differ for a dangling link: ExaminePath follows it and finds Missing,
    // this one sees the link itself and gives Other.
    const fs::file_status status = fs::symlink_status(path, code);
    return Examine(status, code, path, what, kind, error, capacity);
}

// Creates path as a new empty file; 0, or the system's error number.
static int MakeNewFile(const char* path, mode_t mode) {
    // O_EXCL makes the call fail with EEXIST when anything has the name, so existing content is
    // never touched. The umask still narrows mode.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

bool CreateNewFile(const char* path, char* error, int capacity) {
    const int number = MakeNewFile(path, 0666);
    if (number != 0)
        std::snprintf(error, std::size_t(capacity), "cannot write %s: %s", path,
                      std::strerror(number));
    return number == 0;
}

bool FolderTakesFiles(const char* folder, char* error, int capacity) {
    // The process number keeps the probes of programs running at the same time apart.
    const std::string probe =
        (FolderPath(folder) / (".vantorel-probe-" + std::to_string(getpid()))).string();
    const int number = MakeNewFile(probe.c_str(), 0600);
    if (number != 0) {
        std::snprintf(error, std::size_t(capacity), "cannot write into the folder %s: %s", folder,
                      std::strerror(number));
        return false;
    }
    unlink(probe.c_str());
    return true;
}

bool MakeFolders(const char* folder, int& made, char* error, int capacity) {
    // Set before any failure can return, so RemoveMadeFolders with this count then removes
    // nothing.
    made = 0;
    // The missing folders, deepest first, all found before anything is made.
    std::vector<fs::path> missing;
    fs::path p = FolderPath(folder);
    // Climbs until an existing folder is met. For "out/a/b" with only "out" present, missing
    // becomes out/a/b, out/a. A relative path with nothing present ends when its parent is empty.
    while (!p.empty()) {
        PathKind kind;
        if (!ExaminePath(p.c_str(), "the folder", kind, error, capacity)) return false;
        if (kind == PathKind::Folder) break;
        // A file in the middle of the path is caught here: for "out/f/x" with f a file, x counts
        // as Missing and the next step up finds f.
        if (kind != PathKind::Missing) {
            std::snprintf(error, std::size_t(capacity),
                          "cannot make the folder %s: %s is not a folder", folder, p.c_str());
            return false;
        }
        missing.push_back(p);
        const fs::path up = p.parent_path();
        // The root is its own parent; without this test the climb would not end.
        if (up == p) break;
        p = up;
    }
    // Runs backwards, so each parent exists before its child is made.
    for (std::size_t i = missing.size(); i-- > 0;) {
        std::error_code code;
        fs::create_directory(missing[i], code);
        if (!code) continue;
        std::snprintf(error, std::size_t(capacity), "cannot make the folder %s: %s",
                      missing[i].c_str(), code.message().c_str());
        // Entries above i were made by this call. Rising indexes remove children before parents,
        // so each folder is empty when its turn comes. The message is already written, as code is
        // reused here.
        for (std::size_t m = i + 1; m < missing.size(); ++m) // deepest first
            fs::remove(missing[m], code);
        return false;
    }
    made = int(missing.size());
    return true;
}

void RemoveMadeFolders(const char* folder, int made) {
    fs::path p = FolderPath(folder);
    // With made 2, "out/a/b" loses out/a/b and then out/a, while out stays.
    for (int i = 0; i < made && !p.empty(); ++i, p = p.parent_path()) {
        std::error_code code;
        if (!fs::remove(p, code)) return; // not empty, or gone: the rest stays
    }
}
