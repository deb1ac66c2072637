// stereoout.h - the stereo output stage: takes the two eyes out of a finished 640x480 red/blue
// frame and lays them out for other glasses and for 3D screens, or as a plain 2D picture.
//
// The eye rule. A frame pixel with red r, green g and blue b (bytes) is read as three layers:
//   w = min(r, g, b)   drawn into all three channels: white or grey, seen by both eyes
//   g - w              drawn into green only: a green overlay, seen by both eyes
//   r - w, b - w       the left eye's and the right eye's own picture
// So a pure red pixel belongs to the left eye alone, a pure blue one to the right eye alone,
// and green, white and grey pixels to both. Each eye's picture is its own channel as a grey
// level with the green overlay added over it in green:
//   left  = (red r, green min(255, r + g - w), blue r)
//   right = (red b, green min(255, b + g - w), blue b)
// A pixel without green (r, 0, b) gives the grey levels r and b; a grey or white pixel
// (v, v, v) gives (v, v, v) to both eyes; a green one (0, g, 0) gives (0, g, 0) to both.
//
// Modes (output size; pixels as 0xAARRGGBB words):
//   red-blue   640x480   the frame itself, bit for bit (alpha included): no work is done
//   red-cyan   640x480   (left.green, right.green, right.blue): the right eye also in green
//                        for red/cyan glasses; an overlay reaches the red side through its
//                        green level, so both eyes see it
//   swap       640x480   (b, g, r): red and blue exchanged, the eyes swapped
//   sbs        1280x480  left eye on the left, right eye on the right
//   sbs-half   640x480   the same squeezed: each eye 320 wide, pixel pairs averaged
//   tb         640x960   left eye on top, right eye below
//   tb-half    640x480   the same squeezed: each eye 240 high, row pairs averaged
//   mono       640x480   the left eye's picture alone
//   red-cyan-dubois, green-magenta, amber-blue
//              640x480   least-squares anaglyphs: each output channel a weighted sum of both
//                        eyes' pixels (StereoAnaglyphMatrices below); they ghost far less
//                        than channel copies. An overlay (0, g, 0) is in both eyes, so it
//                        reaches both filters at its matrix weights: both eyes see it
//   rows       640x960   each eye's rows in turn, the left eye's first: row 2y is the left
//                        eye's row y, row 2y + 1 the right eye's (passive 3D monitors)
//   columns    1280x480  each eye's columns in turn, the left eye's first: column 2x is the
//                        left eye's column x, column 2x + 1 the right eye's
//   checker    1280x480  a checkerboard of the two: (2x, y) and (2x + 1, y) hold the left and
//                        the right eye's pixel (x, y) on even rows, the right and the left
//                        on odd rows, so the left eye is at (0, 0) (3D televisions)
// The interleaved modes lose nothing of either eye: each eye is whole in its rows, columns or
// cells, and the overlays are in every row, column and cell.
// An average of two bytes rounds halves up: (a + b + 1) / 2. Every output pixel except in
// red-blue has alpha 0 (the alpha byte is never shown).
//
// The least-squares anaglyph matrices are E. Dubois's ("A projection method to generate
// anaglyph stereo images", ICASSP 2001), as he published them for each pair of glasses. The
// output channel c (red, green, blue) of eye pixels L and R is
//   clamp(round(sum over k of Left[c][k] * L[k] + Right[c][k] * R[k]), 0, 255)
// with each coefficient rounded to a multiple of 1/16384 (signed 2.14 fixed point, which is
// exact in the scalar and the SSE2 version alike) and the sum's halves rounded up.
struct StereoAnaglyphMatrix {
    double Left[3][3], Right[3][3];
};
// red-cyan-dubois, green-magenta, amber-blue, in that order.
constexpr StereoAnaglyphMatrix StereoAnaglyphMatrices[3] = {
    {{{0.4561, 0.500484, 0.176381},
      {-0.0400822, -0.0378246, -0.0157589},
      {-0.0152161, -0.0205971, -0.00546856}},
     {{-0.0434706, -0.0879388, -0.00155529},
      {0.378476, 0.73364, -0.0184503},
      {-0.0721527, -0.112961, 1.2264}}},
    {{{-0.062, -0.158, -0.039}, {0.284, 0.668, 0.143}, {-0.015, -0.027, 0.021}},
     {{0.529, 0.705, 0.024}, {-0.016, -0.015, -0.065}, {0.009, 0.075, 0.937}}},
    {{{1.062, -0.205, 0.299}, {-0.026, 0.908, 0.068}, {-0.038, -0.173, 0.022}},
     {{-0.016, -0.123, -0.017}, {0.006, 0.062, -0.017}, {0.094, 0.185, 0.911}}},
};

