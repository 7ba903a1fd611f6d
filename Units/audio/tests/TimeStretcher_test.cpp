/*
 * Tests the time stretcher and the sample-level stretch built on it, first against scripted
 * engines and at the end against the real one. The StandInEngine fixture installs factories that
 * build TStandInV2 or TStandInV3, thin adapters that forward to a TStandIn holding the behaviour
 * and the recorded calls. An engine enters itself in Made when it is built and leaves on
 * destruction, so a test finds the newest live one at Made.back(). FailAfter and Runs are static,
 * so a test can set the one before an engine exists and read the other after it is gone.
 */
#include "Units/audio/TimeStretcher.h"

#include <gtest/gtest.h>

#include "Units/audio/WAV.h"
#include "Units/audio/tests/DrumLoop.h"
#include "Units/base/MessageBoxHook.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

// A deterministic stand-in engine: each block spreads the frames it was fed over the block
// (nearest frame), the flush hands out two more blocks of the last frame, and with FailAfter set
// it throws on that block.
struct TStandIn {
    int32_t Block = 0, Chans = 0;
    // Code and V3 keep what the factory was asked for, so a test can check which engine generation
    // and mode code a stretch mode led to.
    int8_t Code = 0;
    bool V3 = false;
    double Stretch = 1;
    double Carry = 0;
    int32_t Flushes = 0;
    int32_t Blocks = 0;
    // The hold switches in call order. A redundant switch would show up here as an extra entry.
    std::vector<bool> Holds;

    // Input frames for the next block. The fraction that floor drops is carried over, so the input
    // consumed does not drift from the stretch factor: with Block 256 and Stretch 1.5 the first
    // call wants 170.67 and returns 170, the second wants 171.33 and returns 171. At extreme
    // stretches the floor can be 0; the result is still 1, because Process needs a frame to
    // repeat.
    int32_t Needed()
    {
        const double Want = Block / Stretch + Carry;
        const int32_t n = int32_t(std::floor(Want));
        Carry = Want - n;
        return std::max(n, 1);
    }
    void Process(TVSTInput* In, int32_t n, TVSTInput* Out)
    {
        // Blocks is compared before it is counted, so FailAfter = 3 lets three blocks through and
        // throws on the fourth call. Any negative value turns this off.
        if (FailAfter >= 0 && Blocks == FailAfter)
            throw std::runtime_error("engine failure");
        ++Blocks;
        // The input is copied first, so Out may point at the same buffers as In without spoiling
        // frames still to be read. Right is touched only with more than one channel.
        std::vector<float> L(In->Left, In->Left + n), R;
        if (Chans > 1)
            R.assign(In->Right, In->Right + n);
        for (int32_t k = 0; k < Block; ++k) {
            // With n = 128 and Block = 256 each input frame fills two output frames, and k = 255
            // reads frame 127. The product is taken in 64 bits so that it can't overflow. n must
            // be at least 1, or the index would be -1.
            const int32_t i = std::min(n - 1, int32_t(int64_t(k) * n / Block));
            Out->Left[k] = L[size_t(i)];
            if (Chans > 1)
                Out->Right[k] = R[size_t(i)];
        }
    }
    int32_t Flush(TVSTInput* Out)
    {
        // The post-increment lets two calls deliver a block and makes later ones return 0, which
        // tells the caller that the tail is over. The blocks hold a constant 0.5, a level that can
        // be mistaken neither for silence nor for the -7 that the tests fill buffers with.
        if (Flushes++ >= 2)
            return 0;
        for (int32_t k = 0; k < Block; ++k) {
            Out->Left[k] = 0.5f;
            if (Chans > 1)
                Out->Right[k] = 0.5f;
        }
        return Block;
    }
    // Without this a second run would start with the old fraction and a flush that is already used
    // up. Blocks and Holds stay, as they record the engine's whole life.
    void Reset() { Carry = 0, Flushes = 0; }
    static inline int32_t FailAfter = -1;
    static inline int32_t Runs = 0; // factor settings without a curve: one per run
};

