// The channel and mixer-track records: field offsets, round trips and the conversions of older
// files as functions of the bytes and the file's version.
#include <gtest/gtest.h>

#include <vector>

#include "engine/files/StateChannelRecords.h"
#include "engine/mixer/FXTrack.h"
#include "platform/win/ByteOrder.h"

namespace {

int32_t IntAt(const uint8_t* B, int32_t Ofs) { return GetLEI32(B + Ofs); }

std::vector<uint8_t> Ints(std::initializer_list<int32_t> Values)
{
    std::vector<uint8_t> B(Values.size() * 4);
    size_t I = 0;
    for (int32_t V : Values)
        PutLE32(&B[4 * I++], uint32_t(V));
    return B;
}

TChannelParams DistinctParams()
{
    TChannelParams P;
    P.IntLevels = {1, 2, 3, 4, 5};
    P.FType = 6;
    P.OfsLevels = {7, 8, 9, 10, 11};
    P.DelayFeed = 12, P.DelayPan = 6413, P.DelayPitch = 14, P.DelayNum = 15, P.DelayTime = 16;
    P.SSTempo = 101, P.ScopeVisMode = 2, P.ScopeMultiChannel = true, P.Dummy0 = 3, P.Dummy1 = 4;
    P.SSUseRiff = false, P.FXCenterDC = true, P.DelayFlags = 5, P.Pitchable = false, P.SSNote = 102;
    P.DSParams = {103, 0.5f, 0.25f, 2, 3, 4};
    P.ArpDir = 104, P.ArpRange = 105, P.ArpChord = 106, P.ArpTime = 107, P.ArpGate = 108;
    P.ArpSlide = true, P.Dummy2 = 6, P.PortaNoGate = false, P.AddPitchToKey = true;
    P.GateTime = 109, P.LayerMinKey = 110, P.LayerMaxKey = 111, P.LayerFadeLevel = 112;
    P.FXNormalize = true, P.FXFlipY = true, P.Dummy3 = 7, P.DeclickMode = 8;
    P.FXSmoothLoopValue = 113, P.FXTrimValue = 114, P.ArpRepeat = 115, P.StretchTime = 116, P.PitchShift = 117;
    P.StretchMul = 118, P.StretchMode = 119, P.PitchRange = 120;
    return P;
}

} // namespace

TEST(StateChannelRecords, ChannelRecordsSitAtTheirOffsetsAndRoundTrip)
{
    const TChannelParams P = DistinctParams();

    const auto Levels = EncodeChanLevels(P);
    EXPECT_EQ(IntAt(Levels.data(), 0), 1);
    EXPECT_EQ(IntAt(Levels.data(), 16), 5);
    EXPECT_EQ(IntAt(Levels.data(), 20), 6);

    const auto Delay = EncodeChanDelay(P);
    EXPECT_EQ(IntAt(Delay.data(), 4), 13); // centred on 0
    EXPECT_EQ(IntAt(Delay.data(), 16), 16);

    const auto Block = EncodeChanParams(P);
    EXPECT_EQ(IntAt(Block.data(), 0), 101);
    EXPECT_EQ(Block[4], 2);
    EXPECT_EQ(Block[5], 1);
    EXPECT_EQ(Block[8], 0);
    EXPECT_EQ(Block[10], 5);
    EXPECT_EQ(IntAt(Block.data(), 12), 102);
    EXPECT_EQ(IntAt(Block.data(), 16), 103);
    EXPECT_EQ(GetLEF32(Block.data() + 20), 0.5f);
    EXPECT_EQ(IntAt(Block.data(), 40), 104);
    EXPECT_EQ(Block[60], 1);
    EXPECT_EQ(Block[61], 6);
    EXPECT_EQ(Block[63], 1);
    EXPECT_EQ(IntAt(Block.data(), 64), 109);
    EXPECT_EQ(IntAt(Block.data(), 76), 112);
    EXPECT_EQ(Block[82], 7);
    EXPECT_EQ(Block[83], 8);
    EXPECT_EQ(IntAt(Block.data(), 84), 113);
    EXPECT_EQ(IntAt(Block.data(), 108), 119);
    EXPECT_EQ(IntAt(Block.data(), 112), 120);

    const int32_t Now = StateVersion(12, 0, 0);
    TChannelParams Back;
    DecodeChanLevels(Levels.data(), Levels.size(), Back);
    const auto Ofs = EncodeChanOfsLevels(P);
    DecodeChanOfsLevels(Ofs.data(), Ofs.size(), Now, Back);
    DecodeChanDelay(Delay.data(), Delay.size(), Now, Back);
    DecodeChanParams(Block.data(), Block.size(), Back);
    EXPECT_EQ(EncodeChanLevels(Back), Levels);
    EXPECT_EQ(EncodeChanOfsLevels(Back), Ofs);
    EXPECT_EQ(EncodeChanDelay(Back), Delay);
    EXPECT_EQ(EncodeChanParams(Back), Block);
    EXPECT_EQ(Back.DelayPan, 6413);

    const TChanPoly Poly{7, 8, 9};
    const auto PolyBytes = EncodeChanPoly(Poly);
    EXPECT_EQ(PolyBytes[8], 9);
    TChanPoly PolyBack;
    DecodeChanPoly(PolyBytes.data(), PolyBytes.size(), Now, PolyBack);
    EXPECT_EQ(EncodeChanPoly(PolyBack), PolyBytes);
}

