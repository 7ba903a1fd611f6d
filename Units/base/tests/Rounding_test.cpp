/*
 * Checks rounding and truncation to 64 bits and the narrowing to 32 bits, above all that values
 * out of range stop at the nearest limit instead of wrapping.
 */
#include "Units/base/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Rounding, SaturatesWhatAnInt64CannotHold)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct TCase {
        double X;
        int64_t Rounded, Truncated;
    };
    // Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2. 0x1p63 is one more than INT64_MAX
    // and the smallest double that no longer fits. NaN has no nearest limit and gives 0.
    const TCase Cases[] = {
        {0, 0, 0}, {0.5, 0, 0}, {1.5, 2, 1}, {-2.5, -2, -2}, {1024, 1024, 1024}, {12400.7, 12401, 12400},
        {65535, 65535, 65535}, {0x1p62, int64_t(1) << 62, int64_t(1) << 62},
        {0x1p63, INT64_MAX, INT64_MAX}, {-0x1p63, INT64_MIN, INT64_MIN}, {1e300, INT64_MAX, INT64_MAX},
        {-1e300, INT64_MIN, INT64_MIN}, {Inf, INT64_MAX, INT64_MAX}, {-Inf, INT64_MIN, INT64_MIN}, {NaN, 0, 0},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(Round(C.X), C.Rounded) << C.X;
        EXPECT_EQ(Trunc(C.X), C.Truncated) << C.X;
    }
}

TEST(Rounding, SaturatedInt32HoldsA64BitProductToTheInt32Range)
{
    // The product is 293750498304; widening before the multiplication keeps it from overflowing
    // int.
    const std::pair<int64_t, int32_t> Cases[] = {{0, 0}, {-1876, -1876}, {INT32_MAX, INT32_MAX}, {int64_t(INT32_MAX) + 1, INT32_MAX},
                                                 {int64_t(764975256) * 384, INT32_MAX}, {int64_t(INT32_MIN) - 1, INT32_MIN}, {INT64_MIN, INT32_MIN}};
    for (const auto& [X, Held] : Cases)
        EXPECT_EQ(SaturatedInt32(X), Held) << X;
}