// Engines alive now, oldest first. The pointers lead into the heap objects made by Make, so an
// engine has to take itself out before it goes.
std::vector<TStandIn*> Made;

// Adapter for the version 3 interface. Calls that change what a test can observe go to S; the rest
// return neutral values. The pitch factor is ignored, so these engines can prove lengths, levels
// and call order but nothing about pitch.
class TStandInV3 final : public TElastiqueProV3Intf {
public:
    TStandIn S;
    void DestroyObject() override { delete this; }
    const char* GetVersion(int32_t) override { return "test"; }
    const char* GetBuildDate() override { return ""; }
    int32_t ProcessData(TVSTInput* In, int32_t n, TVSTInput* Out) override { S.Process(In, n, Out); return S.Block; }
    int32_t GetFramesNeeded2(int32_t) override { return S.Needed(); }
    int32_t GetFramesNeeded() override { return S.Needed(); }
    int32_t GetMaxFramesNeeded() override { return 0; }
    int32_t SetStretchQPitchFactor(float&, float, TElBool) override { return 0; }
    int32_t SetStretchPitchQFactor(float St, float&, TElBool) override { S.Stretch = St; ++TStandIn::Runs; return 0; }
    int32_t SetEnvelopeFactor(float) override { return 0; }
    int32_t SetEnvelopeOrder(int32_t) override { return 0; }
    void Reset() override { S.Reset(); }
    int32_t FlushBuffer(TVSTInput* Out) override { return S.Flush(Out); }
    int32_t GetFramesBuffered() override { return 0; }
    int32_t SetStereoInputMode(int32_t) override { return 0; }
    double GetCurrentTimePos() override { return 0; }
    int32_t SetHold(TElBool H, TElBool) override { S.Holds.push_back(H != 0); return 0; }
private:
    // Private, so that DestroyObject is the way to delete the engine and a stack instance does not
    // compile.
    ~TStandInV3() { std::erase(Made, &S); }
};

// The same adapter for the version 2 interface. It has no hold call, so S.Holds stays empty here.
class TStandInV2 final : public TElastiqueProIf {
public:
    TStandIn S;
    void DestroyObject() override { delete this; }
    int32_t ProcessData(TVSTInput* In, int32_t n, TVSTInput* Out) override { S.Process(In, n, Out); return S.Block; }
    int32_t GetFramesNeededMod(int32_t) override { return S.Needed(); }
    int32_t GetFramesNeeded() override { return S.Needed(); }
    int32_t SetStretchQPitchFactor_Old(float&, float) override { return 0; }
    int32_t SetStretchPitchQFactor_Old(float, float&) override { return 0; }
    void Reset() override { S.Reset(); }
    int32_t FlushBuffer(TVSTInput* Out) override { return S.Flush(Out); }
    int32_t GetFramesBuffered() override { return 0; }
    int32_t SetStereoInputMode(int32_t) override { return 0; }
    int32_t SetEnvelopeFactor(float) override { return 0; }
    int32_t SetEnvelopeOrder(int32_t) override { return 0; }
    const char* GetVersionString() override { return "test"; }
    const char* GetBuildDateString() override { return ""; }
    int32_t GetMaxFramesNeeded(float, float) override { return 0; }
    double GetCurrentTimePos() override { return 0; }
    int32_t SetStretchQPitchFactor(float&, float, TElBool) override { return 0; }
    int32_t SetStretchPitchQFactor(float St, float&, TElBool) override { S.Stretch = St; ++TStandIn::Runs; return 0; }
private:
    ~TStandInV2() { std::erase(Made, &S); }
};

// Fills in the TStandIn before the engine is handed out, since Block feeds both the frame demand
// and the copy loops. The caller owns the result and ends it with DestroyObject.
template <class T>
T* Make(int32_t B, int32_t C, int8_t M, bool V3)
{
    auto* E = new T;
    E->S.Block = B, E->S.Chans = C, E->S.Code = M, E->S.V3 = V3;
    Made.push_back(&E->S);
    return E;
}

