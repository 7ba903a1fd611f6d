// The channel and mixer-track records: field offsets, round trips and the conversions of older
// files as functions of the bytes and the file's version.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/files/StateChannelRecords.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/KV720.h"
#include "platform/win/ByteOrder.h"
#include "engine/channels/LogKnob.h"

namespace {

// Encodes channel, envelope and mixer-track records into bytes, checks single bytes and 32-bit
// words at fixed offsets, and decodes the bytes again. Round trips are compared by encoding the
// decoded record a second time, so one comparison covers the whole stored form. The version tests
// feed one set of bytes to a decoder under neighbouring version numbers and expect a converted
// value on one side and the stored value on the other. Records for old files are built by hand as
// little-endian words, or by encoding a current record whose values are chosen to show a
// conversion.
int32_t IntAt(const uint8_t* B, int32_t Ofs) { return GetLEI32(B + Ofs); }

// Builds a payload by hand, four little-endian bytes per value, so a test decides both the
// contents and the length. Two values give 8 bytes, which a decoder sees as a record that ends
// after its second field.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> Values)
{
    std::vector<uint8_t> B(Values.size() * 4);
    size_t I = 0;
    for (int32_t V : Values)
        PutLE32(&B[4 * I++], uint32_t(V));
    return B;
}

// Gives neighbouring fields different values where their type allows, so two fields swapped in a
// record show up as a wrong number at an offset. The version tests start from this record too, so
// changing a number here also changes what they expect, such as Dummy2 = 6 or LayerMaxKey = 111.
TChannelParams DistinctParams()
{
    TChannelParams P;
    P.IntLevels = {1, 2, 3, 4, 5};
    P.FType = 6;
    P.OfsLevels = {7, 8, 9, 10, 11};
    // The delay pan is held 6400 higher in memory than in the record, so 6413 is written as 13.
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

    // Runs of single bytes lie between the 32-bit words: bytes 4 to 11 hold eight one-byte fields,
    // so SSNote follows at 12, and bytes 60 to 63 hold four more before GateTime at 64. A field
    // added or widened in the middle would move what follows it and break existing files.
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

    // At this version the decoders take the stored values without the conversions for older files,
    // which the byte-for-byte comparisons below depend on.
    const int32_t Now = StateVersion(12, 0, 0);
    // Four decoders fill one record between them, each setting its own part. Whatever they failed
    // to restore would keep its default and show as a difference when Back is encoded.
    TChannelParams Back;
    DecodeChanLevels(Levels.data(), Levels.size(), Back);
    const auto Ofs = EncodeChanOfsLevels(P);
    DecodeChanOfsLevels(Ofs.data(), Ofs.size(), Now, Back);
    DecodeChanDelay(Delay.data(), Delay.size(), Now, Back);
    DecodeChanParams(Block.data(), Block.size(), Now, {}, Back, nullptr);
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

// A 4-byte payload reaches only the pan, the first word. The volume must then keep what the record
// held before decoding, here the default, so callers have to pass in a record that is already
// initialised.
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
    // Enabled is written as -1, with all 32 bits set, not as 1. The decoder accepts either form,
    // as the hand-built record with a 1 shows further down.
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
    // The two log flags are cleared once they have been turned into tensions, leaving only
    // EF_Volume. The 8-byte record ends long before the tensions at byte 56, and so the flags are
    // the only source for the -101.
    EXPECT_EQ(Short.Flags, EF_Volume);
    EXPECT_EQ(Short.Tension[etAttack], -101);
    EXPECT_EQ(Short.Tension[etDecay], -101);
}

TEST(StateChannelRecords, ChannelConversionsByVersion)
{
    // The delay: a 24-byte payload copies 20; old pans and feeds are hundredths.
    {
        TChannelParams P;
        // At 5.3.6 the feed becomes 1 x 100 = 100 and the pan 10 x 100 + 6400 = 7400. The sixth
        // word, 99, belongs to no field. At 3.3.0 the pitch is converted as well: 3 x 10 - 1200 =
        // -1170.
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
        // The last version scaled by 100 is 5.3.6. One step later the same 64 is taken as it
        // stands.
        auto B = Ints({64, 100});
        DecodeChanOfsLevels(B.data(), B.size(), StateVersion(5, 3, 6), P);
        EXPECT_EQ(P.OfsLevels.Pan, 6400);
        EXPECT_EQ(P.OfsLevels.Vol, 10000);
        DecodeChanOfsLevels(B.data(), B.size(), StateVersion(5, 3, 7), P);
        EXPECT_EQ(P.OfsLevels.Pan, 64);
    }
    {
        TChanPoly P;
        // The second word is a time on the old scale, and 48 lands on 1024, the same point that
        // TimeToLogKnob gives for 48.
        auto B = Ints({1, 48});
        DecodeChanPoly(B.data(), B.size(), StateVersion(3, 5, 1), P);
        EXPECT_EQ(P.PortaTime, 1024);
    }
    struct TStretchCase {
        int32_t Version, Mode, Expected;
    };
    // Up to 6.1.4 a mode is first raised by 4 and then goes through the table that applies up to
    // 11.5.12. So 1 becomes 5 and then 7, while 3 becomes 7 and then 3. A mode of 42 ends as 5,
    // and from 11.5.13 the stored mode is kept.
    for (const TStretchCase& Case : {TStretchCase{StateVersion(11, 5, 12), 3, 7}, {StateVersion(11, 5, 13), 3, 3},
                                     {StateVersion(6, 1, 4), 1, 7}, {StateVersion(6, 1, 4), 3, 3},
                                     {StateVersion(11, 5, 12), 42, 5}})
        EXPECT_EQ(ConvertStretchMode(Case.Mode, Case.Version), Case.Expected) << Case.Version << " " << Case.Mode;
}

TEST(StateChannelRecords, ParamBlockConversionsByVersion)
{
    TChannelParams Stored = DistinctParams();
    Stored.ScopeVisMode = 5, Stored.Dummy0 = 3, Stored.Dummy1 = 4; // with ScopeMultiChannel, bytes 4..7
    Stored.PortaNoGate = true;
    // The two times lie beyond opposite ends of the limits: for 3.5.1 the 134 from ArpTime is
    // raised to 450 and the 2671 from GateTime is lowered to 1447. PortaNoGate is set above so
    // that its clearing at 3.3.3 can be seen.
    Stored.ArpTime = 1, Stored.GateTime = 10000, Stored.StretchMode = 3;
    const auto Block = EncodeChanParams(Stored);
    TKV720 Synth;
    // These reach the channel only through the version 3.5.1 conversion: the cutoff and resonance
    // are doubled, 50 to 100 and 7 to 14, and replace the levels the channel had.
    Synth.Reserved3 = 16, Synth.OldFCut = 50, Synth.OldFRes = 7;

    using TField = int32_t (*)(const TChannelParams&);
    // Lambdas without captures convert to plain function pointers, so a table row can name the
    // field it checks. Bools and bytes are widened to int32_t to share one signature.
    const TField Dummy2 = [](const TChannelParams& P) { return int32_t(P.Dummy2); };
    const TField PortaNoGate = [](const TChannelParams& P) { return int32_t(P.PortaNoGate); };
    const TField AddPitchToKey = [](const TChannelParams& P) { return int32_t(P.AddPitchToKey); };
    const TField ArpSlide = [](const TChannelParams& P) { return int32_t(P.ArpSlide); };
    const TField ArpTime = [](const TChannelParams& P) { return P.ArpTime; };
    const TField GateTime = [](const TChannelParams& P) { return P.GateTime; };
    const TField FCut = [](const TChannelParams& P) { return P.IntLevels.FCut; };
    const TField FRes = [](const TChannelParams& P) { return P.IntLevels.FRes; };
    const TField Vol = [](const TChannelParams& P) { return P.IntLevels.Vol; };
    const TField Pan = [](const TChannelParams& P) { return P.IntLevels.Pan; };
    const TField ScopeVisMode = [](const TChannelParams& P) { return int32_t(P.ScopeVisMode); };
    const TField ScopeMulti = [](const TChannelParams& P) { return int32_t(P.ScopeMultiChannel); };
    const TField Dummy0 = [](const TChannelParams& P) { return int32_t(P.Dummy0); };
    const TField Dummy1 = [](const TChannelParams& P) { return int32_t(P.Dummy1); };
    const TField StretchMode = [](const TChannelParams& P) { return P.StretchMode; };
    const TField LayerMaxKey = [](const TChannelParams& P) { return P.LayerMaxKey; };
    struct TCase {
        int32_t Version;
        bool WithSynth;
        TField Field;
        int32_t Expected;
    };
    // Most rows come in pairs around a boundary, the last version that is converted and the first
    // that is not. A conversion moved by a single version therefore fails one of the two.
    const TCase Cases[] = {
        {StateVersion(3, 3, 3), false, Dummy2, 0},
        {StateVersion(3, 3, 3), false, PortaNoGate, 0},
        {StateVersion(3, 3, 3), false, AddPitchToKey, 0},
        {StateVersion(3, 3, 3), false, ArpSlide, 1},
        {StateVersion(3, 3, 4), false, Dummy2, 6},
        {StateVersion(3, 3, 4), false, PortaNoGate, 1},
        {StateVersion(3, 3, 4), false, AddPitchToKey, 1},
        // Time knobs, limited: 1 gives 134, 10000 gives 2671.
        {StateVersion(3, 5, 1), false, ArpTime, 450},
        {StateVersion(3, 5, 1), false, GateTime, 1447},
        {StateVersion(3, 5, 2), false, ArpTime, 1},
        {StateVersion(3, 5, 2), false, GateTime, 10000},
        // A bass synth's gate (16 x 48 div 256 = 3 gives 300, not limited) and filter; it keeps
        // its porta switch past the clearing of 3.3.4.
        {StateVersion(3, 3, 3), true, PortaNoGate, 1},
        {StateVersion(3, 5, 1), true, GateTime, 300},
        {StateVersion(3, 5, 1), true, FCut, 100},
        {StateVersion(3, 5, 1), true, FRes, 14},
        {StateVersion(3, 5, 2), true, GateTime, 10000},
        {StateVersion(3, 5, 2), true, FCut, 4},
        {StateVersion(5, 3, 6), false, Vol, 200},
        {StateVersion(5, 3, 6), false, Pan, 100},
        {StateVersion(5, 3, 7), false, Vol, 2},
        {StateVersion(6, 4, 0), false, ScopeVisMode, 0},
        {StateVersion(6, 4, 0), false, ScopeMulti, 0},
        {StateVersion(6, 4, 0), false, Dummy0, 0},
        {StateVersion(6, 4, 0), false, Dummy1, 0},
        {StateVersion(6, 4, 1), false, ScopeVisMode, 5},
        {StateVersion(6, 4, 1), false, ScopeMulti, 1},
        {StateVersion(6, 4, 1), false, Dummy0, 3},
        {StateVersion(6, 4, 1), false, Dummy1, 4},
        {StateVersion(6, 1, 4), false, StretchMode, 3}, // 3 + 4, then the table
        {StateVersion(6, 1, 5), false, StretchMode, 7},
        {StateVersion(11, 5, 12), false, StretchMode, 7},
        {StateVersion(11, 5, 13), false, StretchMode, 3},
        {StateVersion(1, 0, 0), true, LayerMaxKey, 111},
    };
    for (const TCase& Case : Cases) {
        TChannelParams P;
        // The param block does not contain these levels, yet decoding it converts them: at 5.3.6
        // pan 1 becomes 100 and volume 2 becomes 200. The levels must therefore be in place before
        // DecodeChanParams runs. They are set anew for each row so that no scaling carries over.
        P.IntLevels = {1, 2, 3, 4, 5};
        // A null synth stands for a channel without the bass synth, whose gate, filter and porta
        // rules then do not apply.
        const TChanParamsSources From{Case.WithSynth ? &Synth : nullptr};
        DecodeChanParams(Block.data(), Block.size(), Case.Version, From, P, nullptr);
        // Case is a reference into the array, so subtracting the array's start gives the row
        // number for the failure message.
        EXPECT_EQ(Case.Field(P), Case.Expected) << "case " << &Case - Cases << ", version " << Case.Version;
    }
}

TEST(StateChannelRecords, ParamBlocksBefore220HoldTheVolumeRelease)
{
    // 7875 samples are 39.5 ticks at 196.875 samples a tick, half a tick counted off as the song
    // converts its positions; x 280 / 140 BPM = 79.
    const TChanParamsSources From{nullptr, 196.875, 98.4375, 140};
    struct TCase {
        int32_t Version, Release;
        bool Taken;
    };
    for (const TCase& Case : {TCase{StateVersion(2, 1, 9), 7875, true}, {StateVersion(2, 1, 9), 255, false},
                              {StateVersion(2, 2, 0), 7875, false}}) {
        auto Block = EncodeChanParams(TChannelParams{});
        // Overwrites bytes 4 to 7, which newer blocks use for the two scope fields and two
        // dummies. The same four bytes are one 32-bit release in a block before 2.2.0.
        PutLE32(&Block[4], uint32_t(Case.Release));
        TEnvelope Env;
        // Non-zero values make both outcomes visible: a release that is taken has to clear attack
        // and hold, and one that is not taken has to leave the envelope's encoded bytes as they
        // were.
        Env.Attack = 1234, Env.Hold = 5, Env.Sustain = 7, Env.Release = 9;
        const auto Before = EncodeEnvelope(Env);
        TChannelParams P;
        DecodeChanParams(Block.data(), Block.size(), Case.Version, From, P, &Env);
        if (!Case.Taken) {
            EXPECT_EQ(EncodeEnvelope(Env), Before) << Case.Version << " " << Case.Release;
            continue;
        }
        EXPECT_TRUE(Env.Enabled);
        EXPECT_EQ(Env.Attack, 0);
        EXPECT_EQ(Env.Hold, 0);
        // With no attack or hold and the sustain at 128, the old release becomes the part of the
        // envelope that shapes the sound.
        EXPECT_EQ(Env.Sustain, 128);
        EXPECT_EQ(Env.Release, EnvTimeToValue(79));
    }
}

TEST(StateChannelRecords, HugeValuesWrapAsThe32BitNumbersOfTheFile)
{
    constexpr int32_t Max = INT32_MAX; // x 100 wraps to -100, x 10 to -10, x 2 to -2
    // INT32_MAX is 2^31 - 1, and an even factor turns the 2^31 part into a multiple of 2^32, which
    // drops out: x 100 leaves -100. Signed overflow is undefined in C++, so the conversions have
    // to calculate in a way that wraps.
    TChannelParams P;
    P.IntLevels.Vol = Max;
    const auto Block = EncodeChanParams(P);
    DecodeChanParams(Block.data(), Block.size(), StateVersion(5, 3, 6), {}, P, nullptr);
    EXPECT_EQ(P.IntLevels.Vol, -100);
    TKV720 Synth;
    Synth.OldFCut = Max;
    DecodeChanParams(Block.data(), Block.size(), StateVersion(3, 5, 1), {&Synth}, P, nullptr);
    EXPECT_EQ(P.IntLevels.FCut, -2);

    const auto Ofs = Ints({Max, Max});
    DecodeChanOfsLevels(Ofs.data(), Ofs.size(), StateVersion(5, 3, 6), P);
    EXPECT_EQ(P.OfsLevels.Pan, -100);
    EXPECT_EQ(P.OfsLevels.Vol, -100);

    const auto Delay = Ints({Max, Max, Max});
    DecodeChanDelay(Delay.data(), Delay.size(), StateVersion(3, 3, 0), P);
    EXPECT_EQ(P.DelayFeed, -100);
    EXPECT_EQ(P.DelayPan, -100 + 6400);
    EXPECT_EQ(P.DelayPitch, -10 - 1200);
    DecodeChanDelay(Delay.data(), Delay.size(), StateVersion(12, 0, 0), P);
    // The centring wraps as well: INT32_MAX + 6400 passes the top and arrives at INT32_MIN + 6399.
    EXPECT_EQ(P.DelayPan, INT32_MIN + 6399);
    // With no bytes to read, taking 6400 off this pan goes one below INT32_MIN and wraps to
    // INT32_MAX. Adding it back must wrap again to restore the same number.
    DecodeChanDelay(Delay.data(), 0, StateVersion(12, 0, 0), P); // the kept pan moves back and forth
    EXPECT_EQ(P.DelayPan, INT32_MIN + 6399);
}

TEST(StateChannelRecords, OldKnobCurves)
{
    // The old curves keep their end points, so a knob at zero or at its maximum does not move when
    // converted. In between they bend: the centred one takes 80 to 128.
    EXPECT_EQ(ConvertOldLogKnob(1024, 1024), 1024);
    EXPECT_EQ(ConvertOldLogKnob(0, 1024), 0);
    EXPECT_EQ(ConvertOldCentered(80), 128);
    EXPECT_EQ(ConvertOldCentered(0), 0);
    EXPECT_EQ(ConvertOldCentered(255), 255);
    EXPECT_EQ(TimeToLogKnob(48), 1024);
    EXPECT_EQ(TimeToLogKnob(0), 0);
    // Old files' words of any size: the curve's logarithm stays defined.
    EXPECT_EQ(TimeToLogKnob(INT32_MAX), 6486);
    EXPECT_EQ(TimeToLogKnob(-1000), 0);
    EXPECT_EQ(TimeToLogKnob(INT32_MIN), 0);
}

TEST(StateChannelRecords, MixerTrackParamsAndRouting)
{
    TFXTrackState T;
    T.DelayMS = 12.5f, T.FlipY = true, T.ReverseStereo = false, T.EnablePlugins = true, T.Enabled = false;
    T.WantTP = false, T.DelayPost = false, T.DockSide = 2, T.Separator = true;
    const auto B = EncodeFXTrackParams(T);
    EXPECT_EQ(GetLEF32(B.data()), 12.5f);
    // The switches share one word after the delay, with the dock side stored as a number from bit
    // 6 up, so side 2 appears as 0x80.
    EXPECT_EQ(IntAt(B.data(), 4), 0x1 | 0x4 | 0x10 | (2 << 6) | 0x400);

    TFXTrackState Back;
    ASSERT_TRUE(DecodeFXTrackParams(B.data(), B.size(), false, Back));
    EXPECT_EQ(EncodeFXTrackParams(Back), B);

    TFXTrackState State;
    // The side differs from the 2 in the bytes, otherwise keeping it and reading it would look the
    // same.
    State.DockSide = 0;
    ASSERT_TRUE(DecodeFXTrackParams(B.data(), B.size(), true, State));
    EXPECT_EQ(State.DockSide, 0); // a mixer-track state keeps the side
    // The length selects the form of the record. Lengths 4 and 9 match neither form, and the
    // decoder reports this by returning false.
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
    // Byte 3 keeps its place in both versions, while byte 65 moves up by 35 in the 8.4.0 file. The
    // same shift would take byte 104 to 139, beyond the 105 routes that EncodeFXRouting writes.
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
