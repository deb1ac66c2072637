// imagesetup.cpp - the pictures and the texture slots of the 8-bit images.
#include "images/imagesetup.h"

#include "images/imagefiles.h"
#include "images/textures.h"
#include "platform/runtime.h"

// Loads the demo's 8-bit pictures and turns the square images into textures. Plain pictures are
// read straight into their final place, while each texture image passes through the shared
// LoadBuffer, which the next one overwrites. LoadImageTexture relies on that buffer being
// allocated already, so SetUpImages sees to it first.
ImageSetupRecord ImageSetup;

namespace {

struct TextureFile {
    const char* Path;
    int Slot;
};

// The read order; it decides nothing but the order of the allocations.
constexpr TextureFile TextureFiles[] = {
    {"data\\images\\earth.tga", EarthTextureSlot},
    {"data\\images\\venusmap.tga", VenusmapTextureSlot},
    {"data\\images\\logotex.tga", LogotexTextureSlot},
    {"data\\images\\tunnel.tga", TunnelTextureSlot},
    {"data\\images\\stone2.tga", Stone2TextureSlot},
    {"data\\images\\fu.tga", FuTextureSlot},
    {"data\\images\\stone.tga", StoneTextureSlot},
    {"data\\images\\runa.tga", RunaTextureSlot},
    {"data\\images\\new1.tga", New1TextureSlot},
    {"data\\images\\new2.tga", New2TextureSlot},
    {"data\\images\\new3.tga", New3TextureSlot},
};

// The position here is the index into PortraitPictures, so reordering the names swaps the
// portraits.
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
            // Stored byte 0x7F at r = 0, c = 2 becomes 0x007F0000 at index 255 * 256 + 253 =
            // 65533, or at index 253 for the earth.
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
    // These pictures are arrays inside ImageSetup, so they need no allocation before the read.
    ReadRawFile("data\\images\\szakad.tga", TgaHeaderSize, PictureBytes, ImageSetup.SzakadPicture);
    for (int k = 0; k < PortraitCount; ++k)
        ReadRawFile(PortraitFiles[k], TgaHeaderSize, PictureBytes, ImageSetup.PortraitPictures[k]);
    // The slot alone selects the earth's layout, so its place in the table doesn't matter.
    for (const TextureFile& file : TextureFiles)
        LoadImageTexture(file.Path, file.Slot, file.Slot == EarthTextureSlot);
}