TElastiqueFactories StandInFactories()
{
    TElastiqueFactories F;
    F.ElPro = [](int32_t B, int32_t C, float, int8_t M) -> TElastiqueProIf* { return Make<TStandInV2>(B, C, M, false); };
    F.ElProDirect = F.ElPro;
    F.ElProV3 = [](int32_t B, int32_t C, float, int8_t M, float) -> TElastiqueProV3Intf* {
        return Make<TStandInV3>(B, C, M, true);
    };
    F.ElProV3Direct = F.ElProV3;
    return F;
}

TElastiqueFactories MissingFactories() { return {}; }

class StandInEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TElastiqueFactories F = StandInFactories();
        InstallElastiqueFactories(&F);
        TStandIn::FailAfter = -1;
        // Drops messages left by earlier tests, so that a test counting message boxes sees its
        // own.
        TakeShownMessageBoxes();
    }
    void TearDown() override
    {
        InstallElastiqueFactories(nullptr);
    }
};

// Test signal between 0.25 and 0.49 (0.25 + 96 / 400), so no source sample equals 0 or the -7
// marker. The index runs over samples rather than frames, which gives the two channels different
// values.
std::vector<float> RampInterleaved(int32_t Frames, int32_t Chans)
{
    std::vector<float> V(size_t(Frames) * Chans);
    for (size_t i = 0; i < V.size(); ++i)
        V[i] = 0.25f + float(i % 97) / 400;
    return V;
}

TEST_F(StandInEngine, EveryModeWritesExactlyTheDestinationLength)
{
    // 1537 is six blocks of 256 and one frame more, so the last block must be cut; 7 to 5000 needs
    // less than one source frame per block; with 0 source frames the destination must still be
    // filled.
    const struct { int32_t Source, Dest; } Lengths[] = {{1000, 1000}, {1000, 1537}, {1000, 333}, {7, 5000}, {0, 700}};
    for (int32_t Mode = 1; Mode <= 9; ++Mode)
        for (int32_t Chans = 1; Chans <= 2; ++Chans)
            for (const auto& L : Lengths) {
                TTimeStretcher T;
                ASSERT_EQ(T.CreateInstance(256, Chans, 44100, Mode), 0);
                ASSERT_EQ(Made.back()->V3, !UsesElastiqueV2(Mode));
                EXPECT_EQ(Made.back()->Code, ElastiqueModeCode(Mode));
                const std::vector<float> Src = RampInterleaved(L.Source, Chans);
                // One frame more than the stretcher is told about, all set to -7. A marker
                // overwritten past the end means an overrun, a marker left before it means a gap.
                std::vector<float> Dest(size_t(L.Dest + 1) * Chans, -7.0f);
                T.TimeStretchWave_32F(Src.data(), Dest.data(), L.Source, L.Dest, 1.0, Chans, WF_32F);
                for (int32_t c = 0; c < Chans; ++c)
                    EXPECT_EQ(Dest[size_t(L.Dest) * Chans + c], -7.0f) << Mode << " " << L.Source << " " << L.Dest;
                for (int32_t i = 0; i < L.Dest * Chans; ++i)
                    ASSERT_NE(Dest[size_t(i)], -7.0f) << Mode << " frame " << i / Chans;
            }
}

TEST_F(StandInEngine, AFailingEngineLeavesTheRestSilent)
{
    TStandIn::FailAfter = 3;
    TTimeStretcher T;
    ASSERT_EQ(T.CreateInstance(256, 2, 44100, TS_E3Generic), 0);
    const std::vector<float> Src = RampInterleaved(4000, 2);
    std::vector<float> Dest(4000 * 2, -7.0f);
    T.TimeStretchWave_32F(Src.data(), Dest.data(), 4000, 4000, 1.0, 2, WF_32F);
    // Three blocks of 256 stereo frames came out before the throw. The bound of 0.2 lies below the
    // ramp's lowest value, 0.25, so silence would fail here.
    for (int32_t i = 0; i < 3 * 256 * 2; ++i)
        ASSERT_GT(Dest[size_t(i)], 0.2f) << i;
    // The marker must be gone as well: the frames the engine never delivered are cleared, and the
    // exception does not leave the call.
    for (size_t i = 3 * 256 * 2; i < Dest.size(); ++i)
        ASSERT_EQ(Dest[i], 0.0f) << i;
}

