// files.cpp - data paths and byte/line reads over POSIX descriptors with run-time errors.
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime.h"

// Maps the demo's path names onto a data folder and reads the files there through one descriptor
// and one read-ahead buffer per DataFile. MapDataPath settles the default folder on first use;
// OpenDataFile starts with an empty buffer, which byte and line reads refill through FillBuffer,
// while ReadDataFile drains it and then reads directly. Between calls BufferStart + BufferFill
// equals the descriptor's position, and BufferPos == BufferFill means nothing is buffered.
// Failures run through ExplainedDataError, which does not return, so the code after a check relies
// on success.
FilesRecord Files;

static void CopyPath(char* out, const char* text) {
    // Cuts text that is too long at 4095 characters and still terminates it; GivenFolder keeps the
    // whole text for messages.
    std::snprintf(out, MaxPathLength, "%s", text);
}

// The data folder when none is given: "data" beside the executable (the build tree), else
// the installed "../share/vantorel" beside it (normalised), else "./data".
static void ChooseDefaultDataFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = executable.parent_path();
        const std::filesystem::path beside = folder / "data";
        if (std::filesystem::is_directory(beside, error)) {
            CopyPath(Files.DataFolder, beside.string().c_str());
            return;
        }
        const std::filesystem::path installed = folder / ".." / "share" / "vantorel";
        if (std::filesystem::is_directory(installed, error)) {
            // The ".." is folded textually: an executable in /usr/bin gives /usr/share/vantorel.
            CopyPath(Files.DataFolder, installed.lexically_normal().string().c_str());
            return;
        }
    }
    CopyPath(Files.DataFolder, "./data");
}

void SetDataFolder(const char* folder) {
    // Only the pointer is kept, so the caller's string must live as long as data errors can be
    // reported.
    Files.GivenFolder = folder;
    if (folder)
        CopyPath(Files.DataFolder, folder);
    else
        ChooseDefaultDataFolder();
    // Strips trailing slashes because MapDataPath adds its own: "demo//" becomes "demo". The bound
    // n > 1 keeps the root folder "/" intact.
    std::size_t n = std::strlen(Files.DataFolder);
    while (n > 1 && Files.DataFolder[n - 1] == '/')
        Files.DataFolder[--n] = 0;
}

void MapDataPath(const char* demoPath, char* out) {
    // An empty DataFolder means not chosen yet, so callers need not call SetDataFolder first.
    if (Files.DataFolder[0] == 0) SetDataFolder(nullptr);
    const char* rest = demoPath;
    const bool inData =
        std::strncmp(demoPath, "data\\", 5) == 0 || std::strncmp(demoPath, "data/", 5) == 0;
    if (inData) rest = demoPath + 5;
    int written = inData ? std::snprintf(out, MaxPathLength, "%s/%s", Files.DataFolder, rest)
                         : std::snprintf(out, MaxPathLength, "%s", rest);
    // snprintf returns the length it wanted to write, so 4095 is the longest path that fits and
    // 4096 already means a cut one.
    if (written < 0 || written >= MaxPathLength) {
        // Built as a string of its own because out holds the cut path, and DataFolder may itself
        // be a cut copy of GivenFolder.
        const std::string tried =
            inData
                ? std::string(Files.GivenFolder ? Files.GivenFolder : Files.DataFolder) + "/" + rest
                : std::string(rest);
        // Goes straight to ExplainedDataError: DataFileError would map the same path again and
        // recurse without end.
        ExplainedDataError(ENAMETOOLONG, demoPath, tried.c_str(), std::strerror(ENAMETOOLONG));
    }
    for (char* c = out; *c; ++c)
        if (*c == '\\') *c = '/';
}

void ExplainedDataError(int number, const char* where, const char* path, const char* reason) {
    const char* folder = Files.GivenFolder ? Files.GivenFolder : Files.DataFolder;
    const std::string explanation = std::string("vantorel: ") + path + ": " + reason +
                                    "\nvantorel: the data folder is " + folder +
                                    "; give another one with --data DIR\n";
    RunErrorExplained(number, where, explanation.c_str());
}

void DataFileError(int number, const char* operation, const char* demoPath, const char* reason) {
    char where[MaxPathLength + 256];
    std::snprintf(where, sizeof where, "%s %s", operation, demoPath);
    char path[MaxPathLength];
    MapDataPath(demoPath, path);
    // The two run-time error numbers are tested before strerror, which knows only the system's
    // numbers and would give 100 an unrelated text.
    if (!reason)
        reason = number == RunErrorShortRead ? "the file is shorter than the demo reads"
                 : number == RunErrorSeek    ? "cannot move to the position the demo reads"
                                             : std::strerror(number);
    ExplainedDataError(number, where, path, reason);
}

