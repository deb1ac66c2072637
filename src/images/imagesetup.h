// imagesetup.h - the image set-up: the 8-bit pictures of the greetings, the overlay and the
// credit portraits, and the eleven 8-bit textures of the texture slots.
//
// SetUpImages runs once in the master set-up, right after SetUpScroll, which allocates
// LoadBuffer (262144 bytes); each texture image is read into its first 65536 bytes. Every
// read goes through ReadRawFile (imagefiles.h), so a missing or short file is a run-time
// error. Everything made here lives until the process ends.
//
// 8-bit pictures: the file's bytes exactly as stored (first stored row = bottom row of the
// picture), no conversion. GreetzPicture: 70 columns x 344 rows, from AllocateMemory;
// SzakadPicture and PortraitPictures[0..3] (vextrim, quadel, tarn, fesk): 320x200 each.
//
// Texture slots (textures.h): 4 earth, 5 venusmap, 9 logotex, 6 tunnel, 11 stone2, 12 fu,
// 13 stone, 14 runa, 15 new1, 16 new2, 17 new3, each a zero-filled 256x256 texture whose
// red byte holds the image: stored byte (row r, column c) lands at texel (255 - c, 255 - r),
// half a turn. earth.tga alone is read from byte 0 (its 18 header bytes become the first 18
// image bytes, its last 18 pixel bytes are not read) and keeps its row order: texel
// (255 - c, r), mirrored left to right only. Slot 4 is the globe's texture, slot 5 the one
// the star wipe gives it.
#pragma once

#include <cstdint>

constexpr int LoadBufferBytes = 262144;
constexpr int ImageBytes = 65536; // one 256x256 8-bit image
constexpr int GreetzColumns = 70;
constexpr int GreetzRows = 344;
constexpr int GreetzPictureBytes = GreetzColumns * GreetzRows; // 24080
constexpr int PictureBytes = 320 * 200;                        // 64000
constexpr int PortraitCount = 4;

struct ImageSetupRecord {
    std::uint8_t* LoadBuffer;    // LoadBufferBytes, allocated by SetUpScroll
    std::uint8_t* GreetzPicture; // GreetzPictureBytes
    std::uint8_t SzakadPicture[PictureBytes];
    std::uint8_t PortraitPictures[PortraitCount][PictureBytes];
};
extern ImageSetupRecord ImageSetup;

// The whole image set-up, in its fixed order: pictures, then the eleven textures.
// If LoadBuffer has not been allocated yet it is allocated here, so the set-up never
// reads into a null buffer.
void SetUpImages();

// Reads one 8-bit 256x256 image into LoadBuffer and makes texture slot `slot` from it
// (a fresh zero-filled texture); earth selects the earth file's offset 0 and row order.
void LoadImageTexture(const char* demoPath, int slot, bool earth);
