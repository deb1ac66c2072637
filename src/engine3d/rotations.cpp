// rotations.cpp - the rotations of vectors and of whole arrays, and the angle cache.
#include "engine3d/rotations.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine3d/camera.h"
#include "toolkit2d/angles.h"

RotationsRecord Rotations;

SineCosine AngleSineCosine(double angle) {
    const long double radians = static_cast<long double>(angle) * RadiansPerDegreeExtended;
    return {std::sin(radians), std::cos(radians)};
}

SineCosine CachedSineCosine(double angle) {
    AngleCacheRecord& cache = Rotations.Angles;
    const std::uint64_t key = std::bit_cast<std::uint64_t>(angle);
    for (int i = 0; i < AngleCacheSize; ++i) {
        if (cache.Used[i] && cache.Key[i] == key) {
            return cache.Value[i];
        }
    }
    const int slot = cache.Next;
    cache.Next = (slot + 1) % AngleCacheSize;
    cache.Key[slot] = key;
    cache.Value[slot] = AngleSineCosine(angle);
    cache.Used[slot] = true;
    return cache.Value[slot];
}

namespace {

struct Delta {
    long double x, y, z;
};

// point - pivot, each float widened to long double first.
Delta ExtendedDifference(const Vector3& point, const Vector3& pivot) {
    return {static_cast<long double>(point.x) - pivot.x,
            static_cast<long double>(point.y) - pivot.y,
            static_cast<long double>(point.z) - pivot.z};
}

void Store(Vector3& out, const Vector3& pivot, long double x, long double y, long double z) {
    out.x = static_cast<float>(pivot.x + x);
    out.y = static_cast<float>(pivot.y + y);
    out.z = static_cast<float>(pivot.z + z);
}

} // namespace

void RotateXBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc) {
    const long double s = sc.Sine, c = sc.Cosine;
    const Delta d = ExtendedDifference(point, pivot);
    const Vector3 pv = pivot;
    Store(out, pv, d.x, d.y * c + d.z * s, -d.y * s + d.z * c);
}

void RotateYBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc) {
    const long double s = sc.Sine, c = sc.Cosine;
    const Delta d = ExtendedDifference(point, pivot);
    const Vector3 pv = pivot;
    Store(out, pv, d.x * c - d.z * s, d.y, d.x * s + d.z * c);
}

void RotateZBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc) {
    const long double s = sc.Sine, c = sc.Cosine;
    const Delta d = ExtendedDifference(point, pivot);
    const Vector3 pv = pivot;
    Store(out, pv, d.x * c + d.y * s, -d.x * s + d.y * c, d.z);
}

void RotateX(Vector3& out, const Vector3& point, const Vector3& pivot, double angle) {
    RotateXBy(out, point, pivot, CachedSineCosine(angle));
}

void RotateY(Vector3& out, const Vector3& point, const Vector3& pivot, double angle) {
    RotateYBy(out, point, pivot, CachedSineCosine(angle));
}

void RotateZ(Vector3& out, const Vector3& point, const Vector3& pivot, double angle) {
    RotateZBy(out, point, pivot, CachedSineCosine(angle));
}

TurnZYXRecord MakeTurnZYX(double z, double y, double x) {
    return {AngleSineCosine(z), AngleSineCosine(y), AngleSineCosine(x)};
}

void ApplyTurnZYX(Vector3& out, const Vector3& in, const TurnZYXRecord& turn) {
    const Vector3& o = Camera.OriginVector;
    RotateZBy(out, in, o, turn.Z);
    RotateYBy(out, out, o, turn.Y);
    RotateXBy(out, out, o, turn.X);
}

void TurnZYX(Vector3& v, double z, double y, double x) {
    ApplyTurnZYX(v, v, MakeTurnZYX(z, y, x));
}

