// cubecredits.h - the credits over the first cube field: portraits in the green channel and
// their captions.
#pragma once

#include <cstdint>

// The credits, by e = DemoTime - 14500: entry k holds for e up to LastE (from the end of
// the entry before, e = 0 for the first). Portrait is the PortraitPictures entry (0
// vextrim, 1 quadel, 2 tarn, 3 fesk).
struct CreditEntry {
    std::int32_t LastE;
    int Portrait;
    const char* Caption;
};
constexpr int CreditCount = 4;
extern const CreditEntry Credits[CreditCount];
// The entry shown at e, or nullptr outside 0..1080.
const CreditEntry* CreditAt(std::int32_t e);
// Every WorkBuffer pixel's green := the portrait byte (stored bottom row first), then the
// caption through DrawBandText at centre x 320, top y 435, spacing 5.
void DrawCredit(const CreditEntry& credit);