TEST(StateChannelRecords, ShortPayloadsKeepTheFieldsTheyLack)
{
    TChannelParams P;
    const auto Pan = Ints({4000});
    DecodeChanLevels(Pan.data(), Pan.size(), P);
    EXPECT_EQ(P.IntLevels.Pan, 4000);
    EXPECT_EQ(P.IntLevels.Vol, DefaultChannelLevels.Vol);
}

TEST(StateChannelRecords, EnvelopeStoresFlagsAndEnabledAsInt32s)
{
    TEnvelope E;
    E.Flags = EF_Volume | EF_LFOGlobal;
    E.Enabled = true;
    E.Predelay = 3, E.Release = 9, E.LFOShape = 14;
    E.Tension[0] = -20, E.Tension[2] = 30;
    const auto B = EncodeEnvelope(E);
    EXPECT_EQ(IntAt(B.data(), 0), EF_Volume | EF_LFOGlobal);
    EXPECT_EQ(IntAt(B.data(), 4), -1);
    EXPECT_EQ(IntAt(B.data(), 8), 3);
    EXPECT_EQ(IntAt(B.data(), 28), 9);
    EXPECT_EQ(IntAt(B.data(), 52), 14);
    EXPECT_EQ(IntAt(B.data(), 56), -20);
    EXPECT_EQ(IntAt(B.data(), 64), 30);
    TEnvelope Back;
    DecodeEnvelope(B.data(), B.size(), Back);
    EXPECT_EQ(EncodeEnvelope(Back), B);

    // Any non-zero reads as enabled; a short record moves the old log flags into the tensions.
    auto Old = Ints({EF_LogAttack | EF_LogDecay | EF_Volume, 1});
    TEnvelope Short;
    DecodeEnvelope(Old.data(), Old.size(), Short);
    EXPECT_TRUE(Short.Enabled);
    EXPECT_EQ(Short.Flags, EF_Volume);
    EXPECT_EQ(Short.Tension[etAttack], -101);
    EXPECT_EQ(Short.Tension[etDecay], -101);
}

