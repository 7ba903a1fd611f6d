/*
 * Checks a stereo ring of two halves by moving its play cursor by hand and calling Consume
 * directly, so neither a device nor a clock is involved. The tests cover wrap-around, silence
 * while stopped, position events, refused positions, the write cursor's lead and the choice of
 * period.
 */
#include "platform/audio/StreamRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Int16 stereo frames whose left sample is the frame's index in the ring.
void FillRingIndices(TStreamRing& Ring)
{
    auto* Samples = reinterpret_cast<int16_t*>(Ring.Data());
    for (int32_t F = 0; F < 2 * Ring.HalfFrames(); ++F) {
        Samples[2 * F] = int16_t(F);
        Samples[2 * F + 1] = 0;
    }
}

} // namespace

TEST(StreamRing, ConsumesRoundTheRingAndStaysSilentWhileStopped)
{
    TStreamRing Ring;
    Ring.Setup(TStreamSampleFormat::Int16, 8);
    FillRingIndices(Ring);
    // A frame is 4 bytes and a half holds 8 frames, so this is frame 11 of 16: six frames read 11
    // to 15, wrap to 0 and leave the cursor on frame 1.
    Ring.SetPlayCursor(Ring.HalfBytes() + 3 * 4);
    std::vector<int16_t> Out(2 * 6, -1);
    Ring.Consume(Out.data(), 6);
    EXPECT_EQ(Out[0], 0) << "a stopped ring plays silence";
    EXPECT_EQ(Ring.FramesPlayed(), 0);

    Ring.Play();
    Ring.Consume(Out.data(), 6);
    EXPECT_EQ((std::vector<int16_t>{Out[0], Out[2], Out[4], Out[6], Out[8], Out[10]}),
              (std::vector<int16_t>{11, 12, 13, 14, 15, 0}));
    EXPECT_EQ(Ring.PlayCursor(), 1 * 4);
    EXPECT_EQ(Ring.FramesPlayed(), 6);
}

TEST(StreamRing, NotificationsFireWhenTheCursorReachesThem)
{
    TStreamRing Ring;
    Ring.Setup(TStreamSampleFormat::Float32, 16);
    TLightEvent E0, E1, Wake;
    const TStreamNotification Positions[2] = {{0, &E0}, {Ring.HalfBytes(), &E1}};
    ASSERT_TRUE(Ring.SetNotificationPositions(Positions, 2, &Wake));
    std::vector<float> Out(2 * 16);

    Ring.SetPlayCursor(Ring.HalfBytes());
    Ring.Play();
    EXPECT_TRUE(E1.WaitFor(0)) << "starting on a position counts as reaching it";
    EXPECT_TRUE(Wake.WaitFor(0));
    EXPECT_FALSE(E0.WaitFor(0));

    Ring.Consume(Out.data(), 8);
    // The successful waits above must have used up their signals, or E1 and Wake would still be
    // set here.
    EXPECT_FALSE(E0.WaitFor(0) || E1.WaitFor(0) || Wake.WaitFor(0));
    Ring.Consume(Out.data(), 8);
    EXPECT_TRUE(E0.WaitFor(0)) << "the ring's end is position 0";
    EXPECT_FALSE(E1.WaitFor(0));
    Ring.Consume(Out.data(), 16);
    EXPECT_TRUE(E1.WaitFor(0));
}

TEST(StreamRing, RefusesPositionsOutOfOrderOrOutsideTheRing)
{
    TStreamRing Ring;
    Ring.Setup(TStreamSampleFormat::Int16, 128);
    TLightEvent E0, E1;
    // Both offsets lie inside the 1024-byte ring, so only their order can be the reason for
    // refusal.
    const TStreamNotification Descending[2] = {{512, &E0}, {100, &E1}};
    const TStreamNotification Outside[1] = {{Ring.TotalBytes(), &E0}};
    EXPECT_FALSE(Ring.SetNotificationPositions(Descending, 2, nullptr));
    EXPECT_FALSE(Ring.SetNotificationPositions(Outside, 1, nullptr));
}

TEST(StreamRing, WriteCursorLeadsByTheDevicePeriod)
{
    TStreamRing Ring;
    Ring.Setup(TStreamSampleFormat::Int16, 256);
    Ring.SetLead(128);
    // 64 frames before the end plus a lead of 128 wraps to frame 64.
    Ring.SetPlayCursor(Ring.TotalBytes() - 4 * 64);
    EXPECT_EQ(Ring.WriteCursor(), 4 * 64);
}

TEST(StreamRing, DevicePeriodsArePowersOfTwoInsideAHalf)
{
    // 992 gives 256 because 512 exceeds half of it; 128 is the smallest period expected.
    const std::pair<int32_t, int32_t> Cases[] = {{128, 128}, {192, 128}, {256, 128}, {992, 256},
                                                 {1024, 512}, {4096, 2048}, {5000, 2048}};
    for (auto [Half, Period] : Cases)
        EXPECT_EQ(StreamPeriodFor(Half), Period) << Half;
}