TEST_F(StandInEngine, SixteenBitSourceIsScaledAndSecondRunIsReset)
{
    TTimeStretcher T;
    ASSERT_EQ(T.CreateInstance(256, 1, 44100, TS_E2Generic), 0);
    // 16384 / 32768 = 0.5, the level expected at both ends of the output.
    std::vector<int16_t> Src(600, 16384);
    std::vector<float> Dest(600);
    for (int Run = 0; Run < 2; ++Run) {
        T.TimeStretchWave_32F(Src.data(), Dest.data(), 600, 600, 1.0, 1, WF_16I);
        EXPECT_FLOAT_EQ(Dest[0], 0.5f);
        EXPECT_FLOAT_EQ(Dest[599], 0.5f);
    }
}

TEST_F(StandInEngine, FactorCurveHoldsTheVersion3EngineAboveSix)
{
    TTimeStretcher T;
    ASSERT_EQ(T.CreateInstance(256, 1, 44100, TS_E3Generic), 0);
    TWAVSample Curve(1, WF_32F, 6, false);
    // Six factors for six blocks of output. Hold goes on at the first 8, is not repeated for the
    // second, goes off at 2, on at 7 and off at 1, which gives the four entries expected below.
    // The leading 1 causes no call, as hold starts off.
    const float Factors[6] = {1, 8, 8, 2, 7, 1};
    for (int i = 0; i < 6; ++i)
        Curve.SetSampleAt(i, 0, Factors[i]);
    T.FactorsWAVSample = &Curve;
    const std::vector<float> Src = RampInterleaved(3000, 1);
    std::vector<float> Dest(6 * 256);
    T.TimeStretchWave_32F(Src.data(), Dest.data(), 3000, 6 * 256, 1.0, 1, WF_32F);
    EXPECT_EQ(Made.back()->Holds, (std::vector<bool>{true, false, true, false}));
}

TEST(ClampStretchFactors, Table)
{
    // Time is held to 0.1 to 10 and pitch to 0.25 to 4, and then pitch gives way so that time x
    // pitch stays within 0.1 to 10 too: 5 x 3 = 15 is too much, so pitch drops to 2, while 0.1 x
    // 0.2 is too little, so it rises to 1. Both arguments are changed in place and the pitch is
    // also returned.
    const struct { double Time, Pitch, WantTime, WantPitch; } Cases[] = {
        {0.05, 1, 0.1, 1},   {0.1, 200, 0.1, 4},  {0.1, 0.2, 0.1, 1}, {20, 1, 10, 1},
        {1, 0.1, 1, 0.25},   {1, 9, 1, 4},        {2, 3, 2, 3},       {5, 3, 5, 2},
    };
    for (const auto& C : Cases) {
        double T = C.Time, P = C.Pitch;
        EXPECT_DOUBLE_EQ(ClampStretchFactors(T, P), C.WantPitch) << C.Time << " " << C.Pitch;
        EXPECT_DOUBLE_EQ(T, C.WantTime);
        EXPECT_DOUBLE_EQ(P, C.WantPitch);
    }
}

TEST_F(StandInEngine, MissingLibraryShowsTheMessageAndKeepsTheSample)
{
    const TElastiqueFactories F = MissingFactories();
    InstallElastiqueFactories(&F);
    TWAVSample S(2, WF_16I, 1000, true);
    S.SetSampleAt(10, 0, 0.5f);
    StretchSample(S, 1500, 1.0, TS_E3Generic, 0);
    const auto Shown = TakeShownMessageBoxes();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, u"Error");
    EXPECT_EQ(Shown[0].Message, u"Elastique DLL couldn't be opened. Please reinstall the application.");
    EXPECT_EQ(Shown[0].Flags, MB_ICONERROR);
    // A failed stretch must leave length, format and content as they were, so the conversion to
    // float must not show in the sample either.
    EXPECT_EQ(S.Length, 1000);
    EXPECT_EQ(S.FFormat, WF_16I);
    EXPECT_FLOAT_EQ(S.GetSampleAt(10, 0), 0.5f);
}

