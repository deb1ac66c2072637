// imagetga.cpp - canvases and the TGA, PPM and RAW encoders of the picture group.
//
// TGA header (18 bytes, little-endian): id length 0, no colour map, type 2 (true colour) or
// 3 (grey), colour map fields 0, origin (0, 0), width, height, bits per pixel, descriptor
// (alpha bits in bits 0..3; bit 5 clear: the first stored row is the bottom row).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "images.h"

Canvas MakeCanvas(int width, int height, float value) {
    return Canvas{width, height, std::vector<float>(std::size_t(width) * height, value)};
}

ColourCanvas MakeColourCanvas(int width, int height) {
    return ColourCanvas{MakeCanvas(width, height), MakeCanvas(width, height),
                        MakeCanvas(width, height)};
}

float SampleClamped(const Canvas& c, double x, double y) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = int(fx), y0 = int(fy);
    const float tx = float(x - fx), ty = float(y - fy);
    auto value = [&](int xi, int yi) {
        return xi < 0 || yi < 0 || xi >= c.Width || yi >= c.Height ? 0.0f : At(c, xi, yi);
    };
    const float top = value(x0, y0) + (value(x0 + 1, y0) - value(x0, y0)) * tx;
    const float bottom = value(x0, y0 + 1) + (value(x0 + 1, y0 + 1) - value(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

std::uint8_t ToByte(float value) {
    const float v = std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(v);
}

static std::vector<std::uint8_t> TgaHeader(int type, int width, int height, int bits,
                                           int descriptor) {
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = std::uint8_t(type);
    bytes[12] = std::uint8_t(width & 0xFF);
    bytes[13] = std::uint8_t(width >> 8);
    bytes[14] = std::uint8_t(height & 0xFF);
    bytes[15] = std::uint8_t(height >> 8);
    bytes[16] = std::uint8_t(bits);
    bytes[17] = std::uint8_t(descriptor);
    return bytes;
}

std::vector<std::uint8_t> EncodeTga32(const ColourCanvas& picture) {
    const int w = picture.Red.Width, h = picture.Red.Height;
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | std::uint32_t(ToByte(picture.Red.Values[i])) << 16 |
                    std::uint32_t(ToByte(picture.Green.Values[i])) << 8 |
                    ToByte(picture.Blue.Values[i]);
    return EncodeTga32Pixels(w, h, pixels);
}

std::vector<std::uint8_t> EncodeTga32Pixels(int width, int height,
                                            const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> bytes = TgaHeader(2, width, height, 32, 8);
    bytes.reserve(18 + std::size_t(width) * height * 4);
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * width + x];
            bytes.push_back(std::uint8_t(p));       // blue
            bytes.push_back(std::uint8_t(p >> 8));  // green
            bytes.push_back(std::uint8_t(p >> 16)); // red
            bytes.push_back(std::uint8_t(p >> 24)); // alpha
        }
    }
    return bytes;
}

std::vector<std::uint8_t> EncodeTga8(const Canvas& picture) {
    std::vector<std::uint8_t> bytes = TgaHeader(3, picture.Width, picture.Height, 8, 0);
    bytes.reserve(18 + picture.Values.size());
    for (int stored = 0; stored < picture.Height; ++stored)
        for (int x = 0; x < picture.Width; ++x)
            bytes.push_back(ToByte(At(picture, x, picture.Height - 1 - stored)));
    return bytes;
}

std::vector<std::uint8_t> EncodeTextureTga(const Canvas& texture) {
    std::vector<std::uint8_t> bytes = TgaHeader(3, 256, 256, 8, 0);
    bytes.reserve(18 + 65536);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c)
            bytes.push_back(ToByte(At(texture, 255 - c, 255 - r)));
    return bytes;
}

std::vector<std::uint8_t> EncodeEarthTga(const Canvas& map) {
    // Texel (u, v) of the globe texture is file byte v * 256 + 255 - u; the globe shows
    // v = 0 at its south pole and u growing to the left, so file byte r * 256 + c carries
    // map row 255 - r, column c (a viewer's upright picture of the map).
    std::vector<std::uint8_t> bytes(18 + 65536);
    for (int k = 0; k < 65536 + 18; ++k) {
        const int r = std::min(k / 256, 255), c = k % 256;
        bytes[std::size_t(k)] = ToByte(At(map, c, 255 - r));
    }
    // Bytes 65536.. (beyond what the demo reads) repeat the north pole row, so that image
    // viewers, which start the pixels at byte 18, find a whole picture.
    const std::vector<std::uint8_t> header = TgaHeader(3, 256, 256, 8, 0);
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

std::vector<std::uint8_t> EncodePpm(const ColourCanvas& picture) {
    const char header[] = "P6\n256 256\n255\n";
    std::vector<std::uint8_t> bytes(header, header + std::strlen(header));
    bytes.reserve(bytes.size() + 3 * 65536);
    for (std::size_t i = 0; i < picture.Red.Values.size(); ++i) {
        bytes.push_back(ToByte(picture.Red.Values[i]));
        bytes.push_back(ToByte(picture.Green.Values[i]));
        bytes.push_back(ToByte(picture.Blue.Values[i]));
    }
    return bytes;
}

std::vector<std::uint8_t> EncodeRaw(const Canvas& picture) {
    std::vector<std::uint8_t> bytes(picture.Values.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = ToByte(picture.Values[i]);
    return bytes;
}
