#pragma once
// Angles of pixels about a point, counter-clockwise from the right with screen y pointing down
// (pi / 2 straight up), in (0, 2 pi): atan(dx / dy) plus pi / 2 above the point, 3 pi / 2 on and
// below its row. Rows through the point take dy = 2^-16.
#include <cmath>

inline constexpr double AngleHalfPi = 1.57079632679489662;
inline constexpr double AngleTwoPi = 6.28318530717958648;

inline float RowAngleOffset(float dy) { return float(dy < 0 ? AngleHalfPi : 3 * AngleHalfPi); }
inline float NonZeroDy(float dy) { return dy == 0 ? 0x1p-16f : dy; }
inline float PixelAngle(float dx, float dy)
{
    dy = NonZeroDy(dy);
    return std::atan(dx / dy) + RowAngleOffset(dy);
}

// The coverage of a pixel at distance r by the edge of a gap of half-angle -h (h < 0) around the
// angle at offset Delta: min((h + |Delta|) r + 0.5, 1), half a pixel of soft edge along the arc.
inline float GapCoverage(float Delta, float h, float r) { return std::fmin((h + std::fabs(Delta)) * r + 0.5f, 1.0f); }

// A triangle wave of period 1: 1 at whole numbers, 0 halfway between.
inline float TriangleWave(float t) { return std::fabs(2 * (t - std::trunc(t)) - 1); }
