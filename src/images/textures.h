// textures.h - the numbered texture slots and the pictures of the image set-up.
//
// TextureSlots[n] is the address of a 256x256 texture (buffers.h layout) or nullptr until
// it is created. Slots in use: 0..3 scroll pages, 4 earth, 5 venus, 6 tunnel, 7 texture
// scratch, 8 capture texture, 9 logo, 11..17 stone2, fu, stone, runa, new1, new2, new3,
// 19 ashc, 20 volcrck; 10 and 18 stay empty.
#pragma once

#include <cstdint>

#include "toolkit2d/buffers.h"

constexpr int TextureSlotCount = 32;

struct TexturesRecord {
    Pixel* TextureSlots[TextureSlotCount];
    Pixel* Tac01Texture;   // from tac01.ppm, released at shut-down
    Pixel* Tac02Texture;   // from tac02.ppm, released at shut-down
    std::uint8_t TargetImage[900]; // target.raw: a 30x30 8-bit picture
};
extern TexturesRecord Textures;
