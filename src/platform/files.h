// files.h - byte access to the demo's data files, every failure a run-time error.
//
// Paths are written as the demo names them, "data\images\open.tga": a leading "data\" is
// replaced by the data folder and each '\' becomes '/'. Every operation tests its result at
// once: a failed open ends the program with the system's error number (2 = missing file),
// a failed seek with 156, a read that delivers fewer bytes than asked with 100 (Runtime).
// A DataFile is a plain record holding the descriptor and a small read-ahead buffer for
// single-byte and line reads; it is used within one operation and closed at its end.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MaxPathLength = 4096;
constexpr int DataFileBufferSize = 65536;

struct FilesRecord {
    char DataFolder[MaxPathLength]; // without a trailing '/'
    const char* GivenFolder;        // --data as given (may exceed DataFolder), nullptr: none
    int DamagedFiles;               // data files read on despite damage (ReportDamagedData)
};
extern FilesRecord Files;

// Chooses the data folder: folder if given, else "data" beside the executable when it
// exists (the build tree), else the installed "../share/vantorel" beside the executable
// when it exists, else "./data".
void SetDataFolder(const char* folder);

// A data file that reads, but not as the demo's: one line on standard error, "vantorel:
// <path>: <what>; read on as far as it goes", and DamagedFiles counts it (offline runs end
// with a non-zero exit code then).
void ReportDamagedData(const char* demoPath, const char* what);

// Maps a demo path to the file system path in out (capacity MaxPathLength); a path that
// does not fit is run-time error 36 (ENAMETOOLONG), explained as below.
void MapDataPath(const char* demoPath, char* out);

// Every run-time error of a data file ends here: "RunError #number at where" on the console,
// then on standard error the path as tried, the reason (the system's or the reader's) and
// the data folder. reason nullptr: the one of number (the system's, or short read / seek).
[[noreturn]] void DataFileError(int number, const char* operation, const char* demoPath,
                                const char* reason);
// The same for a path that is already mapped (or could not be): where is the report line's.
[[noreturn]] void ExplainedDataError(int number, const char* where, const char* path,
                                     const char* reason);

struct DataFile {
    int Descriptor;
    const char* Name;         // the demo path, for error reports
    std::int64_t BufferStart; // file position of Buffer[0]
    int BufferFill;           // valid bytes in Buffer
    int BufferPos;            // next unread byte in Buffer
    unsigned char Buffer[DataFileBufferSize];
};

void OpenDataFile(DataFile& file, const char* demoPath);
void SeekDataFile(DataFile& file, std::int64_t position);
// Reads exactly count bytes into destination.
void ReadDataFile(DataFile& file, void* destination, std::size_t count);
// Reads one byte; the end of the file is run-time error 100.
unsigned char ReadDataByte(DataFile& file);
// Reads one text line without its line end (LF or CR LF) into line, keeping at most
// capacity - 1 characters (the rest of a longer line is consumed and dropped), always
// zero-terminated. Returns false at the end of the file when nothing was read.
bool ReadDataLine(DataFile& file, char* line, int capacity);
// True when no byte is left.
bool AtEndOfDataFile(DataFile& file);
void CloseDataFile(DataFile& file);
