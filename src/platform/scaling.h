// scaling.h - nearest-neighbour scaling of a picture by two tables, for the presentation
// window: destination pixel (x, y) is source pixel (Columns[x], Rows[y]), its bytes copied
// unchanged. Pixels are 2, 3 or 4 bytes (the window's texture formats); rows are pitch bytes
// apart, and bytes of a destination row past Width pixels are left untouched.
//
// ScaleNearestScalar is the reference; ScaleNearestSse2 gives the same bytes (4-byte pixels
// four to a 16-byte store, 2-byte pixels eight; a destination row whose source row is the
// row above's is copied from it). The plain name uses SSE2 on x86-64. Every table entry must
// name a pixel of the source; a 3-byte source is read up to one byte past its last pixel
// (ScaleSourcePadding).
//
// The interleaving of a passive 3D screen: two eyes of one size, scaled alike, shown in the
// screen's own rows, columns or checker cells. The eyes lie side by side in one source
// picture (the left eye in columns 0..eyeWidth-1 of each row, the right eye in eyeWidth..
// 2 eyeWidth-1); the table entries name pixels of one eye. Destination pixel (x, y) lies at
// screen pixel (x + screenX, y + screenY) and shows that pixel's eye, (Columns[x], Rows[y]):
//   Rows     the left eye on even screen rows, the right eye on odd ones
//   Columns  the left eye on even screen columns, the right eye on odd ones
//   Checker  the left eye where screen column + row is even, the right eye where it is odd
// InterleaveNearestScalar is the reference, pixel by pixel; InterleaveNearest gives the same
// bytes by ScaleNearest (SSE2) over the screen's even rows and then its odd rows, each with a
// column table that already names the eye (Columns: over all rows at once, with one table).
#pragma once

#include <cstdint>
#include <vector>

constexpr int ScaleSourcePadding = 1; // bytes readable past a 3-byte source's last pixel

struct ScaleTables {
    const int* Columns; // source column of each destination column
    int Width;          // destination columns
    const int* Rows;    // source row of each destination row
    int Height;         // destination rows
};

void ScaleNearestScalar(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                        const ScaleTables& tables, std::uint8_t* destination, int destinationPitch);
void ScaleNearestSse2(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                      const ScaleTables& tables, std::uint8_t* destination, int destinationPitch);
void ScaleNearest(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                  const ScaleTables& tables, std::uint8_t* destination, int destinationPitch);

// None: one picture, not two eyes (the display then scales with ScaleNearest; the
// interleaving functions would show the left eye alone).
enum class ScaleInterleave { None, Rows, Columns, Checker };

// Where two eyes are interleaved: the source's eye width and where the destination's first
// pixel lies on the screen (screen pixels; may be negative).
struct InterleaveGrid {
    ScaleInterleave Pattern; // Rows, Columns or Checker
    int EyeWidth;            // pixels of one eye's row; the right eye starts there
    int ScreenX, ScreenY;    // screen pixel of destination pixel (0, 0)
};

// The tables InterleaveNearest builds: a column table per parity of screen row (entries of
// the side-by-side source) and the destination rows of each parity. Reused between calls.
struct InterleaveTables {
    std::vector<int> Columns[2], Rows[2];
};

// The eye (0 left, 1 right) the pattern gives screen pixel (screenX, screenY).
int InterleaveEye(ScaleInterleave pattern, int screenX, int screenY);
void InterleaveNearestScalar(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                             const InterleaveGrid& grid, const ScaleTables& tables,
                             std::uint8_t* destination, int destinationPitch);
void InterleaveNearest(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                       const InterleaveGrid& grid, const ScaleTables& tables,
                       InterleaveTables& work, std::uint8_t* destination, int destinationPitch);

// The centred nearest-neighbour table of sourceLength pixels shown on length pixels starting
// at offset (which may be negative or run past visible: only visible pixels 0..visible-1
// get entries): visible pixel i takes source floor((2 (i - offset) + 1) sourceLength /
// (2 length)), the source pixel under its centre. Returns the first visible pixel covered and
// writes the count covered to count; table[k] is the entry of pixel first + k.
int CentredNearestTable(int sourceLength, int offset, int length, int visible, int* table,
                        int& count);
