// images.h - the picture group of the generator: grey canvases, the file writers, the font
// rendering and every picture, texture and RAW file of data/images.
//
// Canvas values are floats, 0 black .. 1 full intensity; writers clamp and round them to
// bytes (round half up after clamping). Canvas row 0 is the top row of the picture as the
// demo shows it; each writer turns rows and columns into the order its reader expects, so
// that every picture appears upright and unmirrored on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Canvas {
    int Width;
    int Height;
    std::vector<float> Values; // Width * Height, row-major, row 0 at the top
};
Canvas MakeCanvas(int width, int height, float value = 0);
inline float& At(Canvas& c, int x, int y) {
    return c.Values[std::size_t(y) * c.Width + x];
}
inline float At(const Canvas& c, int x, int y) {
    return c.Values[std::size_t(y) * c.Width + x];
}
// Bilinear sample outside of which the canvas is 0.
float SampleClamped(const Canvas& c, double x, double y);
std::uint8_t ToByte(float value);

// A colour picture: three canvases of one size.
struct ColourCanvas {
    Canvas Red, Green, Blue;
};
ColourCanvas MakeColourCanvas(int width, int height);

// ---- file images (imagetga.cpp) ----
// 32-bit TGA (type 2, 8 alpha bits, bottom-left origin): 18 + 4 w h bytes, pixels B G R A,
// alpha 255 everywhere.
std::vector<std::uint8_t> EncodeTga32(const ColourCanvas& picture);
// 32-bit TGA from ready pixels (0xAARRGGBB, row 0 at the top), for the font image.
std::vector<std::uint8_t> EncodeTga32Pixels(int width, int height,
                                            const std::vector<std::uint32_t>& pixels);
// 8-bit grey TGA (type 3, bottom-left origin): 18 + w h bytes, shows upright in a viewer.
std::vector<std::uint8_t> EncodeTga8(const Canvas& picture);
// A 256x256 grey texture of the image set-up, which turns the stored image by half a turn
// into the texture: the file holds texel (u, v) of texture at stored row 255 - v, column
// 255 - u, so the texture reads exactly as texture (u right, v down).
std::vector<std::uint8_t> EncodeTextureTga(const Canvas& texture);
// The globe's picture, read from byte 0 of the file and mirrored left to right: stored byte
// r * 256 + c is texel (255 - c, r). map is cylindrical with north at row 0, so that
// the globe shows it north up and unmirrored; the header covers the first 18 texels of the
// south pole row. 18 + 65536 bytes.
std::vector<std::uint8_t> EncodeEarthTga(const Canvas& map);
// P6 PPM "P6\n256 256\n255\n" with rows top to bottom; the reader averages r, g, b.
std::vector<std::uint8_t> EncodePpm(const ColourCanvas& picture);
// Raw bytes, rows top to bottom.
std::vector<std::uint8_t> EncodeRaw(const Canvas& picture);

// ---- font (imagefont.cpp) ----
// DejaVu Sans Bold through FreeType, anti-aliased. One face is opened per generation.
struct FontRecord {
    void* Library; // FT_Library
    void* Face;    // FT_Face
};
bool OpenFont(FontRecord& font);
void CloseFont(FontRecord& font);

// A line of text rendered as coverage (0..1): Width x Height canvas whose baseline lies at
// row Baseline; Width covers the ink from the pen origin (0) to the last advance.
struct TextLine {
    Canvas Coverage;
    int Baseline;
};
// pixelWidth/pixelHeight: the em size in pixels across and down (unequal for condensed or
// stretched lettering). tracking: extra pixels between letters.
TextLine RenderTextLine(const FontRecord& font, const std::string& text, int pixelWidth,
                        int pixelHeight, int tracking = 0);
// Width in pixels that RenderTextLine would give.
int MeasureText(const FontRecord& font, const std::string& text, int pixelWidth, int pixelHeight,
                int tracking = 0);
// Draws text centred on centreX with its baseline at baselineY: target := max(target,
// coverage * value).
void DrawTextCentred(Canvas& target, const FontRecord& font, const std::string& text,
                     int pixelWidth, int pixelHeight, double centreX, int baselineY,
                     float value = 1, int tracking = 0);