// Arrangement of the 1280-wide modes (sbs, columns, checker): Rows is the ordinary row-major
// 1280x480 picture (files, video); Tiles holds its left half as a 640x480 picture followed by
// its right half, so that a 640x480 presenter can convert each into its half of the display
// (for sbs: the left eye, then the right eye). For every other mode both arrangements are the
// same row-major picture (tb and rows are two 640x480 pictures one after the other).
//
// StereoCompose has a scalar reference and an SSE2 version giving the same bytes; the plain
// name uses SSE2 on x86-64. The output buffer holds StereoOutputCapacity pixels.
#pragma once

#include "toolkit2d/buffers.h"

enum class StereoMode {
    RedBlue,
    RedCyan,
    Swap,
    Sbs,
    SbsHalf,
    Tb,
    TbHalf,
    Mono,
    RedCyanDubois,
    GreenMagenta,
    AmberBlue,
    Rows,
    Columns,
    Checker
};
constexpr int StereoModeCount = 14;

enum class StereoArrangement { Rows, Tiles };

constexpr int StereoOutputCapacity = 2 * ScreenPixels; // pixels of the largest output

// The picture a mode gives: its size, and where its pixels are (the frame itself for red-blue,
// else the output buffer).
struct StereoPicture {
    const Pixel* Pixels;
    int Width;
    int Height;
};

struct StereoOutputRecord {
    Pixel Output[StereoOutputCapacity]; // the last composed picture, of the mode's size
    Pixel Comfort[ScreenPixels];        // the last comfort frame (StereoComposeComfort)
};
extern StereoOutputRecord StereoOutput;

// "red-blue", "red-cyan", "swap", "sbs", "sbs-half", "tb", "tb-half", "mono",
// "red-cyan-dubois", "green-magenta", "amber-blue", "rows", "columns", "checker".
const char* StereoModeName(StereoMode mode);
// The mode of a name as StereoModeName spells it; false for any other text.
bool ParseStereoMode(const char* name, StereoMode& mode);
// The next mode in the order above, after checker red-blue again.
StereoMode NextStereoMode(StereoMode mode);
int StereoWidth(StereoMode mode);  // 1280 for sbs, columns and checker, else 640
int StereoHeight(StereoMode mode); // 960 for tb and rows, else 480
// The number of 640x480 tiles a mode lays side by side (sbs, columns, checker) or one above
// the other (tb, rows): 2; otherwise 1.
int StereoTileCount(StereoMode mode);

// Writes the mode's picture of the 640x480 frame into output (StereoOutputCapacity pixels).
// For red-blue nothing is written and the frame is returned.
StereoPicture StereoCompose(StereoMode mode, const Pixel* frame, Pixel* output,
                            StereoArrangement arrangement);
StereoPicture StereoComposeScalar(StereoMode mode, const Pixel* frame, Pixel* output,
                                  StereoArrangement arrangement);
StereoPicture StereoComposeSse2(StereoMode mode, const Pixel* frame, Pixel* output,
                                StereoArrangement arrangement);

// The comfort presentation (toolkit2d/comfort.h) of a 640x480 frame: a comfort frame, then
// StereoCompose of the mode over it. At every pixel (x, y), with r, g, b the frame's bytes
// there, o = g - min(r, g, b) its green overlay (the eye rule) and b' the blue byte at
// (x - shift, y), 0 where that lies outside the row (the black band a shift leaves), on the
// picture rows 40..439; on the text bands above and below b' = b (the subtitles are 2D):
//   red-blue, swap  (min(255, r + o), g, min(255, b' + o)): the overlay is also drawn into
//                   both eyes' channels, at its own level, which red and blue filters pass
//   other modes     (r, min(255, min(r, b') + o), b'): by the eye rule the left eye is r and
//                   the right eye b', each with the overlay o over it in green, as without
//                   comfort (red-cyan and the two-eye modes already show it to both eyes)
// The overlays stay where the frame has them: on the screen plane. Comfort frame pixels have
// alpha 0; the frame is StereoOutput.Comfort, which is also the picture of red-blue. A shift
// of 0 in a mode other than red-blue and swap gives StereoCompose's picture. |shift| < 640.
StereoPicture StereoComposeComfort(StereoMode mode, const Pixel* frame, Pixel* output,
                                   StereoArrangement arrangement, int shift);
// The comfort frame alone, into StereoOutput.Comfort (returned): StereoComposeComfort is
// StereoCompose of the mode over it.
const Pixel* StereoComfortFrame(StereoMode mode, const Pixel* frame, int shift);
