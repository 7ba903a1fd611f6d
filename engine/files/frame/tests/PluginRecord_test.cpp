/*
 * Pins the stored plugin record byte by byte and then its treatment of payloads that are too short
 * or too long. The expected bytes are written out by hand, so a wrong offset shared by encoder and
 * decoder still fails.
 */
#include "engine/files/frame/PluginRecord.h"

#include <gtest/gtest.h>

TEST(PluginRecord, FieldsSitAtTheirOffsetsAndRoundTrip)
{
    const TPluginRecord R = {3, 9, 0x0201FF, 0x375, 4, {-10, 20, 830, 640}};
    const auto B = EncodePluginRecord(R);
    // 0x0201FF is stored as FF 01 02 00, and -10 as F6 FF FF FF.
    const std::array<uint8_t, 52> Want = {
        3, 0, 0, 0,  9, 0, 0, 0,  0xFF, 1, 2, 0,  0, 0, 0, 0,  0x75, 3, 0, 0,  4,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xF6, 0xFF, 0xFF, 0xFF,  20, 0, 0, 0,  0x3E, 3, 0, 0,  0x80, 2, 0, 0};
    EXPECT_EQ(B, Want);
    EXPECT_EQ(DecodePluginRecord(B.data(), 52), R);
}

TEST(PluginRecord, ShortAndLongPayloads)
{
    const auto B = EncodePluginRecord({1, 2, 3, 0x10, 5, {6, 7, 8, 9}});
    // Before the flags existed an editor was open: flags read as 1.
    const TPluginRecord Old = DecodePluginRecord(B.data(), 20);
    EXPECT_EQ(Old.Flags, 1);
    EXPECT_EQ(Old.PluginType, 3);
    EXPECT_EQ(Old.EditorRect, TRect{});
    EXPECT_EQ(DecodePluginRecord(B.data(), 21).Flags, 0x10);
    // Forty bytes end right after Left at 36 to 39, so the other three edges read as 0.
    EXPECT_EQ(DecodePluginRecord(B.data(), 40).EditorRect, (TRect{6, 0, 0, 0}));
    EXPECT_EQ(DecodePluginRecord(nullptr, 0), (TPluginRecord{0, 0, 0, 1, 0, {}}));
    std::array<uint8_t, 60> Long{};
    std::copy(B.begin(), B.end(), Long.begin());
    // Byte 52 is the first one past the record and must have no effect.
    Long[52] = 0xEE;
    EXPECT_EQ(DecodePluginRecord(Long.data(), 60), DecodePluginRecord(B.data(), 52));
}
