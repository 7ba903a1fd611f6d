/*
 * Checks the automation clip articulator's defaults and its saved state, comparing whole states as
 * byte strings. EditedState supplies the sample that the round-trip and damage tests load into new
 * articulators. A failed load must leave the target exactly as it was.
 */
#include "engine/channels/ACArticulator.h"
#include "engine/channels/tests/ArticulatorState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool ReadState(TACArticulator& A, const std::string& Bytes)
{
    return ReadArticulatorState(A, Bytes.data(), Bytes.size());
}

// A state that differs from the defaults in every part.
std::string EditedState()
{
    TACArticulator A;
    A.LFOIntLevel = 100;
    A.SetCombineMode(2);
    A.InitWith(0.25f);
    A.Envelope->Point_Add(2, 0.9f, 0.3f);
    A.LFO->Enabled = true;
    A.LFO->Speed = 20000;
    A.LFO->Update();
    return SavedArticulatorState(A);
}

TEST(ACArticulator, Defaults)
{
    TACArticulator A;
    EXPECT_EQ(A.LFOIntLevel, 64);
    EXPECT_EQ(A.CombineMode(), 1);
    EXPECT_FLOAT_EQ(A.LFOLevel, 0.5f);
    EXPECT_EQ(A.Envelope->ID, meidClipEnvelope);
    EXPECT_EQ(A.LFO->ID, meidClipLFO);
    EXPECT_TRUE(A.Envelope->Enabled);
    EXPECT_FALSE(A.LFO->Enabled);
    for (const TCustomMEnvelope* Curve : {static_cast<TCustomMEnvelope*>(A.Envelope.get()), static_cast<TCustomMEnvelope*>(A.LFO.get())}) {
        EXPECT_EQ(Curve->Flags, ME_TempoBased);
        EXPECT_EQ(Curve->Caps() & (MEC_SpecialPoints | MEC_Arp), 0);
        EXPECT_EQ(Curve->PointNums.Dec, -1);
        EXPECT_EQ(Curve->PointNums.SusLoop, -1);
        EXPECT_EQ(Curve->PointNums.Sus, -1);
    }
    ASSERT_EQ(A.LFO->NumPoints(), 1);
    EXPECT_EQ(A.LFO->Points[0].Level, 1.0f);
    ASSERT_EQ(A.Envelope->NumPoints(), 2);
    EXPECT_DOUBLE_EQ(A.Envelope->Point_GetTime(1), 4);
    EXPECT_FLOAT_EQ(A.Envelope->Points[0].Level, 0.5f);
    EXPECT_FLOAT_EQ(A.Envelope->Points[1].Level, 0.5f);
}

TEST(ACArticulator, StateRoundTrip)
{
    const std::string Edited = EditedState();
    // The explicit lengths matter, because the expected bytes contain zeros that would otherwise
    // end the string. The state starts with a 32-bit 1, low byte first, then LFOIntLevel (0x64 is
    // 100) and the combine mode 2.
    ASSERT_EQ(Edited.substr(0, 4), std::string("\x01\0\0\0", 4));
    ASSERT_EQ(Edited.substr(4, 5), std::string("\x64\0\0\0\x02", 5));
    TACArticulator B;
    ASSERT_TRUE(ReadState(B, Edited));
    EXPECT_EQ(SavedArticulatorState(B), Edited);
    EXPECT_EQ(B.LFOIntLevel, 100);
    EXPECT_EQ(B.CombineMode(), 2);
    EXPECT_TRUE(B.LFO->Enabled);

    std::string OtherVersion = Edited;
    // A different number in the first field is accepted on loading, and saving writes 1 there
    // again, so the result equals the unchanged state.
    OtherVersion[0] = 7;
    TACArticulator C;
    ASSERT_TRUE(ReadState(C, OtherVersion));
    EXPECT_EQ(SavedArticulatorState(C), Edited);
}

TEST(ACArticulator, DamagedStatesChangeNothing)
{
    const std::string Edited = EditedState();
    TACArticulator Fresh;
    const std::string Before = SavedArticulatorState(Fresh);
    // Stops one byte short of the full size, so each prefix is truly incomplete and has to be
    // refused.
    for (size_t Length = 0; Length < Edited.size(); ++Length) {
        TACArticulator A;
        EXPECT_FALSE(ReadState(A, Edited.substr(0, Length))) << "prefix " << Length;
        EXPECT_EQ(SavedArticulatorState(A), Before) << "prefix " << Length;
    }
    for (size_t Bit = 0; Bit < Edited.size() * 8; ++Bit) {
        std::string Flipped = Edited;
        // Flips one bit per round: Bit 10 is bit 2 of byte 1. Some flips only turn one valid value
        // into another, so a successful load is allowed here and just has to be savable.
        Flipped[Bit / 8] = char(Flipped[Bit / 8] ^ (1 << (Bit % 8)));
        TACArticulator A;
        if (!ReadState(A, Flipped))
            EXPECT_EQ(SavedArticulatorState(A), Before) << "bit " << Bit;
        else
            SavedArticulatorState(A);  // whatever loaded saves again
    }
}

}
