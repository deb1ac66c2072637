// scaling.cpp - nearest-neighbour scaling by tables (see scaling.h).
#include "platform/scaling.h"

#include <algorithm>
#include <cstring>

#include "platform/processor.h"

#if defined(VANTOREL_SSE2)
#include <emmintrin.h>
#endif

namespace {

// Scales pictures by table lookup, one destination row at a time. The picture functions choose a
// row function by pixel size, then call it with the source row that the Rows table names. The
// vector row functions handle whole groups of pixels and pass the remainder to this template,
// whose constant byte count lets each copy become a plain load and store. Interleaving two eyes is
// reduced to the same scaling by building column tables that already point into the correct eye,
// and CentredNearestTable computes table entries for a picture placed on a partly visible span.
template <int Bytes>
void ScaleRowScalar(const std::uint8_t* source, const int* columns, int width,
                    std::uint8_t* destination) {
    for (int x = 0; x < width; ++x)
        std::memcpy(destination + x * Bytes, source + columns[x] * Bytes, Bytes);
}

using ScaleRowFunction = void (*)(const std::uint8_t*, const int*, int, std::uint8_t*);

// Sizes other than 2 and 3 are all treated as 4 bytes.
ScaleRowFunction ScalarRow(int bytesPerPixel) {
    switch (bytesPerPixel) {
    case 2:
        return ScaleRowScalar<2>;
    case 3:
        return ScaleRowScalar<3>;
    default:
        return ScaleRowScalar<4>;
    }
}

// 3-byte pixels as overlapping 4-byte copies, each pixel's fourth byte overwritten by the
// next pixel; the last pixel of the row is copied as 3 bytes.
void ScaleRow24(const std::uint8_t* source, const int* columns, int width,
                std::uint8_t* destination) {
    int x = 0;
    // x must ascend: the extra byte lands at 3x + 3, the first byte of the next pixel, which is
    // written afterwards. Descending order would corrupt finished pixels. A column naming the last
    // source pixel makes the 4-byte read use the source padding.
    for (; x + 1 < width; ++x)
        std::memcpy(destination + 3 * x, source + 3 * columns[x], 4);
    // Three bytes only, so nothing past the row's width is touched; the test also covers a width
    // of 0.
    if (x < width) std::memcpy(destination + 3 * x, source + 3 * columns[x], 3);
}

#if defined(VANTOREL_SSE2)

// memcpy because a pixel address need not be aligned for int.
inline int Load32(const std::uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    return v;
}

// The unsigned type keeps the result in 0..65535, without sign extension.
inline int Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void ScaleRow32Sse2(const std::uint8_t* source, const int* columns, int width,
                    std::uint8_t* destination) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i p0 = _mm_cvtsi32_si128(Load32(source + 4 * columns[x]));
        const __m128i p1 = _mm_cvtsi32_si128(Load32(source + 4 * columns[x + 1]));
        const __m128i p2 = _mm_cvtsi32_si128(Load32(source + 4 * columns[x + 2]));
        const __m128i p3 = _mm_cvtsi32_si128(Load32(source + 4 * columns[x + 3]));
        // The first unpack yields p0 p1 and p2 p3 in the low halves; joining those halves stores
        // the pixels in order p0 p1 p2 p3.
        const __m128i low = _mm_unpacklo_epi32(p0, p1), high = _mm_unpacklo_epi32(p2, p3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 4 * x),
                         _mm_unpacklo_epi64(low, high));
    }
    // With width 10 the loop stops at x = 8 and two pixels remain. The source pointer is not
    // advanced, since column entries count from the start of the row.
    ScaleRowScalar<4>(source, columns + x, width - x, destination + 4 * x);
}

void ScaleRow16Sse2(const std::uint8_t* source, const int* columns, int width,
                    std::uint8_t* destination) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const int* c = columns + x;
        // Pixel 0 goes to the lowest lane with the rest zero; the inserts then fill lanes 1 to 7.
        __m128i v = _mm_cvtsi32_si128(Load16(source + 2 * c[0]));
        v = _mm_insert_epi16(v, Load16(source + 2 * c[1]), 1);
        v = _mm_insert_epi16(v, Load16(source + 2 * c[2]), 2);
        v = _mm_insert_epi16(v, Load16(source + 2 * c[3]), 3);
        v = _mm_insert_epi16(v, Load16(source + 2 * c[4]), 4);
        v = _mm_insert_epi16(v, Load16(source + 2 * c[5]), 5);
        v = _mm_insert_epi16(v, Load16(source + 2 * c[6]), 6);
        v = _mm_insert_epi16(v, Load16(source + 2 * c[7]), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * x), v);
    }
    ScaleRowScalar<2>(source, columns + x, width - x, destination + 2 * x);
}

#endif

// ScaleRow24 uses no vector instructions, so 3-byte pixels take it in every build; without SSE2
// the other sizes fall back to the scalar rows.
ScaleRowFunction FastRow(int bytesPerPixel) {
#if defined(VANTOREL_SSE2)
    if (bytesPerPixel == 4) return ScaleRow32Sse2;
    if (bytesPerPixel == 2) return ScaleRow16Sse2;
#endif
    return bytesPerPixel == 3 ? ScaleRow24 : ScalarRow(bytesPerPixel);
}

} // namespace

void ScaleNearestScalar(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                        const ScaleTables& tables, std::uint8_t* destination,
                        int destinationPitch) {
    const ScaleRowFunction row = ScalarRow(bytesPerPixel);
    for (int y = 0; y < tables.Height; ++y)
        row(source + static_cast<std::size_t>(tables.Rows[y]) * sourcePitch, tables.Columns,
            tables.Width, destination + static_cast<std::size_t>(y) * destinationPitch);
}

