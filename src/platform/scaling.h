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
#pragma once

#include <cstdint>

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

// The centred nearest-neighbour table of sourceLength pixels shown on length pixels starting
// at offset (which may be negative or run past visible: only visible pixels 0..visible-1
// get entries): visible pixel i takes source floor((2 (i - offset) + 1) sourceLength /
// (2 length)), the source pixel under its centre. Returns the first visible pixel covered and
// writes the count covered to count; table[k] is the entry of pixel first + k.
int CentredNearestTable(int sourceLength, int offset, int length, int visible, int* table,
                        int& count);
