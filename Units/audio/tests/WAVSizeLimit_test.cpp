#include "Units/audio/WAVSizeLimit.h"

#include <gtest/gtest.h>

TEST(WAVSizeLimit, RoomIsWholeFramesBeforeTheLimitLessTheTail)
{
    struct TCase {
        int64_t FileSize, Tail;
        int32_t Frame;
        int64_t Limit, Want;
    } Cases[] = {
        {44, 33, 8, 1000, 920},                           // 923 rounded down to frames
        {44, 33, 6, 1000, 918},
        {44, 0, 4, 44, 0},                                // at the limit
        {990, 33, 4, 1000, 0},                            // already past it: nothing, not negative
        {44, 33, 8, WAVMaxFileSize, 4294967216},          // the 32-bit sizes still fit
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(WAVDataBytesThatFit(C.FileSize, C.Tail, C.Frame, C.Limit), C.Want) << C.FileSize << " " << C.Frame;
    EXPECT_LE(44 + WAVDataBytesThatFit(44, 33, 8) + 33 - 8, int64_t(UINT32_MAX)) << "RIFF size fits 32 bits";
}