void ScaleNearestSse2(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                      const ScaleTables& tables, std::uint8_t* destination, int destinationPitch) {
    const ScaleRowFunction row = FastRow(bytesPerPixel);
    const std::size_t rowBytes = static_cast<std::size_t>(tables.Width) * bytesPerPixel;
    for (int y = 0; y < tables.Height; ++y) {
        std::uint8_t* d = destination + static_cast<std::size_t>(y) * destinationPitch;
        // Enlarging to double height gives Rows 0, 0, 1, 1, so every second row is a copy. Only
        // rowBytes are copied, which leaves the bytes between width and pitch alone.
        if (y > 0 && tables.Rows[y] == tables.Rows[y - 1])
            std::memcpy(d, d - destinationPitch, rowBytes);
        else
            row(source + static_cast<std::size_t>(tables.Rows[y]) * sourcePitch, tables.Columns,
                tables.Width, d);
    }
}

void ScaleNearest(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                  const ScaleTables& tables, std::uint8_t* destination, int destinationPitch) {
    ScaleNearestSse2(source, sourcePitch, bytesPerPixel, tables, destination, destinationPitch);
}

// The & 1 also holds for negative screen positions: -1 & 1 is 1, where -1 % 2 would be -1.
int InterleaveEye(ScaleInterleave pattern, int screenX, int screenY) {
    switch (pattern) {
    case ScaleInterleave::Rows:
        return screenY & 1;
    case ScaleInterleave::Columns:
        return screenX & 1;
    case ScaleInterleave::Checker:
        return (screenX + screenY) & 1;
    default:
        return 0;
    }
}

void InterleaveNearestScalar(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                             const InterleaveGrid& grid, const ScaleTables& tables,
                             std::uint8_t* destination, int destinationPitch) {
    for (int y = 0; y < tables.Height; ++y) {
        const std::uint8_t* row = source + static_cast<std::size_t>(tables.Rows[y]) * sourcePitch;
        std::uint8_t* d = destination + static_cast<std::size_t>(y) * destinationPitch;
        for (int x = 0; x < tables.Width; ++x) {
            const int eye = InterleaveEye(grid.Pattern, grid.ScreenX + x, grid.ScreenY + y);
            // For example, column 5 with an EyeWidth of 640 reads column 5 for the left eye and
            // 645 for the right.
            const int column = tables.Columns[x] + eye * grid.EyeWidth;
            std::memcpy(d + x * bytesPerPixel, row + column * bytesPerPixel, bytesPerPixel);
        }
    }
}

void InterleaveNearest(const std::uint8_t* source, int sourcePitch, int bytesPerPixel,
                       const InterleaveGrid& grid, const ScaleTables& tables,
                       InterleaveTables& work, std::uint8_t* destination, int destinationPitch) {
    // The eye of a pixel depends only on the parity of its screen row and column, so each
    // parity of screen row has one column table naming the eye. Columns has the same table for
    // both: one pass over every row, which also copies a repeated row from the row above.
    const int passes = grid.Pattern == ScaleInterleave::Columns ? 1 : 2;
    for (int parity = 0; parity < passes; ++parity) {
        std::vector<int>& columns = work.Columns[parity];
        std::vector<int>& rows = work.Rows[parity];
        columns.resize(static_cast<std::size_t>(tables.Width));
        // parity stands in for the screen row, as only its lowest bit matters. Checker with
        // ScreenX 0 and parity 1 starts with the right eye, then alternates.
        for (int x = 0; x < tables.Width; ++x)
            columns[static_cast<std::size_t>(x)] =
                tables.Columns[x] +
                InterleaveEye(grid.Pattern, grid.ScreenX + x, parity) * grid.EyeWidth;
        // The first destination row of this parity, then every second row (every row in one
        // pass).
        const int first = passes == 1 ? 0 : (parity - grid.ScreenY) & 1;
        // With ScreenY 3 and parity 0, first is (0 - 3) & 1 = 1: destination row 1 is screen row
        // 4, an even one.
        rows.clear();
        for (int y = first; y < tables.Height; y += passes)
            rows.push_back(tables.Rows[y]);
        // A destination of height 1 has rows of one parity only.
        if (rows.empty()) continue;
        const ScaleTables part = {columns.data(), tables.Width, rows.data(),
                                  static_cast<int>(rows.size())};
        // Row k of the part lands on destination row first + passes * k. With the doubled pitch, a
        // repeated row is copied from two rows up, which has the same parity and therefore the
        // same eyes.
        ScaleNearest(source, sourcePitch, bytesPerPixel, part,
                     destination + static_cast<std::size_t>(first) * destinationPitch,
                     passes * destinationPitch);
    }
}

// The caller's table must hold every covered pixel, at most visible entries.
int CentredNearestTable(int sourceLength, int offset, int length, int visible, int* table,
                        int& count) {
    const int first = std::max(0, offset), end = std::min(visible, offset + length);
    // A picture wholly outside the span gives a negative difference, clamped to 0. A length of 0
    // also ends here with count 0, so the division below is never reached.
    count = std::max(0, end - first);
    for (int k = 0; k < count; ++k) {
        const long long i = first + k - offset;
        // Four source pixels on a length of 6 give 0, 1, 1, 2, 3, 3. As i stays below length, the
        // entry stays below sourceLength; the product is formed in 64 bits so that large lengths
        // do not overflow int.
        table[k] = static_cast<int>((2 * i + 1) * sourceLength / (2LL * length));
    }
    return first;
}