namespace {

// Component K (0 x, 1 y, 2 z) of v.
template <int K> float& Part(Vector3& v) {
    if constexpr (K == 0) return v.x;
    if constexpr (K == 1) return v.y;
    return v.z;
}

template <int K> const float& Part(const Vector3& v) {
    if constexpr (K == 0) return v.x;
    if constexpr (K == 1) return v.y;
    return v.z;
}

// The add-back of a pivot of +0, rounded to float: +0 + r is r but for -0, which becomes +0.
// The subtraction of such a pivot (x - (+0) is x) needs no instruction at all.
inline float AddOriginBack(long double r) {
    return static_cast<float>(0.0L + r);
}

// GCC would pair a vector's two float stores through an SSE register, a store-forwarding
// round trip for each vector; two plain fstps are faster.
#if defined(__GNUC__) && !defined(__clang__)
#define KeepFloatStoresApart __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define KeepFloatStoresApart
#endif

constexpr std::uint32_t NegativeZeroBits = 0x80000000u;

// f := +0 where it is -0: what adding back a pivot of +0 does to a float that is the result
// of an earlier turn (a NaN there is quiet already).
inline void PositiveZero(float& f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    if (bits == NegativeZeroBits) f = 0.0f;
}

constexpr int NoAxisNext = -1;

// Components A and B (A before B in the rotation's formula) of out[0 .. count - 1] := those
// of in turned in their plane about the origin: RotateZBy and RotateXBy with Y false,
// RotateYBy with Y true. The sine and cosine stay in x87 registers over the whole array,
// and the vertices are independent of each other, so their latency chains overlap. Where
// AxisNext is A or B, that component is the axis of the next rotation, which would only add
// the origin back to it: PositiveZero of it is done here instead of in a pass of its own.
//
// The add-back of the origin changes a result only where it is -0 before the add. Where
// the sine s and cosine c are both nonzero and s^2 + c^2 > 0.9 (not NaN), that is exactly
// where both components are zeros: a sum or difference of two products is -0 only when both
// products are zeros, so both components are; and for components not both zero, whose
// length is at least 2^-149, the turned pair is at least 0.67 times as long, so one of
// the two results rounds to a nonzero float. There the array is turned without the
// add-back, and a vector whose results are both zeros (so both components were) is given the
// add-back's +0, +0 instead.
template <int A, int B, bool Y, int AxisNext>
KeepFloatStoresApart void TurnPlane(Vector3* out, const Vector3* in, int count,
                                    const SineCosine& sc) {
    const long double s = sc.Sine, c = sc.Cosine;
    const bool addBackNeeded = s == 0 || c == 0 || !(s * s + c * c > 0.9L);
    if (addBackNeeded) {
        for (int v = 0; v < count; ++v) {
            const long double a = Part<A>(in[v]), b = Part<B>(in[v]);
            if constexpr (Y) {
                Part<A>(out[v]) = AddOriginBack(a * c - b * s);
                Part<B>(out[v]) = AddOriginBack(a * s + b * c);
            } else {
                Part<A>(out[v]) = AddOriginBack(a * c + b * s);
                Part<B>(out[v]) = AddOriginBack(-a * s + b * c);
            }
            if constexpr (AxisNext != NoAxisNext) PositiveZero(Part<AxisNext>(out[v]));
        }
        return;
    }
    for (int v = 0; v < count; ++v) {
        const long double a = Part<A>(in[v]), b = Part<B>(in[v]);
        if constexpr (Y) {
            Part<A>(out[v]) = static_cast<float>(a * c - b * s);
            Part<B>(out[v]) = static_cast<float>(a * s + b * c);
        } else {
            Part<A>(out[v]) = static_cast<float>(a * c + b * s);
            Part<B>(out[v]) = static_cast<float>(-a * s + b * c);
        }
        std::uint32_t p, q;
        std::memcpy(&p, &Part<A>(out[v]), sizeof p);
        std::memcpy(&q, &Part<B>(out[v]), sizeof q);
        if (((p | q) << 1) == 0) { // both zeros: +0 + (-0) is +0
            Part<A>(out[v]) = 0.0f;
            Part<B>(out[v]) = 0.0f;
        } else if constexpr (AxisNext != NoAxisNext) {
            if ((AxisNext == A ? p : q) == NegativeZeroBits) Part<AxisNext>(out[v]) = 0.0f;
        }
    }
}

// TurnPlane, then component C (the axis) of out := that of in with the origin added back.
template <int A, int B, int C, bool Y>
void RotateArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc) {
    TurnPlane<A, B, Y, NoAxisNext>(out, in, count, sc);
    for (int v = 0; v < count; ++v) {
        Part<C>(out[v]) = AddOriginBack(Part<C>(in[v])); // read after A and B: out may be in
    }
}

} // namespace

void RotateXToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc) {
    RotateArray<1, 2, 0, false>(out, in, count, sc);
}

void RotateYToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc) {
    RotateArray<0, 2, 1, true>(out, in, count, sc);
}

void RotateZToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc) {
    RotateArray<0, 1, 2, false>(out, in, count, sc);
}

void ApplyTurnZYXToArray(Vector3* out, const Vector3* in, int count, const TurnZYXRecord& turn) {
    TurnPlane<0, 1, false, 1>(out, in, count, turn.Z); // y, the axis of the Y turn
    for (int v = 0; v < count; ++v) {
        out[v].z = AddOriginBack(in[v].z);
    }
    TurnPlane<0, 2, true, 0>(out, out, count, turn.Y); // x, the axis of the X turn
    TurnPlane<1, 2, false, NoAxisNext>(out, out, count, turn.X);
}
