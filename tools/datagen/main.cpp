// main.cpp - datagen DIR: writes the whole data folder of the demo into DIR.
#include <cstdio>
#include <cstring>

#include "datagen.h"

// Checks the argument, creates the three subfolders, then runs the image, mesh and music
// generators in turn, stopping at the first failure. Exits with 2 for a wrong argument count and 1
// for a failed step.
int main(int argc, char** argv) {
    // Tested first, because --help is itself a single argument and would otherwise become the
    // folder name.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("Usage: datagen DIR\n"
                    "Writes every data file of the demo (DIR/images, DIR/3d, DIR/Sound).\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "datagen: expected one argument, the data folder (see --help)\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!MakeFolders(folder + "/images") || !MakeFolders(folder + "/3d") ||
        !MakeFolders(folder + "/Sound")) {
        std::fprintf(stderr, "datagen: cannot create the folders under %s\n", folder.c_str());
        return 1;
    }
    if (!GenerateImages(folder) || !GenerateMeshes(folder) || !GenerateMusic(folder)) return 1;
    return 0;
}
