// common.cpp - random generator, tileable noise and file writing shared by the generator.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "datagen.h"

// Supplies the seeded random numbers, repeating noise and whole-file output that the generator's
// file groups share. Random draws advance a state the caller owns, while noise is a pure function
// of coordinates, period and seed, so its values do not depend on call order. Fractals sum octaves
// of that noise. File writing reports failure through its result and a message on standard error.
const char* const DatagenFontPath = VANTOREL_FONT_FILE;
const char* const DatagenFontPackages =
    "Debian/Ubuntu fonts-dejavu-core, Fedora dejavu-sans-fonts, Arch ttf-dejavu; the build's "
    "VANTOREL_FONT names another file";

DatagenRandom MakeRandom(std::uint64_t seed) {
    return DatagenRandom{seed * 0x9E3779B97F4A7C15ull + 1};
}

// The state itself only steps by an odd constant, so it passes through all 2^64 values before
// repeating; the mixing works on the copy z.
std::uint64_t NextBits(DatagenRandom& random) {
    std::uint64_t z = (random.State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double NextUnit(DatagenRandom& random) {
    // Keeps the top 53 bits, which a double holds exactly; the largest result is 1 - 2^-53, so 1
    // is never returned.
    return double(NextBits(random) >> 11) * 0x1.0p-53;
}

double NextRange(DatagenRandom& random, double lo, double hi) {
    return lo + (hi - lo) * NextUnit(random);
}

// A hash of a lattice point to [0, 1].
static double LatticeValue(int x, int y, std::uint32_t seed) {
    std::uint32_t h =
        std::uint32_t(x) * 0x8DA6B343u ^ std::uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

static int Wrap(int i, int period) {
    // C++ remainders take the dividend's sign: for i = -1, period = 4 this gives (-1 + 4) % 4 = 3.
    return ((i % period) + period) % period;
}

double TileableNoise(double x, double y, int period, std::uint32_t seed) {
    // Floor, not truncation, keeps the fractions in [0, 1) below zero: x = -0.25 gives cell -1 and
    // tx = 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = x - fx, ty = y - fy;
    // Quintic fade: continuous second derivative, no visible lattice creases.
    const double sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    const double sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    // The right-hand neighbour wraps too: with period 4, cell 3 blends towards column 0, which
    // closes the seam.
    const int x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
    const int y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
    const double a = LatticeValue(x0, y0, seed), b = LatticeValue(x1, y0, seed);
    const double c = LatticeValue(x0, y1, seed), d = LatticeValue(x1, y1, seed);
    const double top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

double TileableOctaves(double x, double y, int period, int octaves, std::uint32_t seed,
                       std::uint32_t seedStep, double (*shape)(double)) {
    // The lambda changes this function's own x, y and period, so it relies on octaves being called
    // in order. Doubling period along with the coordinates keeps the repeat distance unchanged for
    // the caller.
    return SumOctaves(octaves, [&](int o) {
        const double n = shape(TileableNoise(x, y, period, seed + std::uint32_t(o) * seedStep));
        x *= 2;
        y *= 2;
        period *= 2;
        return n;
    });
}

double TileableFractal(double x, double y, int period, int octaves, std::uint32_t seed) {
    return TileableOctaves(x, y, period, octaves, seed, 7919u, [](double n) { return n; });
}

bool MakeFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && std::filesystem::is_directory(folder);
}

bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t count) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "datagen: cannot write %s: %s\n", temporary.c_str(),
                     std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes, 1, count, file) == count;
    // Closed even after a short write; buffered bytes may fail only at this flush, so its result
    // counts too.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

void ReportProgress(const char* group, const std::string& what) {
    std::fprintf(stderr, "datagen: %s: %s\n", group, what.c_str());
}
