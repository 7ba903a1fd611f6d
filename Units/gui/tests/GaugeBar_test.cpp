/*
 * Draws gauge bars into small bitmaps and compares the result, as text, with the expected
 * pictures. The cases cover the bare frame, a fill from the left, a fill from the centre and a
 * maximum of zero.
 */
#include <gtest/gtest.h>

#include "Units/gui/GaugeBar.h"
#include "Units/gui/tests/GrayDump.h"

// In a picture a dot is background and each letter a grey level named in its first line. For 10 of
// 20 filled from the left, columns 0 to 9 of the middle row are solid and the rest shows just the
// dim frame.
TEST(GaugeBar, Pictures)
{
    // White on black in a 20 x 11 rectangle: the bar keeps rows 4 to 6.
    const struct { int32_t Value, Max; TGaugeBarFlags Flags; const char* Picture; } Cases[] = {
        {10, 20, 0,
            "a=1F b=3F\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "abbbbbbbbbbbbbbbbbba\n"
            "b..................b\n"
            "abbbbbbbbbbbbbbbbbba\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"},
        {10, 20, GB_FillValue,
            "a=8F b=FF c=9F d=3F e=1F\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "abbbbbbbbcddddddddde\n"
            "bbbbbbbbbb.........d\n"
            "abbbbbbbbcddddddddde\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"},
        {5, 20, GB_FillValue | GB_Centered,
            "a=1F b=3F c=9F d=FF\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "abbbbcddddcbbbbbbbba\n"
            "b....dddddd........b\n"
            "abbbbcddddcbbbbbbbba\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"},
        {10, 20, GB_FillValue | GB_Centered,
            "a=1F b=3F c=9F d=FF\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "abbbbbbbbccbbbbbbbba\n"
            "b........dd........b\n"
            "abbbbbbbbccbbbbbbbba\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"},
        {3, 0, GB_FillValue,
            "a=1F b=3F\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "abbbbbbbbbbbbbbbbbba\n"
            "b..................b\n"
            "abbbbbbbbbbbbbbbbbba\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"},
    };
    for (const auto& C : Cases) {
        // A new bitmap per case, so nothing drawn earlier shows through.
        TDIB B(20, 11, 32, true);
        B.FillRect(B.GetRect(), 0xFF000000, 256);
        // Centred, 5 of 20 fills from column 5 to the middle, columns 5 to 10. At 10 of 20 the
        // value is the middle itself and a mark two columns wide remains, columns 9 and 10. With a
        // maximum of 0 there is no fill even though the flag asks for it, so 3 of 0 gives the bare
        // frame.
        DrawGaugeBar(B, B.GetRect(), C.Value, C.Max, 0xFFFFFFFF, C.Flags);
        EXPECT_EQ(GrayDump(B, B.GetRect(), 0xFF000000), C.Picture) << C.Value << " of " << C.Max;
    }
}
