// imagesetup.cpp - the pictures and the texture slots of the 8-bit images.
#include "images/imagesetup.h"

#include "images/imagefiles.h"
#include "images/textures.h"
#include "platform/runtime.h"

ImageSetupRecord ImageSetup;

namespace {

struct TextureFile {
    const char* Path;
    int Slot;
};

// The read order; it decides nothing but the order of the allocations.
constexpr TextureFile TextureFiles[] = {
    {"data\\images\\earth.tga", 4},   {"data\\images\\venusmap.tga", 5},
    {"data\\images\\logotex.tga", 9}, {"data\\images\\tunnel.tga", 6},
    {"data\\images\\stone2.tga", 11}, {"data\\images\\fu.tga", 12},
    {"data\\images\\stone.tga", 13},  {"data\\images\\runa.tga", 14},
    {"data\\images\\new1.tga", 15},   {"data\\images\\new2.tga", 16},
    {"data\\images\\new3.tga", 17},
};

constexpr const char* PortraitFiles[PortraitCount] = {
    "data\\images\\vextrim.tga", "data\\images\\quadel.tga", "data\\images\\tarn.tga",
    "data\\images\\fesk.tga"};

} // namespace

void LoadImageTexture(const char* demoPath, int slot, bool earth) {
    Pixel* texture = static_cast<Pixel*>(AllocateMemory(TextureBytes));
    Textures.TextureSlots[slot] = texture;
    ReadRawFile(demoPath, earth ? 0 : TgaHeaderSize, ImageBytes, ImageSetup.LoadBuffer);
    for (int r = 0; r < TextureSize; ++r) {
        const int row = earth ? r : 255 - r;
        for (int c = 0; c < TextureSize; ++c) {
            const Pixel v = ImageSetup.LoadBuffer[r * TextureSize + c];
            texture[row * TextureSize + (255 - c)] = v << 16; // red byte
        }
    }
}

void SetUpImages() {
    if (!ImageSetup.LoadBuffer)
        ImageSetup.LoadBuffer = static_cast<std::uint8_t*>(AllocateMemory(LoadBufferBytes));
    ImageSetup.GreetzPicture = static_cast<std::uint8_t*>(AllocateMemory(GreetzPictureBytes));
    ReadRawFile("data\\images\\greetz.tga", TgaHeaderSize, GreetzPictureBytes,
                ImageSetup.GreetzPicture);
    ReadRawFile("data\\images\\szakad.tga", TgaHeaderSize, PictureBytes, ImageSetup.SzakadPicture);
    for (int k = 0; k < PortraitCount; ++k)
        ReadRawFile(PortraitFiles[k], TgaHeaderSize, PictureBytes, ImageSetup.PortraitPictures[k]);
    for (const TextureFile& file : TextureFiles)
        LoadImageTexture(file.Path, file.Slot, file.Slot == GlobeEarthSlot);
}
