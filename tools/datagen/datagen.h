// datagen.h - the data generator: shared helpers and the three file groups.
//
// Everything it makes is deterministic: the same sources and library versions give the same
// bytes. Randomness comes only from DatagenRandom (no std:: distributions), seeded per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes the file groups into dataFolder/images, dataFolder/3d and dataFolder/Sound.
// Each returns false after writing a message to standard error.
bool GenerateImages(const std::string& dataFolder);
bool GenerateMeshes(const std::string& dataFolder);
bool GenerateMusic(const std::string& dataFolder);

// DejaVu Sans Bold, the typeface of all lettering: the file the build found (through
// fontconfig, or the VANTOREL_FONT setting).
extern const char* const DatagenFontPath;
// What to install when that file cannot be opened, for the error messages.
extern const char* const DatagenFontPackages;

// xorshift-multiply generator (splitmix64 steps): 64-bit state, same sequence everywhere.
struct DatagenRandom {
    std::uint64_t State;
};
DatagenRandom MakeRandom(std::uint64_t seed);
std::uint64_t NextBits(DatagenRandom& random);
double NextUnit(DatagenRandom& random);                        // [0, 1)
double NextRange(DatagenRandom& random, double lo, double hi); // [lo, hi)

// Smooth value noise in [0, 1] on a lattice that repeats every period cells in x and y
// (period >= 1), so textures made from it tile seamlessly.
double TileableNoise(double x, double y, int period, std::uint32_t seed);
// Sum of octaves of TileableNoise, each twice the frequency and half the weight; [0, 1].
double TileableFractal(double x, double y, int period, int octaves, std::uint32_t seed);

// The octave sum of every fractal: octave(o) for o = 0..octaves-1, called once each and in
// order, weighted 2^-o, divided by the sum of the weights; in [0, 1] when every octave is.
// A caller that raises the frequency from octave to octave does so inside octave.
template <class Octave> double SumOctaves(int octaves, Octave octave) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * octave(o);
        total += weight;
        weight *= 0.5;
    }
    return sum / total;
}
// SumOctaves of tileable octaves: octave o is shape(TileableNoise(x 2^o, y 2^o, period 2^o,
// seed + o * seedStep)), shape a map of [0, 1] into itself.
double TileableOctaves(double x, double y, int period, int octaves, std::uint32_t seed,
                       std::uint32_t seedStep, double (*shape)(double));

// Creates folder and its parents; false on failure.
bool MakeFolders(const std::string& folder);
// Writes bytes to path whole (via a temporary file and a rename); false on failure.
bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t count);
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// One progress line on standard error: "datagen: <group>: <what>".
void ReportProgress(const char* group, const std::string& what);
