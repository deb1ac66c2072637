// angles.h - the program's degree-to-radian factors. There are three, and they differ in
// their last bits; each use keeps the one it has always had, because every one of them
// shows in the pictures:
//
// RadiansPerDegree16Digits: the double nearest the decimal 0.0174532925222222 (pi written
//   to 10 digits, 3.141592654 / 180, cut to 16 significant digits). Used in double
//   arithmetic by the tunnel, the title's sway, the target display and the globe mesh.
// RadiansPerDegreePi10: the double nearest 3.141592654 / 180 itself, 0.017453292522222223,
//   one unit in the last place above RadiansPerDegree16Digits. Used by the checkerboard
//   dot waves and the stone-circle camera.
// RadiansPerDegreeExtended: 0.0174532925222222 as a long double (x87 extended), which is
//   neither double above widened. Used by every rotation (RotateX/Y/Z, turns of camera.h).
#pragma once

constexpr double RadiansPerDegree16Digits = 0.0174532925222222;
constexpr double RadiansPerDegreePi10 = 0.017453292522222223;
constexpr long double RadiansPerDegreeExtended = 0.0174532925222222L;
