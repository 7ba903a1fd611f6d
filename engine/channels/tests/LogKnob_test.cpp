#include "engine/channels/LogKnob.h"

#include <cstdint>

#include <gtest/gtest.h>

// The values come from python3 with every step rounded to float32 (struct.pack('f', x)),
// rounding half to even at the end.
TEST(LogKnob, SinglePrecisionTable)
{
    struct TCase {
        int32_t Time, Knob;
    };
    const TCase ToKnob[] = {{0, 0}, {1, 134}, {2, 228}, {3, 300}, {6, 450}, {12, 626}, {24, 820}, {36, 938},
                            {47, 1018}, {48, 1024}, {96, 1234}, {192, 1446}, {480, 1729}, {4800, 2443},
                            {1000000, 4102}, {-5, 0}};
    for (const TCase& C : ToKnob)
        EXPECT_EQ(TimeToLogKnob(C.Time), C.Knob) << C.Time;
    const TCase ToTime[] = {{0, 0}, {0, 1}, {1, 100}, {2, 256}, {8, 512}, {16, 700}, {44, 1000}, {48, 1023},
                            {48, 1024}, {192, 1446}, {1344, 2048}, {981120, 4096}, {449950848, 6000},
                            {1 << 30, 12400}, {1 << 30, 65535}, {0, -1}};
    for (const TCase& C : ToTime)
        EXPECT_EQ(LogKnobToTime(C.Knob), C.Time) << C.Knob;
    EXPECT_EQ(LogKnobToTicks(1024, 24), 24);
}
