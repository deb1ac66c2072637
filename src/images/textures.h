// textures.h - the numbered texture slots and the pictures of the image set-up.
//
// TextureSlots[n] is the address of a 256x256 texture (buffers.h layout) or nullptr until
// it is created. The slots in use are named below, each after the picture it holds; 10 and
// 18 stay empty. Code outside this header names a slot, never its number.
#pragma once

#include <cstdint>

#include "toolkit2d/buffers.h"

constexpr int TextureSlotCount = 32;

constexpr int ScrollPageSlot = 0; // 0..3: the four pages of the opening scroll
constexpr int ScrollPageSlotCount = 4;
constexpr int EarthTextureSlot = 4;    // earth.tga
constexpr int VenusmapTextureSlot = 5; // venusmap.tga
constexpr int TunnelTextureSlot = 6;   // tunnel.tga, scrolled in place by the tunnel
constexpr int TextureScratchSlot = 7;  // Buffers.TextureScratch
constexpr int CaptureTextureSlot = 8;  // the last rock-field frame, for the tile burst
constexpr int LogotexTextureSlot = 9;  // logotex.tga
constexpr int Stone2TextureSlot = 11;  // stone2.tga: the first of the stone circle's seven
constexpr int FuTextureSlot = 12;      // fu.tga
constexpr int StoneTextureSlot = 13;   // stone.tga
constexpr int RunaTextureSlot = 14;    // runa.tga
constexpr int New1TextureSlot = 15;    // new1.tga
constexpr int New2TextureSlot = 16;    // new2.tga
constexpr int New3TextureSlot = 17;    // new3.tga
constexpr int AshcTextureSlot = 19;    // ashc.ppm
constexpr int VolcrckTextureSlot = 20; // volcrck.ppm

struct TexturesRecord {
    Pixel* TextureSlots[TextureSlotCount];
    Pixel* Tac01Texture;           // from tac01.ppm, released at shut-down
    Pixel* Tac02Texture;           // from tac02.ppm, released at shut-down
    std::uint8_t TargetImage[900]; // target.raw: a 30x30 8-bit picture
};
extern TexturesRecord Textures;
