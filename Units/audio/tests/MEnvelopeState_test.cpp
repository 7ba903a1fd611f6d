// Fixtures: data/env_v*.bnv and data/volmap_v1.bnv are written by data/make_bnv_fixtures.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "Units/audio/MEnvelope.h"
#include "Units/audio/StreamFields.h"
#include "Units/audio/tests/MEnvelopeTestCurves.h"
#include "platform/vcl/Classes.h"
#include "testing/TempFolder.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Loads Bytes; returns the stream position afterwards, -1 when loading raised EReadError.
int64_t Load(TCustomMEnvelope& Env, const TBytes& Bytes)
{
    TReadMemoryStream S(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    try {
        Env.SaveRestoreState(S, false);
    } catch (const EReadError&) {
        // No stream position is negative, so -1 cannot be mistaken for a load that stopped early
        // without raising.
        return -1;
    }
    return S.GetPosition();
}

TBytes ReadFixture(const char* Name)
{
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream In(std::string(VN_TEST_DATA "/") + Name, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// A curve with every kind of field set.
void MakeRichEnvelope(TMEnvelope& Env)
{
    // The values are delta, level, tension, mode and ArpBreak. Later tests rely on there being
    // five points and on the ArpBreak of 1 at point 1.
    SetPoints(Env, {{0, 0.1f}, {0.75f, 1, 0.3f, 1, 1}, {1.25f, 0.4f, -0.6f, 4, 3}, {0.5f, 0.4f, 0, 10}, {2, 0, 0.9f, 11}});
    Env.Points[2].Flags = 5;
    Env.Flags = ME_TempoBased | ME_Frozen;
    Env.PointNums.Dec = 1;
    Env.ADSR[0] = 77;
    Env.ADSR[3] = 300;
    Env.SetSustain(1, 3);
}

class TVolMapCurve : public TCustomMEnvelope {
public:
    // A state is taken over only when its ID matches that of the curve, so this one must carry the
    // volume map's ID to load such a fixture.
    TVolMapCurve() { ID = meidVolMap; Default(); }
};

} // namespace

TEST(MEnvelopeState, SavedStateReadsBackToTheSameBytes)
{
    TMEnvelope Env;
    MakeRichEnvelope(Env);
    const TBytes First = SaveBytes(Env);
    // 12 bytes of header, 24 for each of the five points, 4 for the flags, 4 for the enabled
    // value, 12 for the special points and 16 for the knobs: 168 bytes.
    ASSERT_EQ(First.size(), 32 + 24 * 5 + 16u);
    TMEnvelope Copy;
    EXPECT_EQ(Load(Copy, First), static_cast<int64_t>(First.size()));
    EXPECT_EQ(SaveBytes(Copy), First);
    EXPECT_EQ(Copy.ADSR[3], 300);
    // The knob value is divided by 128, so 128 means a factor of 1 and 300 gives 2.34375.
    EXPECT_FLOAT_EQ(Copy.ADSRMul[3], 300 / 128.0f);
    EXPECT_EQ(Copy.Points[2].Flags, 5);
    EXPECT_EQ(Copy.PointNums.Sus, 3);
    EXPECT_EQ(Copy.RealSusNum, 3); // derived values are recomputed
    EXPECT_EQ(Copy.Points[4].Coef1, Env.Points[4].Coef1);

    // Header and layout, byte for byte.
    TReadMemoryStream S(First.data(), static_cast<int64_t>(First.size()));
    EXPECT_EQ(ReadInt32LE(S), 1);
    EXPECT_EQ(ReadInt32LE(S), 3);
    EXPECT_EQ(ReadInt32LE(S), 5);
    EXPECT_EQ(ReadFloat64LE(S), 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(ReadFloat64LE(S)), 0.1f);
    S.SetPosition(12 + 24 * 5);
    EXPECT_EQ(ReadUInt8(S), ME_TempoBased | ME_Frozen);
    S.SetPosition(16 + 24 * 5);
    EXPECT_EQ(ReadInt32LE(S), -1); // enabled
    // The special points follow in the order Dec, SusLoop, Sus, and after them come the knobs.
    EXPECT_EQ(ReadInt32LE(S), 1);
    EXPECT_EQ(ReadInt32LE(S), 1);
    EXPECT_EQ(ReadInt32LE(S), 3);
    EXPECT_EQ(ReadInt32LE(S), 77);
}

TEST(MEnvelopeState, OlderVersionsLoad)
{
    // Modes tells whether loading that version sets Mode, ArpBreak and Flags of the points; after
    // version 0 they are 0.
    struct Case { const char* File; bool Modes; } Cases[] = {
        {"env_v0.bnv", false}, {"env_v1.bnv", true}, {"env_v2.bnv", true}};
    for (const Case& C : Cases) {
        const TBytes Bytes = ReadFixture(C.File);
        ASSERT_FALSE(Bytes.empty()) << C.File;
        TMEnvelope Env;
        // Loading must stop exactly at the end of the file, so a wrong field size for an older
        // version shows up here.
        EXPECT_EQ(Load(Env, Bytes), static_cast<int64_t>(Bytes.size())) << C.File;
        ASSERT_EQ(Env.NumPoints(), 3);
        EXPECT_FLOAT_EQ(Env.Point_GetTime(2), 2.0);
        EXPECT_FLOAT_EQ(Env.Points[2].Level, 0.25f);
        EXPECT_FLOAT_EQ(Env.Points[1].Tension, 0.25f);
        EXPECT_EQ(Env.Points[1].Mode, C.Modes ? 3 : 0) << C.File;
        EXPECT_EQ(Env.Points[2].Mode, C.Modes ? 10 : 0) << C.File;
        EXPECT_EQ(Env.Points[1].ArpBreak, C.Modes ? 2 : 0) << C.File;
        EXPECT_EQ(Env.Points[1].Flags, C.Modes ? 7 : 0) << C.File;
        EXPECT_EQ(Env.Flags, ME_TempoBased);
        EXPECT_TRUE(Env.Enabled);
        EXPECT_EQ(Env.PointNums.Dec, 1);
        EXPECT_EQ(Env.PointNums.Sus, 2);
        EXPECT_EQ(Env.ADSR[1], 64);
    }
    // The volume map kept 64-bit deltas in version 1.
    const TBytes Map = ReadFixture("volmap_v1.bnv");
    TVolMapCurve Vol;
    EXPECT_EQ(Load(Vol, Map), static_cast<int64_t>(Map.size()));
    ASSERT_EQ(Vol.NumPoints(), 3);
    EXPECT_FLOAT_EQ(Vol.Points[2].Delta, 1.5f);
    EXPECT_EQ(Vol.Points[2].Mode, 10);
}

TEST(MEnvelopeState, ForeignKindsAndFutureVersionsChangeNothing)
{
    TMEnvelope Source, Target;
    MakeRichEnvelope(Source);
    const TBytes Before = SaveBytes(Target);
    TBytes Bytes = SaveBytes(Source);
    // Advance is how far loading reads before it gives up without raising: 4 bytes when the ID
    // differs, 8 when the ID matches but the version is 4 or -1.
    struct Case { int32_t ID, Version; int64_t Advance; } Cases[] = {{2, 3, 4}, {4, 3, 4}, {1, 4, 8}, {1, -1, 8}};
    for (const Case& C : Cases) {
        std::memcpy(Bytes.data(), &C.ID, 4);
        std::memcpy(Bytes.data() + 4, &C.Version, 4);
        EXPECT_EQ(Load(Target, Bytes), C.Advance) << C.ID << " " << C.Version;
        EXPECT_EQ(SaveBytes(Target), Before);
    }
    // Assign takes over only a curve of the same kind.
    Source.ID = meidClipEnvelope;
    Target.Assign(Source);
    EXPECT_EQ(SaveBytes(Target), Before);
    Source.ID = meidEnvelope;
    Target.Assign(Source);
    EXPECT_EQ(SaveBytes(Target), SaveBytes(Source));
}

TEST(MEnvelopeState, EveryPrefixLoadsCompletelyOrNotAtAll)
{
    TMEnvelope Source;
    MakeRichEnvelope(Source);
    // Each shorter length must raise EReadError and leave the target as it was, so loading has to
    // read the whole state before it changes the curve. Setting fields while reading would fail
    // here.
    for (const TBytes& Full : {SaveBytes(Source), ReadFixture("env_v0.bnv"), ReadFixture("env_v1.bnv")}) {
        for (size_t Len = 0; Len < Full.size(); ++Len) {
            TMEnvelope Target;
            const TBytes Before = SaveBytes(Target);
            EXPECT_EQ(Load(Target, TBytes(Full.begin(), Full.begin() + Len)), -1) << Len;
            EXPECT_EQ(SaveBytes(Target), Before) << Len;
        }
        TMEnvelope Target;
        EXPECT_EQ(Load(Target, Full), static_cast<int64_t>(Full.size()));
    }
}

TEST(MEnvelopeState, DamagedStatesAreRefused)
{
    TMEnvelope Source;
    MakeRichEnvelope(Source);
    const TBytes Good = SaveBytes(Source);
    // Works on a fresh copy of the good state, so each case carries a single fault.
    auto Patched = [&](size_t At, const void* Value, size_t Size) {
        TBytes B = Good;
        std::memcpy(B.data() + At, Value, Size);
        return B;
    };
    // The stream holds five points. The refusal has to come as EReadError, since Load catches
    // nothing else; a failed allocation for the huge count would end the test.
    const int32_t Huge = 0x7FFFFFFF, Negative = -3;
    const double NaN = std::nan(""), Inf = 1e300; // 1e300 does not fit a 32-bit float
    // Byte 8 is the point count. Point 1 starts at 12 + 24 = 36 with its delta, and its level
    // follows at 44.
    const TBytes Damaged[] = {Patched(8, &Huge, 4), Patched(8, &Negative, 4), Patched(12 + 24 + 8, &NaN, 8),
                              Patched(12 + 24, &Inf, 8)};
    for (const TBytes& Bad : Damaged) {
        TMEnvelope Target;
        const TBytes Before = SaveBytes(Target);
        EXPECT_EQ(Load(Target, Bad), -1);
        EXPECT_EQ(SaveBytes(Target), Before);
    }
    // A special point past the points is dropped rather than followed.
    const int32_t Past = 9;
    TMEnvelope Target;
    // Byte 20 + 120 + 8 = 148 holds Sus. Index 9 is past the last point, 4, so it becomes -1 while
    // SusLoop stays 1.
    EXPECT_GT(Load(Target, Patched(20 + 24 * 5 + 8, &Past, 4)), 0);
    EXPECT_EQ(Target.PointNums.Sus, -1);
    EXPECT_EQ(Target.PointNums.SusLoop, 1);
    TMEnvParams P;
    Target.Params_Init(P);
    Target.Params_Process(P, 100);
    EXPECT_EQ(P.Mode, mmDecay); // loops over the points up to the last
}

TEST(MEnvelopeState, CapsDecideWhatIsTakenOver)
{
    TMEnvelope Source;
    MakeRichEnvelope(Source);
    const TBytes Bytes = SaveBytes(Source);
    struct Case { TME_Caps Without; bool Arp, Special, Decay; } Cases[] = {
        {MEC_Arp, false, true, true}, {MEC_SpecialPoints, true, false, true}, {MEC_Decay, true, true, false}};
    for (const Case& C : Cases) {
        TMEnvelope Target;
        Target.FCaps &= ~C.Without;
        // A missing capability does not shorten the read: the position still ends up behind the
        // whole state.
        EXPECT_EQ(Load(Target, Bytes), static_cast<int64_t>(Bytes.size()));
        EXPECT_EQ(Target.Points[1].ArpBreak, C.Arp ? 1 : 0);
        EXPECT_EQ(Target.PointNums.Sus, C.Special ? 3 : -1);
        // Dec is a special point that also belongs to the decay, so it needs both capabilities.
        EXPECT_EQ(Target.PointNums.Dec, C.Special && C.Decay ? 1 : -1);
        EXPECT_EQ(Target.ADSR[3], C.Decay ? 300 : 128); // the knobs are skipped, not read
    }
}

TEST(MEnvelopeState, MaxTimeFitsTheLoadedCurve)
{
    TMEnvelope Source;
    // Deltas of 1 and 3 put the points at times 1 and 4. MaxTime 1 then scales the times by 1/4,
    // to 0.25 and 1.
    SetPoints(Source, {{1, 0.5f}, {3, 1}});
    Source.Update();
    TMEnvelope Target;
    Target.MaxTime = 1;
    Load(Target, SaveBytes(Source));
    ASSERT_EQ(Target.NumPoints(), 3); // a point at 0 in front of the late first point
    EXPECT_FLOAT_EQ(Target.Points[0].Level, 0.5f);
    EXPECT_FLOAT_EQ(Target.Point_GetTime(1), 0.25);
    EXPECT_FLOAT_EQ(Target.GetLength(), 1);

    // A state without points still gives a usable curve: two points that span the full MaxTime of
    // 2.
    Source.ClearPoints();
    TMEnvelope Empty;
    Empty.MaxTime = 2;
    Load(Empty, SaveBytes(Source));
    ASSERT_EQ(Empty.NumPoints(), 2);
    EXPECT_FLOAT_EQ(Empty.GetLength(), 2);
    EXPECT_FLOAT_EQ(Empty.Points[1].Level, 1);
}

TEST(MEnvelopeState, BnvFiles)
{
    const vntest::TTempFolder Temp;
    const std::filesystem::path Dir = Temp.Folder;
    const std::filesystem::path File = Dir / "curve.bnv";
    TMEnvelope Env;
    MakeRichEnvelope(Env);
    std::filesystem::path::string_type Name = File.native();
    // Turns each native character into one UTF-16 unit, which holds for an ASCII path.
    const std::u16string Name16(Name.begin(), Name.end());
    ASSERT_TRUE(Env.SaveRestoreState_File(Name16, true));
    std::ifstream In(File, std::ios::binary);
    // The file is the bare state, without a header of its own.
    EXPECT_EQ(TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()), SaveBytes(Env));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1); // no temporary left

    TMEnvelope Loaded;
    EXPECT_TRUE(Loaded.SaveRestoreState_File(Name16, false));
    EXPECT_EQ(SaveBytes(Loaded), SaveBytes(Env));

    TMEnvelope Untouched;
    const TBytes Before = SaveBytes(Untouched);
    // File errors are reported by the return value, for a missing source as for a missing target
    // folder, and neither attempt alters the curve.
    EXPECT_FALSE(Untouched.SaveRestoreState_File(Name16 + u".missing", false));
    EXPECT_FALSE(Untouched.SaveRestoreState_File(u"/nonexistent-folder/x.bnv", true));
    EXPECT_EQ(SaveBytes(Untouched), Before);
}
