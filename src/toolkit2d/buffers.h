// buffers.h - the demo's shared picture buffers and the whole-buffer operations on them:
// fill, clear, fade, cross-fade, texture scroll, line, green blur; the random generator and
// the saturating-add table.
//
// Pixel: 32 bits, 0xAARRGGBB as a number, in memory blue, green, red, alpha. In the work
// buffer the alpha byte is the 3D engine's depth: 0 nearest, 255 farthest or empty, so
// 0xFF000000 is black with nothing drawn. A 320x200 buffer is 64000 pixels, row pitch
// 1280 bytes; the screen buffer 640x480, pitch 2560; a texture 256x256, pitch 1024, texel
// (u, v) at index v * 256 + u.
//
// FadeBuffer and CrossFadeBuffers have a scalar reference and an SSE2 version that give the
// same bytes; the SSE2 one is used on x86-64.
#pragma once

#include <cstdint>

using Pixel = std::uint32_t;

constexpr int WorkWidth = 320;
constexpr int WorkHeight = 200;
constexpr int WorkPixels = WorkWidth * WorkHeight; // 64000
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr int ScreenPixels = ScreenWidth * ScreenHeight; // 307200
constexpr int TextureSize = 256;
constexpr int TexturePixels = TextureSize * TextureSize; // 65536
constexpr int TextureBytes = TexturePixels * 4;          // 262144
constexpr Pixel BlackEmpty = 0xFF000000u;
// Screen rows that hold the doubled work buffer; the text bands are the rows above and below.
constexpr int ScreenPictureFirstRow = 40;
constexpr int ScreenPictureLastRow = ScreenPictureFirstRow + 2 * WorkHeight - 1; // 439

// Buffers that live from start-up to the end of the process (allocated by the start-up).
struct SharedBuffersRecord {
    Pixel* ScreenBuffer;   // 640x480: the doubled work buffer in rows 40..439, text bands
    Pixel* WorkBuffer;     // 320x200: scenes draw here
    Pixel* ScratchBuffer;  // 320x200: second eye of a stereo frame; 0xFF000000 between
    Pixel* HoldBuffer;     // 320x200: previous picture during cross-fades
    Pixel* LoadingPicture; // 640x480: the opening picture, upright
    Pixel* EndPicture;     // 640x480: the closing picture
    Pixel* TitleBackdrop;  // 320x200: backdrop of the 3D title, upright
    Pixel* TextureScratch; // 256x256: working texture of ScrollTexture (texture slot 7)
};
extern SharedBuffersRecord Buffers;

// Width and height of the current drawing target: 320x200 while the scenes run. DrawLine
// and BlurGreen bound their work by it and address the buffer by its fixed rows of WorkWidth
// pixels, so a smaller target is the buffer's upper left corner.
struct RenderTargetRecord {
    std::int32_t Width;
    std::int32_t Height;
};
extern RenderTargetRecord RenderTarget;

struct RandomRecord {
    std::uint32_t RandomSeed; // 0 at program start, never reseeded
};
extern RandomRecord Random;

// Entry [a * 256 + b] = min(a + b, 255); built once by BuildSaturatingAddTable.
extern std::uint8_t SaturatingAddTable[65536];
void BuildSaturatingAddTable();

// Every one of the 64000 pixels := colour.
void FillBuffer(Pixel* buffer, Pixel colour);
// Every pixel of the screen buffer := 0.
void ClearScreenBuffer();
// Every pixel of the text bands (screen rows 0..39 and 440..479) := 0; the rows of the
// doubled work buffer stay as they are.
void ClearScreenBands();

// Each byte c of each pixel, with the factor's byte f at the same position:
// c := floor(c * f / 256).
void FadeBuffer(Pixel* buffer, Pixel factor);
void FadeBufferScalar(Pixel* buffer, Pixel factor);
void FadeBufferSse2(Pixel* buffer, Pixel factor);

// Per pixel and colour byte, f = level on blue, green and red and 0 on alpha:
// destination := a + floor((b - a) * f / 256); alpha of A. destination may be A or B.
void CrossFadeBuffers(std::uint8_t level, Pixel* destination, const Pixel* b, const Pixel* a);
void CrossFadeBuffersScalar(std::uint8_t level, Pixel* destination, const Pixel* b, const Pixel* a);
void CrossFadeBuffersSse2(std::uint8_t level, Pixel* destination, const Pixel* b, const Pixel* a);

// RandomSeed := RandomSeed * 134775813 + 1 (mod 2^32); returns the new seed.
std::uint32_t NextRandom();
// floor(NextRandom() * n / 2^32): an integer in 0..n-1 (0 for n = 0).
std::uint32_t RandomBelow(std::uint32_t n);

// Shifts a 256x256 texture in place with wrap-around: texel (x, y) := old texel
// ((x - dx) mod 256, (y - dy) mod 256). Uses Buffers.TextureScratch.
void ScrollTexture(Pixel* texture, std::uint8_t dx, std::uint8_t dy);

// One-pixel line from (x1, y1) to (x2, y2), both ends included, by an integer walk; point
// (x, y) is buffer[y * WorkWidth + x]. The render target is the upper left Width x Height of
// the buffer's rows of WorkWidth, cut to the buffer's WorkWidth x WorkHeight: points outside
// it are not drawn (the walk is first clipped to the steps that can lie inside, then walked).
// Coordinates are 16-bit.
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, Pixel colour,
              Pixel* buffer);

// In place, row-major over the inner pixels: green := floor(sum of the 8 neighbours' green
// / 8); the neighbours above and to the left already hold their new values. The reference
// does it pixel by pixel as it reads.
void BlurGreen(Pixel* buffer);
void BlurGreenReference(Pixel* buffer);