static void FileError(int number, const char* operation, const DataFile& file) {
    DataFileError(number, operation, file.Name, nullptr);
}

void ReportDamagedData(const char* demoPath, const char* what) {
    char path[MaxPathLength];
    MapDataPath(demoPath, path);
    std::fprintf(stderr, "vantorel: %s: %s; read on as far as it goes\n", path, what);
    ++Files.DamagedFiles;
}

void OpenDataFile(DataFile& file, const char* demoPath) {
    char path[MaxPathLength];
    MapDataPath(demoPath, path);
    // Name is borrowed, not copied: demoPath must stay valid until the file is closed, since later
    // errors report it.
    file.Name = demoPath;
    file.BufferStart = 0;
    file.BufferFill = 0;
    file.BufferPos = 0;
    file.Descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (file.Descriptor < 0) FileError(errno, "OpenDataFile", file);
    // A folder opens but cannot be read; report it at the open, as the system would.
    struct stat info;
    if (fstat(file.Descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(file.Descriptor);
        FileError(EISDIR, "OpenDataFile", file);
    }
}

void SeekDataFile(DataFile& file, std::int64_t position) {
    // lseek accepts a position past the end of the file, so such a seek passes here and shows up
    // at the next read as a short read.
    if (position < 0 || lseek(file.Descriptor, position, SEEK_SET) != position)
        FileError(RunErrorSeek, "SeekDataFile", file);
    // The buffer is dropped even when position lies inside it, as the descriptor has moved and the
    // next fill starts there.
    file.BufferStart = position;
    file.BufferFill = 0;
    file.BufferPos = 0;
}

// Reads up to count bytes at the descriptor's position; returns the number delivered.
static std::size_t ReadSome(DataFile& file, void* destination, std::size_t count) {
    std::size_t done = 0;
    auto* bytes = static_cast<unsigned char*>(destination);
    while (done < count) {
        const ssize_t got = read(file.Descriptor, bytes + done, count - done);
        // A signal that arrives before any byte is read is no failure; the read is simply
        // repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FileError(errno, "ReadDataFile", file);
        if (got == 0) break;
        done += std::size_t(got);
    }
    return done;
}

static bool FillBuffer(DataFile& file) {
    // Call only with the buffer drained, since its content is overwritten. The new window begins
    // where the old one ended: after a full first fill at 0, BufferStart becomes 65536. At the end
    // of the file the buffer is left empty, so calling again is harmless.
    file.BufferStart += file.BufferFill;
    file.BufferPos = 0;
    file.BufferFill = int(ReadSome(file, file.Buffer, DataFileBufferSize));
    return file.BufferFill > 0;
}

void ReadDataFile(DataFile& file, void* destination, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(destination);
    const std::size_t buffered = std::size_t(file.BufferFill - file.BufferPos);
    // With 10 bytes buffered and count 100, 10 are copied here and the other 90 go directly from
    // the descriptor into destination.
    const std::size_t first = count < buffered ? count : buffered;
    std::memcpy(bytes, file.Buffer + file.BufferPos, first);
    file.BufferPos += int(first);
    if (first == count) return;
    // The buffer is drained: read the rest directly.
    file.BufferStart += file.BufferFill;
    file.BufferFill = 0;
    file.BufferPos = 0;
    const std::size_t rest = ReadSome(file, bytes + first, count - first);
    // The directly read bytes never enter the buffer, so BufferStart moves past them to match the
    // descriptor again.
    file.BufferStart += std::int64_t(rest);
    if (rest != count - first) FileError(RunErrorShortRead, "ReadDataFile", file);
}

unsigned char ReadDataByte(DataFile& file) {
    if (file.BufferPos == file.BufferFill && !FillBuffer(file))
        FileError(RunErrorShortRead, "ReadDataFile", file);
    return file.Buffer[file.BufferPos++];
}

bool AtEndOfDataFile(DataFile& file) {
    // May read ahead to find out, but consumes nothing: the byte found stays in the buffer for the
    // next read.
    return file.BufferPos == file.BufferFill && !FillBuffer(file);
}

bool ReadDataLine(DataFile& file, char* line, int capacity) {
    int length = 0;
    bool any = false;
    for (;;) {
        if (file.BufferPos == file.BufferFill && !FillBuffer(file)) break;
        const unsigned char c = file.Buffer[file.BufferPos++];
        // Set for a line end too, so an empty line returns true with length 0, and a last line
        // without a line end is still delivered.
        any = true;
        if (c == '\n') break;
        if (length < capacity - 1) line[length++] = char(c);
    }
    if (length > 0 && line[length - 1] == '\r') --length;
    if (capacity > 0) line[length] = 0;
    return any;
}

void CloseDataFile(DataFile& file) {
    if (close(file.Descriptor) != 0) FileError(errno, "CloseDataFile", file);
    file.Descriptor = -1;
}
