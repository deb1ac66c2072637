// scaling_test.cpp - nearest-neighbour scaling by tables: the reference copies source pixel
// (Columns[x], Rows[y]) to every destination pixel and leaves the pitch's rest alone, the SSE2
// version gives the same bytes, and the centred table takes the source pixel under each
// destination pixel's centre.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/scaling.h"

namespace {

struct Picture {
    int Width, Height, Bytes, Pitch;
    std::vector<std::uint8_t> Data;
};

Picture RandomPicture(int width, int height, int bytes, int pitchExtra, std::mt19937& random) {
    Picture p{width, height, bytes, width * bytes + pitchExtra, {}};
    p.Data.resize(static_cast<std::size_t>(p.Pitch) * height + ScaleSourcePadding);
    for (std::uint8_t& b : p.Data)
        b = static_cast<std::uint8_t>(random());
    return p;
}

// Scales of every kind: up by non-integer and integer factors, down, identity, shuffled
// tables, repeated rows; widths that leave a remainder after the vector steps.
struct Case {
    int SourceW, SourceH, DestW, DestH;
    bool Shuffled;
};
constexpr Case Cases[] = {{640, 480, 1066, 800, false},  {640, 480, 1280, 960, false},
                          {1280, 480, 1099, 412, false}, {640, 960, 531, 797, false},
                          {640, 480, 640, 480, false},   {640, 480, 211, 157, false},
                          {37, 23, 1001, 703, false},    {640, 480, 643, 485, true}};

std::vector<int> Table(int source, int dest, bool shuffled, std::mt19937& random) {
    std::vector<int> table(static_cast<std::size_t>(dest));
    int count = 0;
    EXPECT_EQ(CentredNearestTable(source, 0, dest, dest, table.data(), count), 0);
    EXPECT_EQ(count, dest);
    if (shuffled)
        for (int& v : table)
            v = static_cast<int>(random() % static_cast<unsigned>(source));
    return table;
}

// One case at one pixel size: a random source (rows padded by sourceExtra bytes; eyes
// pictures of the case's source size side by side), its tables and a random destination (rows
// padded by 5 bytes).
struct Scaling {
    Picture Source, Destination;
    std::vector<int> Columns, Rows;
    ScaleTables Tables() const {
        return {Columns.data(), static_cast<int>(Columns.size()), Rows.data(),
                static_cast<int>(Rows.size())};
    }
};

Scaling MakeScaling(const Case& c, int bytes, int sourceExtra, std::mt19937& random, int eyes = 1) {
    Scaling s;
    s.Source = RandomPicture(eyes * c.SourceW, c.SourceH, bytes, sourceExtra, random);
    s.Columns = Table(c.SourceW, c.DestW, c.Shuffled, random);
    s.Rows = Table(c.SourceH, c.DestH, c.Shuffled, random);
    s.Destination = RandomPicture(c.DestW, c.DestH, bytes, 5, random);
    return s;
}

TEST(ScaleNearest, TheReferenceCopiesTheTablesPixelsAndLeavesThePitchAlone) {
    std::mt19937 random(11);
    for (const Case& c : Cases)
        for (int bytes : {2, 3, 4}) {
            Scaling s = MakeScaling(c, bytes, 12, random);
            const Picture& source = s.Source;
            Picture& dest = s.Destination;
            const std::vector<std::uint8_t> before = dest.Data;
            ScaleNearestScalar(source.Data.data(), source.Pitch, bytes, s.Tables(),
                               dest.Data.data(), dest.Pitch);
            int wrong = 0, touched = 0;
            for (int y = 0; y < c.DestH; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * dest.Pitch;
                const std::size_t sourceRow = static_cast<std::size_t>(s.Rows[y]) * source.Pitch;
                for (int x = 0; x < c.DestW; ++x)
                    wrong +=
                        std::memcmp(&dest.Data[row + x * bytes],
                                    &source.Data[sourceRow + s.Columns[x] * bytes], bytes) != 0;
                for (int k = c.DestW * bytes; k < dest.Pitch; ++k)
                    touched += dest.Data[row + k] != before[row + k];
            }
            EXPECT_EQ(wrong, 0) << c.DestW << "x" << c.DestH << " bytes " << bytes;
            EXPECT_EQ(touched, 0) << c.DestW << "x" << c.DestH << " bytes " << bytes;
        }
}

TEST(ScaleNearest, Sse2GivesTheReferencesBytes) {
    std::mt19937 random(12);
    for (const Case& c : Cases)
        for (int bytes : {2, 3, 4}) {
            Scaling s = MakeScaling(c, bytes, 0, random);
            Picture vector = s.Destination;
            ScaleNearestScalar(s.Source.Data.data(), s.Source.Pitch, bytes, s.Tables(),
                               s.Destination.Data.data(), s.Destination.Pitch);
            ScaleNearestSse2(s.Source.Data.data(), s.Source.Pitch, bytes, s.Tables(),
                             vector.Data.data(), vector.Pitch);
            EXPECT_TRUE(vector.Data == s.Destination.Data)
                << c.DestW << "x" << c.DestH << " bytes " << bytes;
        }
}

// Destination pixel i of a picture `length` wide at `offset` takes the source pixel under its
// centre: i - offset + 1/2 scaled by source / length, rounded down; pixels off the visible
// range get no entry.
TEST(CentredNearestTable, TheSourcePixelUnderEachCentre) {
    struct TableCase {
        int Source, Offset, Length, Visible;
        int First, Count;
        std::vector<int> Head; // the first entries
    };
    const TableCase cases[] = {
        {640, 107, 1066, 1280, 107, 1066, {0, 0, 1, 2, 2, 3, 3, 4, 5, 5}},
        {480, 0, 700, 700, 0, 700, {0, 1, 1, 2, 3, 3, 4, 5, 5, 6}},
        {640, 0, 1280, 1280, 0, 1280, {0, 0, 1, 1, 2, 2, 3, 3}},
        {1280, -320, 1280, 640, 0, 640, {320, 321, 322}},
        {640, 0, 320, 320, 0, 320, {1, 3, 5, 7}},
    };
    for (const TableCase& c : cases) {
        std::vector<int> table(static_cast<std::size_t>(c.Visible));
        int count = -1;
        EXPECT_EQ(CentredNearestTable(c.Source, c.Offset, c.Length, c.Visible, table.data(), count),
                  c.First);
        ASSERT_EQ(count, c.Count);
        for (std::size_t k = 0; k < c.Head.size(); ++k)
            EXPECT_EQ(table[k], c.Head[k]) << c.Length << " entry " << k;
        for (int k = 0; k < count; ++k) {
            // The centre lies inside the chosen source pixel: s <= (2i + 1) S / 2L < s + 1.
            const long long i = c.First + k - c.Offset, s = table[static_cast<std::size_t>(k)];
            EXPECT_LE(2 * s * c.Length, (2 * i + 1) * c.Source);
            EXPECT_GT(2 * (s + 1) * c.Length, (2 * i + 1) * c.Source);
        }
    }
}

// Interleaving: two 640x480 eyes side by side scaled to a rectangle that lies at a screen
// position, at 1x, 2x and non-integer fits; even and odd positions (and one off the screen's
// left) for every pattern. The eye of each destination pixel is stated here in the screen's
// terms: rows by the screen row, columns by the screen column, a checker by both.
struct InterleaveCase {
    ScaleInterleave Pattern;
    int DestW, DestH;
    int ScreenX, ScreenY;
};
constexpr InterleaveCase InterleaveCases[] = {
    {ScaleInterleave::Rows, 640, 480, 0, 0},        {ScaleInterleave::Rows, 1280, 960, 141, 51},
    {ScaleInterleave::Rows, 1066, 800, 107, 0},     {ScaleInterleave::Rows, 933, 700, 173, 51},
    {ScaleInterleave::Columns, 1280, 960, 141, 51}, {ScaleInterleave::Columns, 933, 700, 173, 50},
    {ScaleInterleave::Columns, 1066, 800, -3, 0},   {ScaleInterleave::Checker, 1280, 960, 141, 51},
    {ScaleInterleave::Checker, 933, 700, 174, 51},  {ScaleInterleave::Checker, 1440, 1080, 240, 0},
};

int ScreenEye(ScaleInterleave pattern, int screenX, int screenY) {
    const bool oddRow = screenY % 2 != 0, oddColumn = screenX % 2 != 0;
    switch (pattern) {
    case ScaleInterleave::Rows:
        return oddRow ? 1 : 0;
    case ScaleInterleave::Columns:
        return oddColumn ? 1 : 0;
    default:
        return oddRow != oddColumn ? 1 : 0;
    }
}

// Two 640x480 eyes side by side, the tables of one.
Scaling MakeInterleaving(const InterleaveCase& c, int bytes, std::mt19937& random) {
    return MakeScaling({640, 480, c.DestW, c.DestH, false}, bytes, 0, random, 2);
}

TEST(InterleaveNearest, EachScreenPixelShowsItsEyeByTheScreensOwnGrid) {
    std::mt19937 random(13);
    for (const InterleaveCase& c : InterleaveCases)
        for (int bytes : {2, 3, 4}) {
            Scaling s = MakeInterleaving(c, bytes, random);
            Picture& dest = s.Destination;
            const std::vector<std::uint8_t> before = dest.Data;
            const InterleaveGrid grid = {c.Pattern, 640, c.ScreenX, c.ScreenY};
            InterleaveNearestScalar(s.Source.Data.data(), s.Source.Pitch, bytes, grid, s.Tables(),
                                    dest.Data.data(), dest.Pitch);
            int wrong = 0, touched = 0;
            for (int y = 0; y < c.DestH; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * dest.Pitch;
                const std::size_t sourceRow = static_cast<std::size_t>(s.Rows[y]) * s.Source.Pitch;
                for (int x = 0; x < c.DestW; ++x) {
                    const int eye = ScreenEye(c.Pattern, c.ScreenX + x, c.ScreenY + y);
                    const int column = s.Columns[x] + 640 * eye;
                    wrong += std::memcmp(&dest.Data[row + x * bytes],
                                         &s.Source.Data[sourceRow + column * bytes], bytes) != 0;
                }
                for (int k = c.DestW * bytes; k < dest.Pitch; ++k)
                    touched += dest.Data[row + k] != before[row + k];
            }
            EXPECT_EQ(wrong, 0) << c.DestW << "x" << c.DestH << " at " << c.ScreenX << ","
                                << c.ScreenY << " bytes " << bytes;
            EXPECT_EQ(touched, 0) << c.DestW << "x" << c.DestH << " bytes " << bytes;
        }
}

// The fault the screen grid prevents: at 2x from an odd screen row, destination rows 0 and 1
// show the same source row but different eyes (the right eye first), where interleaving the
// picture before scaling would give both the same eye.
TEST(InterleaveNearest, ADoubledRowPairAtAnOddScreenRowShowsBothEyesRightFirst) {
    std::vector<std::uint32_t> source(2 * 640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 1280; ++x)
            source[static_cast<std::size_t>(y) * 1280 + x] =
                (x < 640 ? 0x100000u : 0x200000u) | (x % 640);
    std::vector<int> columns(1280), rows(960);
    for (int i = 0; i < 1280; ++i)
        columns[static_cast<std::size_t>(i)] = i / 2;
    for (int i = 0; i < 960; ++i)
        rows[static_cast<std::size_t>(i)] = i / 2;
    const ScaleTables tables = {columns.data(), 1280, rows.data(), 960};
    std::vector<std::uint32_t> shown(1280 * 960);
    InterleaveTables work;
    const InterleaveGrid grid = {ScaleInterleave::Rows, 640, 140, 51};
    InterleaveNearest(reinterpret_cast<const std::uint8_t*>(source.data()), 1280 * 4, 4, grid,
                      tables, work, reinterpret_cast<std::uint8_t*>(shown.data()), 1280 * 4);
    EXPECT_EQ(shown[0], 0x200000u);        // screen row 51: the right eye's column 0
    EXPECT_EQ(shown[1280], 0x100000u);     // screen row 52: the left eye's
    EXPECT_EQ(shown[1280 + 3], 0x100001u); // pixel 3 of a 2x row: source column 1
}

TEST(InterleaveNearest, TheSse2TablesGiveTheReferencesBytes) {
    std::mt19937 random(14);
    InterleaveTables work; // reused across cases, as the display does
    for (const InterleaveCase& c : InterleaveCases)
        for (int bytes : {2, 3, 4}) {
            Scaling s = MakeInterleaving(c, bytes, random);
            Picture vector = s.Destination;
            const InterleaveGrid grid = {c.Pattern, 640, c.ScreenX, c.ScreenY};
            InterleaveNearestScalar(s.Source.Data.data(), s.Source.Pitch, bytes, grid, s.Tables(),
                                    s.Destination.Data.data(), s.Destination.Pitch);
            InterleaveNearest(s.Source.Data.data(), s.Source.Pitch, bytes, grid, s.Tables(), work,
                              vector.Data.data(), vector.Pitch);
            EXPECT_TRUE(vector.Data == s.Destination.Data)
                << c.DestW << "x" << c.DestH << " at " << c.ScreenX << "," << c.ScreenY << " bytes "
                << bytes;
        }
}

} // namespace
