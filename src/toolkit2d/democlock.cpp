// democlock.cpp - the demo clock's record and formulas (see democlock.h).
#include "toolkit2d/democlock.h"

#include "toolkit2d/rounding.h"

// Turns a position into time units of 441 counted from DemoClock.Start, which must be set before
// either time function is called.
DemoClockRecord DemoClock;

static long double PositionUnits(std::uint32_t position) {
    // Keeps the fraction for the callers: 661 gives about 1.499, which DemoClockStartAt cuts to 1.
    return (long double)position / 441.0L;
}

std::int32_t DemoClockStartAt(std::uint32_t position) {
    return TruncToInt32(PositionUnits(position));
}

std::int32_t DemoTimeAt(std::uint32_t position) {
    // Truncates only after scaling, so fractions of a unit still count.
    return TruncToInt32((PositionUnits(position) - DemoClock.Start) *
                        (long double)DemoClock.RateFactor);
}

double DemoTimeFineAt(std::uint32_t position) {
    return double((PositionUnits(position) - DemoClock.Start) / (long double)DemoClock.RateFactor);
}