TEST_F(StandInEngine, StretchSampleLengthsFormatsAndNoOps)
{
    {
        TWAVSample Empty(2, WF_16I, 0, true);
        StretchSample(Empty, 100, 1.0, TS_E3Generic, 0);
        EXPECT_EQ(Empty.Length, 0);
        EXPECT_TRUE(Made.empty());
    }
    {
        TWAVSample S(2, WF_16I, 1000, true);
        StretchSample(S, 1000, 1.0, TS_E3Generic, 0);
        EXPECT_EQ(S.FFormat, WF_16I);
        EXPECT_TRUE(Made.empty());
        // With equal length and unity pitch the plain mode above returned early and kept 16 bits.
        // A slice mode does not take that shortcut, which shows in the float format.
        StretchSample(S, 1000, 1.0, TS_SliceStretch, 0);
        EXPECT_EQ(S.FFormat, WF_32F);
        EXPECT_EQ(S.Length, 1000);
    }
    {
        TWAVSample S(1, WF_16I, 1000, true);
        S.Tempo = 120;
        S.AddRegion("", 500, MaxInt);
        StretchSample(S, 1500, 1.0, TS_E2Transient, 0);
        EXPECT_EQ(S.Length, 1500);
        EXPECT_EQ(S.FFormat, WF_32F);
        // Tempo and regions follow the length: 120 x 1000 / 1500 = 80, and the region start moves
        // from 500 to 750.
        EXPECT_DOUBLE_EQ(S.Tempo, 80);
        ASSERT_EQ(S.RegionCount(), 1);
        EXPECT_EQ(S.Regions[0].SampleStart, 750);
        // Clamped to ten times its length.
        StretchSample(S, 40000, 1.0, TS_E3Mono, 0);
        EXPECT_EQ(S.Length, 15000);
    }
}

TEST_F(StandInEngine, AutoModeStretchesWholeOrBySlice)
{
    // One region: one run of the whole sample; two: one run per slice.
    for (int32_t Regions = 1; Regions <= 2; ++Regions) {
        TWAVSample S(1, WF_32F, 4000, false);
        for (int32_t i = 0; i < 4000; ++i)
            S.SetSampleAt(i, 0, 0.5f);
        S.AddRegion("", 0, MaxInt);
        if (Regions == 2)
            S.AddRegion("", 2000, MaxInt);
        TStandIn::Runs = 0;
        StretchSample(S, 6000, 1.0, TS_Auto, 0);
        EXPECT_EQ(S.Length, 6000);
        EXPECT_EQ(TStandIn::Runs, Regions);
        EXPECT_EQ(S.RegionCount(), Regions);
        if (Regions == 2) {
            EXPECT_EQ(S.Regions[1].SampleStart, 3000);
            // The second slice starts at its new place with the source's level.
            EXPECT_NEAR(S.GetSampleAt(3100, 0), 0.5f, 1e-6);
        }
    }
}

TEST_F(StandInEngine, SliceModesSliceASampleWithoutRegionsAtItsHits)
{
    TWAVSample S(2, WF_32F, 88200, true);
    const std::vector<int32_t> Hits = MakeDrumLoop(S, 8, 0.25);
    TStandIn::Runs = 0;
    StretchSample(S, 88200 * 3 / 2, 1.0, TS_SliceStretch, 0);
    EXPECT_EQ(S.Length, 88200 * 3 / 2);
    // One run per hit, and the slices were the stretcher's own: none are left behind.
    EXPECT_EQ(TStandIn::Runs, 8);
    EXPECT_EQ(S.RegionCount(), 0);
    for (size_t k = 0; k < Hits.size(); ++k) {
        // Hit positions scale with the length. The loudest sample within 441 frames of the scaled
        // place counts as the hit, and it may be off by 44 frames at most.
        const int32_t Want = Hits[k] * 3 / 2;
        int32_t At = -1;
        float Peak = 0;
        for (int32_t i = Want - 441; i <= Want + 441; ++i)
            if (i >= 0 && std::abs(S.GetSampleAt(i, 0)) > Peak)
                Peak = std::abs(S.GetSampleAt(i, 0)), At = i;
        EXPECT_NEAR(At, Want, 44) << k;
    }
}

} // namespace

