// rotations.h - the rotations that scenes animate with: of one vector about a pivot, of
// whole arrays about the origin, and the turn Z, Y, X of many vectors alike.
//
// Rotations take angles in degrees (factor RadiansPerDegreeExtended of toolkit2d/angles.h) and
// compute sine and cosine in long double (x87 extended); results are stored as floats. The sine and
// cosine of the last few angles are kept (Rotations.Angles), so a frame that turns every vertex
// by the same angles computes them once per angle: the same function of the same input,
// so the same bits. Callers that hold an angle's SineCosine can pass it to the By forms.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

// Sine and cosine of one angle, in extended precision.
struct SineCosine {
    long double Sine;
    long double Cosine;
};

// The sine and cosine of the last AngleCacheSize angles asked for, keyed by the bits of the
// angle (so -0 and +0 are different keys, and a NaN matches only itself); Next is the entry
// replaced next (round robin). An entry with Used false holds nothing.
constexpr int AngleCacheSize = 8;
struct AngleCacheRecord {
    std::uint64_t Key[AngleCacheSize];
    SineCosine Value[AngleCacheSize];
    bool Used[AngleCacheSize];
    int Next;
};

// The module's state: the angle cache behind CachedSineCosine.
struct RotationsRecord {
    AngleCacheRecord Angles;
};
extern RotationsRecord Rotations;

// out := point turned about pivot by angle degrees; out may be point itself.
// RotateX: (d.x, d.y cos + d.z sin, -d.y sin + d.z cos); RotateY: (d.x cos - d.z sin,
// d.y, d.x sin + d.z cos); RotateZ: (d.x cos + d.y sin, -d.x sin + d.y cos, d.z),
// with d = point - pivot, then pivot added back.
void RotateX(Vector3& out, const Vector3& point, const Vector3& pivot, double angle);
void RotateY(Vector3& out, const Vector3& point, const Vector3& pivot, double angle);
void RotateZ(Vector3& out, const Vector3& point, const Vector3& pivot, double angle);

// sin and cos of angle * RadiansPerDegreeExtended in long double: what the rotations use.
SineCosine AngleSineCosine(double angle);
// AngleSineCosine(angle) through Rotations.Angles: computed only when the angle is not kept.
SineCosine CachedSineCosine(double angle);
// The rotations with the angle's sine and cosine given: RotateX(out, point, pivot, a) is
// RotateXBy(out, point, pivot, AngleSineCosine(a)), bit for bit.
void RotateXBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc);
void RotateYBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc);
void RotateZBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc);

// A turn about the origin by RotateZ z, then RotateY y, then RotateX x degrees, its sines
// and cosines taken once, for turning many vectors alike: the rock field's rocks, the
// rooms' and flights' cameras, the spin angles.
struct TurnZYXRecord {
    SineCosine Z, Y, X;
};
TurnZYXRecord MakeTurnZYX(double z, double y, double x);
// out := in turned, bit for bit what RotateZ, RotateY, RotateX about Camera.OriginVector give
// (out may be in; its flag byte is kept).
void ApplyTurnZYX(Vector3& out, const Vector3& in, const TurnZYXRecord& turn);
// v := v turned by MakeTurnZYX(z, y, x).
void TurnZYX(Vector3& v, double z, double y, double x);

// The rotations and the turn of whole arrays, for 0 <= i < count: out[i] := in[i] rotated
// about the origin (+0, +0, +0), as Camera.OriginVector is: bit for bit what RotateXBy,
// RotateYBy, RotateZBy about it and ApplyTurnZYX give one vector at a time (flag bytes of out
// kept); nothing for a count of 0 or less. out and in are the same array or do not overlap.
void RotateXToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc);
void RotateYToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc);
void RotateZToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc);
void ApplyTurnZYXToArray(Vector3* out, const Vector3* in, int count, const TurnZYXRecord& turn);
