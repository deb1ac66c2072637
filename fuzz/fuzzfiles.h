// fuzzfiles.h - inputs handed to the program's own file readers: memory files whose contents
// the target rewrites for every input, opened by path like any data file, and a data folder
// whose files are links to them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int FuzzFileCount = 4;

// Replaces the contents of memory file index (0 .. FuzzFileCount - 1, made on first use) by
// size bytes of data followed by padding zero bytes, and returns its path
// ("/proc/self/fd/N"), which the readers open as a plain path.
const char* FuzzFile(int index, const std::uint8_t* data, std::size_t size, std::size_t padding);

// Makes the demo path (for example "data\images\text.tga") of a temporary data folder a link
// to memory file index, and selects that folder as the data folder. The folder is removed
// at exit.
void LinkDataFile(const char* demoPath, int index);