namespace {

// ZeroCrossFrequency from the zero crossings of the middle half.
double ZeroCrossFrequency(const std::vector<float>& V, int32_t Chans, double Rate)
{
    const size_t Frames = V.size() / Chans;
    const size_t A = Frames / 4, B = Frames * 3 / 4;
    int32_t Crossings = 0;
    double First = -1, Last = -1;
    for (size_t i = A; i + 1 < B; ++i) {
        const float x0 = V[i * Chans], x1 = V[(i + 1) * Chans];
        if (x0 <= 0 && x1 > 0) {
            // Linear interpolation between the samples around a rising crossing: x0 = -0.1 and x1
            // = 0.3 give i + 0.25. The first crossing only starts the count, so Crossings is the
            // number of whole periods from First to Last. Fewer than two crossings give 0 / 0, a
            // NaN that EXPECT_NEAR rejects.
            const double t = double(i) + x0 / double(x0 - x1);
            if (First < 0)
                First = t;
            else
                ++Crossings;
            Last = t;
        }
    }
    return Crossings * Rate / (Last - First);
}

std::vector<float> SineFrames(int32_t Frames, int32_t Chans, double Hz, double Rate)
{
    std::vector<float> V(size_t(Frames) * Chans);
    for (int32_t i = 0; i < Frames; ++i)
        for (int32_t c = 0; c < Chans; ++c)
            V[size_t(i) * Chans + c] = float(0.5 * std::sin(2 * std::numbers::pi * Hz * i / Rate));
    return V;
}

TEST(RealEngine, OctaveShiftAndStretchKeepTheirPitch)
{
    const double Rate = 44100;
    const struct { int32_t Mode, Chans; double Time, Pitch, WantHz; } Cases[] = {
        {TS_E3Generic, 1, 1.0, 2.0, 880}, {TS_E2Generic, 2, 1.0, 2.0, 880},
        {TS_E3Generic, 2, 1.5, 1.0, 440}, {TS_E2Transient, 1, 1.5, 1.0, 440},
    };
    for (const auto& C : Cases) {
        TTimeStretcher T;
        ASSERT_EQ(T.CreateInstance(256, C.Chans, Rate, C.Mode), 0);
        const int32_t N = 44100;
        const std::vector<float> Src = SineFrames(N, C.Chans, 440, Rate);
        const int32_t D = int32_t(N * C.Time);
        std::vector<float> Dest(size_t(D) * C.Chans);
        T.TimeStretchWave_32F(Src.data(), Dest.data(), N, D, C.Pitch, C.Chans, WF_32F);
        // Stretching alone must keep 440 Hz, and a pitch of 2 must give 880 Hz at the same length.
        // One percent is far tighter than a semitone, which is about 6 percent.
        EXPECT_NEAR(ZeroCrossFrequency(Dest, C.Chans, Rate), C.WantHz, C.WantHz * 0.01) << C.Mode << " " << C.Time;
        // The sound runs to the end: no gap, no lost tail.
        float Peak = 0;
        // Looks just before the end, between 96 and 98 percent of the buffer, where the sine of
        // amplitude 0.5 must still exceed 0.3.
        for (size_t i = Dest.size() * 96 / 100; i < Dest.size() * 98 / 100; ++i)
            Peak = std::max(Peak, std::abs(Dest[i]));
        EXPECT_GT(Peak, 0.3f) << C.Mode;
    }
}

} // namespace