// Splits text into lines of at most maxWidth pixels at spaces.
std::vector<std::string> WrapText(const FontRecord& font, const std::string& text, int pixelWidth,
                                  int pixelHeight, int maxWidth);

// The font image: 984x100 pixels (0xAARRGGBB, row 0 at the top) holding the 42 glyphs of
// the text writer in its order, each a box of inked columns (every pixel non-zero, the ink
// background 0xFF000000) followed by fully zero columns. False if the glyphs do not fit.
constexpr int FontImageWidth = 984;
constexpr int FontImageHeight = 100;
constexpr int FontGlyphCount = 42;
constexpr int FontMaxGlyphWidth = 50;    // inked columns; the empty column makes 51
extern const char* const FontGlyphOrder; // the 40 characters between glyph 0 and the space
bool BuildFontImage(const FontRecord& font, std::vector<std::uint32_t>& pixels);

// ---- pictures and textures (imagepictures.cpp, imagetextures.cpp) ----
ColourCanvas MakeOpeningPicture(const FontRecord& font); // 640x480
ColourCanvas MakeClosingPicture(const FontRecord& font); // 640x480
ColourCanvas MakeTitleBackdrop(const FontRecord& font);  // 320x200
Canvas MakeGreetings(const FontRecord& font);            // 70x344
Canvas MakeOverlay(const FontRecord& font);              // 320x200, 0 = transparent
Canvas MakePortrait(const FontRecord& font, int member); // 320x200; 0 vextrim .. 3 fesk
Canvas MakeTargetMarker();                               // 30x30
// The four 256x256 pages of the opening story, as they appear on screen, one above the other
// (256x1024).
Canvas MakeScrollPages(const FontRecord& font);

// Textures, 256x256 in texture space (texel (u, v) at column u, row v).
Canvas MakeEarthMap(); // cylindrical, rows evenly spaced in height, north at row 0
Canvas MakeVenusMap();
Canvas MakeLogoTexture();
Canvas MakeTunnelTexture();
Canvas MakeStone2Texture();
Canvas MakeGrassTexture();
Canvas MakeStoneTexture();
Canvas MakeRuneTexture();
Canvas MakeNew1Texture();
Canvas MakeNew2Texture();
Canvas MakeNew3Texture();
ColourCanvas MakeTac01Texture();
ColourCanvas MakeTac02Texture();
ColourCanvas MakeAshTexture();
ColourCanvas MakeVolcanicTexture();

// ---- procedural helpers shared by the picture files (imageart.cpp) ----
// Cellular noise on a lattice of period x period cells that tiles: distances (in cell
// units) to the nearest and second nearest feature point and the nearest point's id.
struct CellSample {
    double F1, F2;
    std::uint32_t Id;
};
CellSample TileableCells(double x, double y, int period, std::uint32_t seed);
// Smooth value noise in [0, 1] on the integer lattice of space (no period): for pictures
// wrapped on a sphere, which are seamless by construction.
double SpaceNoise(double x, double y, double z, std::uint32_t seed);
// Octaves of SpaceNoise, each 2.03 times the frequency and half the weight; [0, 1].
double SpaceFractal(double x, double y, double z, int octaves, std::uint32_t seed);
// Ridged fractal in [0, 1]: octaves of 1 - |2 TileableNoise - 1|, each twice the frequency
// and half the weight, so sharp crests where the noise crosses its middle.
double TileableRidged(double x, double y, int period, int octaves, std::uint32_t seed);
// A hash of (a, b, seed) to [0, 1).
double Hash01(std::uint32_t a, std::uint32_t b, std::uint32_t seed);
double Smoothstep(double edge0, double edge1, double x);
double Clamp01(double x);
// Anti-aliased line of width w (pixels) onto target: max with value.
void DrawLineMax(Canvas& target, double x0, double y0, double x1, double y1, double w, float value);
// Anti-aliased disc.
void DrawDiscMax(Canvas& target, double cx, double cy, double r, float value);
// Gaussian-like blur by three box passes of radius r (edges clamped).
Canvas BlurCanvas(const Canvas& c, int r);
// Normalises the canvas so that its values span lo..hi.
void Normalise(Canvas& c, float lo, float hi);
// A starfield: points of random brightness and a few bright stars with halos.
void AddStars(Canvas& c, int count, std::uint64_t seed, double brightness);