TEST(StateChannelRecords, ChannelConversionsByVersion)
{
    // The delay: a 24-byte payload copies 20; old pans and feeds are hundredths.
    {
        TChannelParams P;
        auto B = Ints({1, 10, 3, 4, 5, 99});
        DecodeChanDelay(B.data(), B.size(), StateVersion(5, 3, 6), P);
        EXPECT_EQ(P.DelayPan, 7400);
        EXPECT_EQ(P.DelayFeed, 100);
        EXPECT_EQ(P.DelayTime, 5);
        DecodeChanDelay(B.data(), B.size(), StateVersion(3, 3, 0), P);
        EXPECT_EQ(P.DelayPitch, 30 - 1200);
    }
    {
        TChannelParams P;
        auto B = Ints({64, 100});
        DecodeChanOfsLevels(B.data(), B.size(), StateVersion(5, 3, 6), P);
        EXPECT_EQ(P.OfsLevels.Pan, 6400);
        EXPECT_EQ(P.OfsLevels.Vol, 10000);
        DecodeChanOfsLevels(B.data(), B.size(), StateVersion(5, 3, 7), P);
        EXPECT_EQ(P.OfsLevels.Pan, 64);
    }
    {
        TChanPoly P;
        auto B = Ints({1, 48});
        DecodeChanPoly(B.data(), B.size(), StateVersion(3, 5, 1), P);
        EXPECT_EQ(P.PortaTime, 1024);
    }
    struct TStretchCase {
        int32_t Version, Mode, Expected;
    };
    for (const TStretchCase& Case : {TStretchCase{StateVersion(11, 5, 12), 3, 7}, {StateVersion(11, 5, 13), 3, 3},
                                     {StateVersion(6, 1, 4), 1, 7}, {StateVersion(6, 1, 4), 3, 3},
                                     {StateVersion(11, 5, 12), 42, 5}})
        EXPECT_EQ(ConvertStretchMode(Case.Mode, Case.Version), Case.Expected) << Case.Version << " " << Case.Mode;
}

TEST(StateChannelRecords, OldKnobCurves)
{
    EXPECT_EQ(ConvertOldLogKnob(1024, 1024), 1024);
    EXPECT_EQ(ConvertOldLogKnob(0, 1024), 0);
    EXPECT_EQ(ConvertOldCentered(80), 128);
    EXPECT_EQ(ConvertOldCentered(0), 0);
    EXPECT_EQ(ConvertOldCentered(255), 255);
    EXPECT_EQ(TimeToLogKnob(48), 1024);
    EXPECT_EQ(TimeToLogKnob(0), 0);
}

TEST(StateChannelRecords, MixerTrackParamsAndRouting)
{
    TFXTrackState T;
    T.DelayMS = 12.5f, T.FlipY = true, T.ReverseStereo = false, T.EnablePlugins = true, T.Enabled = false;
    T.WantTP = false, T.DelayPost = false, T.DockSide = 2, T.Separator = true;
    const auto B = EncodeFXTrackParams(T);
    EXPECT_EQ(GetLEF32(B.data()), 12.5f);
    EXPECT_EQ(IntAt(B.data(), 4), 0x1 | 0x4 | 0x10 | (2 << 6) | 0x400);

    TFXTrackState Back;
    ASSERT_TRUE(DecodeFXTrackParams(B.data(), B.size(), false, Back));
    EXPECT_EQ(EncodeFXTrackParams(Back), B);

    TFXTrackState State;
    State.DockSide = 0;
    ASSERT_TRUE(DecodeFXTrackParams(B.data(), B.size(), true, State));
    EXPECT_EQ(State.DockSide, 0); // a mixer-track state keeps the side
    EXPECT_FALSE(DecodeFXTrackParams(B.data(), 4, false, State));
    EXPECT_FALSE(DecodeFXTrackParams(B.data(), 9, false, State));

    // The five-byte form: the delay and the post switch.
    uint8_t Five[5] = {};
    PutLE32(Five, FloatToBits(3.0f));
    TFXTrackState Old;
    ASSERT_TRUE(DecodeFXTrackParams(Five, 5, false, Old));
    EXPECT_EQ(Old.DelayMS, 3.0f);
    EXPECT_FALSE(Old.DelayPost);
    EXPECT_TRUE(Old.Enabled);

    // Routing: byte 65 of an 8.4.0 file is route 100; bytes that land past the table are dropped.
    std::vector<uint8_t> Routes(105, 0);
    Routes[3] = Routes[65] = Routes[104] = 1;
    TFXTrackState Old84;
    DecodeFXRouting(Routes.data(), Routes.size(), StateVersion(8, 4, 0), Old84);
    EXPECT_TRUE(Old84.RouteSends[3].Active);
    EXPECT_TRUE(Old84.RouteSends[100].Active);
    EXPECT_FALSE(Old84.RouteSends[65].Active);
    TFXTrackState New;
    DecodeFXRouting(Routes.data(), Routes.size(), StateVersion(8, 5, 0), New);
    EXPECT_TRUE(New.RouteSends[65].Active);
    const auto Written = EncodeFXRouting(New);
    EXPECT_EQ(std::vector<uint8_t>(Written.begin(), Written.end()), Routes);
}
