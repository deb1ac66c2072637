// folders.cpp - path examination and folder making with std::filesystem error codes.
#include "platform/folders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

// Classifies paths through non-throwing std::filesystem calls, and makes or removes chains of
// folders. Making walks upward from the wanted folder until an existing one is found, then creates
// the missing levels from the top down. The count it hands back tells the removal how many levels
// to undo. Both normalise the path the same way, so their parent steps line up.
bool ExaminePath(const char* path, const char* what, PathKind& kind, char* error, int capacity) {
    std::error_code code;
    const fs::file_status status = fs::status(path, code);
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

// The folder's own path without a trailing separator ("dir/" -> "dir").
static fs::path FolderPath(const char* folder) {
    fs::path p = fs::path(folder).lexically_normal();
    // After normalising, "out/x/" has an empty filename. Left so, the first parent step would only
    // drop the separator and count one level twice.
    if (p.filename().empty() && p.has_parent_path()) p = p.parent_path();
    return p;
}

bool MakeFolders(const char* folder, int& made, char* error, int capacity) {
    made = 0;
    // The missing folders, deepest first, all found before anything is made.
    std::vector<fs::path> missing;
    fs::path p = FolderPath(folder);
    while (!p.empty()) {
        PathKind kind;
        if (!ExaminePath(p.c_str(), "the folder", kind, error, capacity)) return false;
        if (kind == PathKind::Folder) break;
        if (kind != PathKind::Missing) {
            std::snprintf(error, std::size_t(capacity),
                          "cannot make the folder %s: %s is not a folder", folder, p.c_str());
            return false;
        }
        missing.push_back(p);
        const fs::path up = p.parent_path();
        // The root is its own parent, so the walk would never end without this test; a relative
        // path ends at an empty parent.
        if (up == p) break;
        p = up;
    }
    for (std::size_t i = missing.size(); i-- > 0;) {
        std::error_code code;
        fs::create_directory(missing[i], code);
        if (!code) continue;
        std::snprintf(error, std::size_t(capacity), "cannot make the folder %s: %s",
                      missing[i].c_str(), code.message().c_str());
        // Only entries after i were made: with a/b/c, a/b, a and a failure at a/b, just a is
        // removed. The error text is written first because remove overwrites code.
        for (std::size_t m = i + 1; m < missing.size(); ++m) // deepest first
            fs::remove(missing[m], code);
        return false;
    }
    made = int(missing.size());
    return true;
}

void RemoveMadeFolders(const char* folder, int made) {
    fs::path p = FolderPath(folder);
    for (int i = 0; i < made && !p.empty(); ++i, p = p.parent_path()) {
        std::error_code code;
        if (!fs::remove(p, code)) return; // not empty, or gone: the rest stays
    }
}
