// fuzz_image_setup.cpp - the image set-up and the RAW readers on arbitrary files: every
// picture, texture and RAW file of the set-up reads the input (the start of the file, header
// included, padded with zero bytes to the size its reader reads), then the globe built from
// the earth texture is drawn. Everything the previous input made is freed first.
#include <cstddef>
#include <cstdint>

#include "engine3d/renderer.h"
#include "fuzzengine.h"
#include "fuzzfiles.h"
#include "images/imagefiles.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "platform/runtime.h"
#include "scenes/globemesh.h"

namespace {

constexpr const char* ImageFiles[] = {
    "data\\images\\greetz.tga",  "data\\images\\szakad.tga",   "data\\images\\vextrim.tga",
    "data\\images\\quadel.tga",  "data\\images\\tarn.tga",     "data\\images\\fesk.tga",
    "data\\images\\earth.tga",   "data\\images\\venusmap.tga", "data\\images\\logotex.tga",
    "data\\images\\tunnel.tga",  "data\\images\\stone2.tga",   "data\\images\\fu.tga",
    "data\\images\\stone.tga",   "data\\images\\runa.tga",     "data\\images\\new1.tga",
    "data\\images\\new2.tga",    "data\\images\\new3.tga",     "data\\images\\target.raw",
    "data\\images\\swscroll.raw"};

// The most any reader here reads: the scroll's four pages.
constexpr std::size_t LargestRead = LoadBufferBytes;

void FreeImageSetUp() {
    FreeMemory(ImageSetup.GreetzPicture);
    ImageSetup.GreetzPicture = nullptr;
    for (Pixel*& slot : Textures.TextureSlots) {
        FreeMemory(slot);
        slot = nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        for (const char* file : ImageFiles)
            LinkDataFile(file, 0);
        FuzzMesh(0); // the rasterizer and the picture
        return true;
    }();
    (void)ready;
    const std::size_t used = size < LargestRead ? size : LargestRead;
    FuzzFile(0, data, used, LargestRead - used);
    FreeImageSetUp();
    SetUpImages();
    ReadRawFile("data\\images\\target.raw", 0, sizeof Textures.TargetImage, Textures.TargetImage);
    ReadRawFile("data\\images\\swscroll.raw", 0, LoadBufferBytes, ImageSetup.LoadBuffer);
    SetUpGlobe();
    DrawMeshAsIs(GlobeMesh);
    return 0;
}
