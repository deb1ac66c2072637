// folders.h - the output paths of offline rendering: examining a path and making a folder,
// every file-system error reported with the path and the system's reason, never thrown.
//
// Error texts are written into error (capacity bytes, always zero-terminated), for example
// "cannot make the folder out/x: File name too long".
#pragma once

enum class PathKind {
    Missing, // nothing there (no such file, or a component on the way is not a folder)
    Folder,
    File,  // a regular file
    Other, // a device, a socket, a pipe
};

// What path names (symbolic links followed). False when it cannot be examined (too long,
// a link loop, a folder we may not enter...): the reason is in error, naming what.
bool ExaminePath(const char* path, const char* what, PathKind& kind, char* error, int capacity);

// What path itself is, a symbolic link not followed (it is Other): for a path that is to be
// replaced, where only a regular file may go.
bool ExamineEntry(const char* path, const char* what, PathKind& kind, char* error, int capacity);

// Creates path as a new, empty regular file (never following a symbolic link, never opening
// what is there); false with "cannot write <path>: <reason>" in error.
bool CreateNewFile(const char* path, char* error, int capacity);

// Whether a file can be made in folder, by making and removing one (permission bits alone
// do not tell: root passes them, a read-only mount refuses everyone). False with "cannot
// write into the folder <folder>: <reason>" in error.
bool FolderTakesFiles(const char* folder, char* error, int capacity);

// Makes folder and every missing folder above it; made receives how many it made (0: the
// folder was there). On failure the folders it made are removed again, the reason is in
// error, and the result is false.
bool MakeFolders(const char* folder, int& made, char* error, int capacity);

// Undoes MakeFolders: removes folder and the made - 1 folders above it, each only while it
// is empty (what was written into them stays).
void RemoveMadeFolders(const char* folder, int made);
