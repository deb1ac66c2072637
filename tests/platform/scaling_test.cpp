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

// One case at one pixel size: a random source (rows padded by sourceExtra bytes), its tables
// and a random destination (rows padded by 5 bytes).
struct Scaling {
    Picture Source, Destination;
    std::vector<int> Columns, Rows;
    ScaleTables Tables() const {
        return {Columns.data(), static_cast<int>(Columns.size()), Rows.data(),
                static_cast<int>(Rows.size())};
    }
};

Scaling MakeScaling(const Case& c, int bytes, int sourceExtra, std::mt19937& random) {
    Scaling s;
    s.Source = RandomPicture(c.SourceW, c.SourceH, bytes, sourceExtra, random);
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

} // namespace
