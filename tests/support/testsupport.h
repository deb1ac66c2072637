// testsupport.h - helpers shared by every test executable: temporary folders, a complete
// minimal data folder, running the vantorel program, reading PNG files back.
//
// The minimal data folder holds every file the demo reads, each with the size and layout
// its reader expects (TGA headers, P6 PPM headers, PDO records, ASE text, the 3SB table),
// filled with simple deterministic patterns. The font image cuts into 42 glyphs (glyph g:
// 3 + g % 4 inked columns, then 2 empty ones; every pixel of a glyph's box is non-zero).
// The music file is left out or is a few bytes of garbage: the audio layer then fails to
// open it and the silent clock runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh, empty folder under $TMPDIR (or /tmp), named after tag. Every folder made here is
// removed when the process exits, if the test has not removed it before.
std::string MakeTemporaryFolder(const std::string& tag);
void RemoveFolder(const std::string& folder);

// Writes bytes to path, creating its parent folders. False on failure.
bool WriteTestFile(const std::string& path, const void* bytes, std::size_t count);
bool WriteTestFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool WriteTestFile(const std::string& path, const std::string& text);
// The whole file as bytes or as text; empty when it cannot be read.
std::vector<std::uint8_t> ReadTestFileBytes(const std::string& path);
std::string ReadTestFile(const std::string& path);

// FNV-1a 64 of bytes, continuing from hash.
std::uint64_t HashBytes(const void* bytes, std::size_t count,
                        std::uint64_t hash = 0xcbf29ce484222325ull);
// FNV-1a 64 over every regular file under folder in the order of their relative paths: each
// path, its size and its bytes. Files whose relative path starts with skip are left out.
// 0 when folder does not exist.
std::uint64_t HashFolder(const std::string& folder, const std::string& skip = std::string());

// 18-byte uncompressed TGA header: type 2 (32 bits, 8 alpha bits) or type 3 (8-bit grey),
// bottom-left origin.
std::vector<std::uint8_t> TgaHeader(int width, int height, int bitsPerPixel);

// The font image of the minimal data folder: 984x100 pixels, 0xAARRGGBB, row 0 at the top.
std::vector<std::uint32_t> MinimalFontImage();
// Number of inked columns of glyph g (0..41) in MinimalFontImage.
int MinimalGlyphInk(int g);

enum class MusicFile { Missing, Garbage };

// Writes the whole minimal data folder (images/, 3d/, Sound/) into folder.
bool WriteMinimalDataFolder(const std::string& folder, MusicFile music = MusicFile::Garbage);

// A start-up log line as the demo writes it into a file: the step's text, its tag at
// column 71.
std::string Tagged(const std::string& text, const std::string& tag);

struct ProgramResult {
    int ExitCode;       // exit status, or 128 + signal number when killed by a signal
    bool TimedOut;      // killed after the time limit
    std::string Output; // standard output
    std::string Errors; // standard error
};

// Runs program (argv[0] searched on PATH) with arguments, standard input from /dev/null,
// extra environment entries "NAME=value" added to the current environment (in which
// XDG_CONFIG_HOME names a folder that does not exist, so that no settings file is read, unless
// an extra entry gives it). Kills it after timeoutSeconds.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment = {},
                         int timeoutSeconds = 600);
// Runs VANTOREL_EXECUTABLE with the given arguments.
ProgramResult RunVantorel(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extraEnvironment = {},
                          int timeoutSeconds = 600);

// A program started in the background, for tests that act on it while it runs.
struct RunningProgram {
    int Pid; // 0 when the start failed
    std::string OutputPath;
    std::string ErrorsPath;
};
RunningProgram StartProgram(const std::vector<std::string>& argv,
                            const std::vector<std::string>& extraEnvironment = {});
// True while the program has not ended (does not reap it).
bool ProgramRunning(const RunningProgram& program);
// Waits up to timeoutSeconds (then kills it) and collects its result.
ProgramResult FinishProgram(RunningProgram& program, int timeoutSeconds);

// Reads an 8-bit RGB or RGBA PNG into rgb (3 bytes per pixel, rows top first).
bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);
