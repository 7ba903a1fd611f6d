#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVWriter.h"
#include "testing/ProgressRecorder.h"
#include "WAVBuilder.h"
#include "platform/win/CodePage.h"

namespace {

// A mono float sample holding the given values.
struct Mono : TWAVSample {
    explicit Mono(const std::vector<float>& v) : TWAVSample(1, WF_32F, int32_t(v.size()), true) {
        for (size_t i = 0; i < v.size(); ++i)
            SetSampleAt(int32_t(i), 0, v[i]);
    }
    std::vector<float> Values() const {
        std::vector<float> v(static_cast<size_t>(Length));
        for (int32_t i = 0; i < Length; ++i)
            v[size_t(i)] = GetSampleAt(i, 0);
        return v;
    }
};

std::vector<float> Counting(int n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = float(i + 1) / 128;
    return v;
}

std::vector<std::pair<int32_t, int32_t>> Spans(const TWAVSample& S) {
    std::vector<std::pair<int32_t, int32_t>> r;
    for (const TWAVRegion& R : S.Regions)
        r.emplace_back(R.SampleStart, R.SampleEnd);
    return r;
}

} // namespace

TEST(WAVEdit, InsertAndDeleteMoveAudioAndRegions) {
    Mono S(Counting(6));
    ASSERT_TRUE(S.InsertBlock(2, 2, true));
    EXPECT_EQ(S.Values(), (std::vector<float>{1 / 128.f, 2 / 128.f, 0, 0, 3 / 128.f, 4 / 128.f, 5 / 128.f, 6 / 128.f}));
    S.DeleteFromTo(1, 3, false);
    EXPECT_EQ(S.Values(), (std::vector<float>{1 / 128.f, 3 / 128.f, 4 / 128.f, 5 / 128.f, 6 / 128.f}));

    Mono R(std::vector<float>(100, 0.5f));
    R.LockRegions = false;
    for (auto [a, b] : {std::pair{10, 25}, {22, 25}, {25, 50}, {35, 50}})
        R.AddRegion("", a, b);
    R.DeleteFromTo(20, 29, false);
    EXPECT_EQ(Spans(R), (std::vector<std::pair<int32_t, int32_t>>{{10, 20}, {25, 40}}));

    Mono M(std::vector<float>(100, 0.5f));
    M.LockRegions = false;
    M.AddRegion("", 20, 30);
    M.GetMipMap(10, -1);
    ASSERT_TRUE(M.InsertBlock(100, 10, true)); // an append keeps the display cache
    EXPECT_EQ(M.MipMaps.size(), 1u);
    ASSERT_TRUE(M.InsertBlock(0, 10, true));
    EXPECT_TRUE(M.MipMaps.empty());
    EXPECT_EQ(Spans(M), (std::vector<std::pair<int32_t, int32_t>>{{30, 40}}));
}

TEST(WAVEdit, InsertPastTheLengthCapIsRefused) {
    TWAVSample S(2, WF_32F, 1000, true);
    const int32_t Cap = S.MaxLength();
    EXPECT_FALSE(S.InsertBlock(500, Cap, true));
    EXPECT_EQ(S.Length, 1000);
    EXPECT_FALSE(S.InsertSilence(1000, 1000 + Cap));
    EXPECT_EQ(S.Length, 1000);
}

TEST(WAVEdit, TrimKeepsTheSpanAndClampsTheLoop) {
    Mono S(Counting(100));
    S.LockRegions = false;
    S.SetLoopPoints(15, 50);
    S.TrimFromTo(10, 19);
    EXPECT_EQ(S.Length, 10);
    EXPECT_EQ(S.GetSampleAt(0, 0), 11 / 128.f);
    EXPECT_EQ(S.LoopRegion.SampleStart, 5);
    EXPECT_EQ(S.LoopRegion.SampleEnd, 9);
}

TEST(WAVEdit, SideSilenceIsCut) {
    struct Case { std::vector<float> In; int32_t x1, x2; std::vector<float> Out; int32_t Kept1, Kept2; };
    const Case Cases[] = {
        {{0, 0, .5f, .25f, 0, 0}, 0, 5, {.5f, .25f}, 2, 3},
        {{0, 0, 0, 0}, 0, 3, {0}, 3, 3},            // all silent: one frame stays
        {{0, .5f, 0, 0, .5f}, 2, 3, {0, .5f, 0, .5f}, 3, 3},
    };
    for (const Case& c : Cases) {
        Mono S(c.In);
        int32_t x1 = c.x1, x2 = c.x2;
        S.DeleteSideSilenceFromTo(x1, x2, 0.01f);
        EXPECT_EQ(S.Values(), c.Out);
        EXPECT_EQ(x1, c.Kept1);
        EXPECT_EQ(x2, c.Kept2);
    }
}

TEST(WAVEdit, PasteInsertsReplacesAndMixes) {
    struct Case { int32_t Mode, x1; std::vector<float> Out; };
    const float a = 1 / 8.f, b = 2 / 8.f, c = 3 / 8.f, p = 1 / 16.f, q = 2 / 16.f;
    const Case Cases[] = {
        {0, 1, {a, p, q, b, c}},
        {1, 1, {a, p, q}},
        {1, 2, {a, b, p, q}}, // past the end: the sample grows
        {2, 1, {a, b + p, c + q}},
        {0, 9, {a, b, c, p, q}}, // beyond the end: appended
    };
    for (const Case& k : Cases) {
        Mono S({a, b, c});
        Mono Src({p, q});
        Src.AddRegion("r", 1, MaxInt);
        int32_t x1 = k.x1, x2 = -1;
        ASSERT_TRUE(S.PasteFromTo(Src, x1, x2, k.Mode));
        EXPECT_EQ(S.Values(), k.Out) << k.Mode << " " << k.x1;
        ASSERT_EQ(S.RegionCount(), 1);
        EXPECT_EQ(S.Regions[0].SampleStart, x1 + 1);
    }
    // Mixing a stereo 16-bit clip into mono 16-bit makes the sample stereo float.
    TWAVSample S(1, WF_16I, 10, true), Clip(2, WF_16I, 4, true);
    int32_t x1 = 0, x2 = -1;
    ASSERT_TRUE(S.PasteFromTo(Clip, x1, x2, 2));
    EXPECT_EQ(S.FNumChans, 2);
    EXPECT_EQ(S.FFormat, WF_32F);

    // A clip of a higher rate brings the sample up to it first; the place moves with the rate.
    TWAVSample Slow(1, WF_16I, 88200, true), Fast(1, WF_32F, 480, true);
    Fast.SetSmpRate(48000, IP_None);
    Fast.SetSampleAt(0, 0, .5f);
    x1 = 44100;
    ASSERT_TRUE(Slow.PasteFromTo(Fast, x1, x2, 0));
    EXPECT_EQ(Slow.FSmpRate, 48000);
    EXPECT_EQ(x1, 48000);
    EXPECT_EQ(Slow.Length, 96000 + 480);
    EXPECT_EQ(Slow.GetSampleAt(48000, 0), .5f);
}

TEST(WAVEdit, GainNormaliseAndCenter) {
    Mono S({.5f, -.25f, .125f});
    EXPECT_EQ(S.NormalizeFromTo(0, 2, 1.0f, true, false), .5f);
    EXPECT_EQ(S.Values(), (std::vector<float>{.5f, -.25f, .125f}));
    EXPECT_EQ(S.NormalizeFromTo(0, 2, 1.0f, false, false), .5f);
    EXPECT_EQ(S.Values(), (std::vector<float>{1, -.5f, .25f}));
    S.AmpFromTo(1, 2, 2.0f);
    EXPECT_EQ(S.Values(), (std::vector<float>{1, -1, .5f}));
    const float Curve[] = {9, 0.5f, 2};
    S.AmpFromTo(-1, 1, Curve); // the first gain is skipped
    EXPECT_EQ(S.Values(), (std::vector<float>{.5f, -2, .5f}));

    Mono D({.75f, .25f, .5f, .5f});
    D.CenterFromTo(0, 3);
    EXPECT_EQ(D.Values(), (std::vector<float>{.25f, -.25f, 0, 0}));
    D.CenterFromTo(2, 9); // outside the sample: nothing
    EXPECT_EQ(D.Values(), (std::vector<float>{.25f, -.25f, 0, 0}));
}

TEST(WAVEdit, FadeCurves) {
    struct Case { int32_t Type; float Vol1, Vol2; std::vector<float> Gains; };
    const float c1 = float((std::cos(0.75 * M_PI) + 1) * 0.5), c3 = float((std::cos(0.25 * M_PI) + 1) * 0.5);
    const Case Cases[] = {
        {2, 1, 0, {.75f, .5f, .25f}},
        {4, 0, 1, {c1, .5f, c3}},
        {256 + 0, 0, 1, {c1, .5f, c3}}, // a short fade takes the cosine
    };
    for (const Case& c : Cases) {
        Mono S({1, 1, 1});
        S.FadeFromTo(0, 2, c.Vol1, c.Vol2, c.Type, 0);
        const auto v = S.Values();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.Gains[i], 1e-6) << c.Type << " " << i;
    }
    // Crossfading a stereo sample with a mono one adds its channel to both.
    TWAVSample S(2, WF_32F, 3, true);
    Mono Other({1, 1, 1});
    S.CrossfadeFromTo(&Other, 0, 0, 2, 1, 0, 2, 0);
    for (int32_t i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ(S.GetSampleAt(i, c), (i + 1) / 4.f);
}

TEST(WAVEdit, ReversePolarityAndChannels) {
    Mono S(Counting(100));
    S.LockRegions = false;
    S.AddRegion("", 10, 20);
    S.ReverseFromTo(0, 99);
    EXPECT_EQ(S.GetSampleAt(0, 0), 100 / 128.f);
    EXPECT_EQ(Spans(S), (std::vector<std::pair<int32_t, int32_t>>{{79, 89}}));

    TWAVSample P(2, WF_16I, 1, true);
    P.Frames16I()[0] = -32768;
    P.Frames16I()[1] = 5;
    P.ReversePolarityFromTo(0, 0);
    EXPECT_EQ(P.Frames16I()[0], 32767);
    EXPECT_EQ(P.Frames16I()[1], -5);
    P.SwapChannelsFromTo(0, 0);
    EXPECT_EQ(P.Frames16I()[0], -5);
    P.ChannelToMonoFromTo(0, 0, 1);
    EXPECT_EQ(P.FNumChans, 1);
    EXPECT_EQ(P.FFormat, WF_16I);
    EXPECT_EQ(P.Frames16I()[0], 32767);
}

// Reversing a 16-bit file gives what sox's reverse makes of it.
TEST(WAVEdit, ReverseMatchesSox) {
    TempFile In("reverse_in.wav"), Out("reverse_sox.wav");
    TWAVSample S(2, WF_16I, 5000, true);
    auto* v = S.Frames16I();
    for (int i = 0; i < 10000; ++i)
        v[i] = int16_t(i * 40503u);
    SaveWAVFileFromTo(S, Utf8ToUtf16(In.Path), 0, 4999, WW_NoMetadata);
    ASSERT_EQ(std::system(("sox '" + In.Path + "' '" + Out.Path + "' reverse").c_str()), 0);
    TWAVSample Want;
    ASSERT_EQ(LoadWAVFile(Want, Utf8ToUtf16(Out.Path)), 0);
    S.ReverseFromTo(0, 4999);
    ASSERT_EQ(Want.Length, 5000);
    EXPECT_EQ(std::memcmp(Want.WAVP, S.WAVP, 20000), 0);
}

namespace {

// Runs of equal values.
std::vector<float> Runs(std::initializer_list<std::pair<int, float>> Parts) {
    std::vector<float> v;
    for (auto [n, x] : Parts)
        v.insert(v.end(), size_t(n), x);
    return v;
}

// A mono float sample at 1000 Hz: the gate fades over 5 frames, the shortest noise is 30.
struct At1k : Mono {
    explicit At1k(const std::vector<float>& v) : Mono(v) { SetSmpRate(1000, IP_None); }
};

// The gate's gain over a processed stretch of n frames: fading out by 0.2 a frame from Start,
// turning Turn frames in (none when negative), then fading in.
std::vector<float> GateGains(int n, float Start, int Turn) {
    std::vector<float> g;
    float x = Start, Move = -0.2f;
    for (int j = 0; j < n; ++j) {
        x = std::clamp(x + Move, 0.0f, 1.0f);
        if (j == Turn)
            Move = 0.2f;
        g.push_back(x);
    }
    return g;
}

} // namespace

TEST(WAVEdit, GateFadesQuietStretchesInPlace) {
    struct Case {
        const char* Name;
        std::vector<float> In;
        int First, Count; // the stretch that is faded
        float Start;
        int Turn;
    };
    const Case Cases[] = {
        {"middle", Runs({{10, .5f}, {40, .001f}, {10, .5f}}), 10, 40, 1, 34},
        {"start", Runs({{40, .001f}, {10, .5f}}), 0, 40, 0, 34},
        {"end", Runs({{10, .5f}, {40, .001f}}), 10, 40, 1, -1},
        {"too short", Runs({{10, .5f}, {30, .001f}, {10, .5f}}), 0, 0, 1, -1},
    };
    for (const Case& c : Cases) {
        At1k S(c.In);
        const int32_t x2 = S.Length - 1;
        EXPECT_EQ(S.GateNoiseFromTo(0, x2, 0.01f, -1, false, false), x2) << c.Name;
        std::vector<float> Want = c.In;
        const std::vector<float> g = GateGains(c.Count, c.Start, c.Turn);
        for (int j = 0; j < c.Count; ++j)
            Want[size_t(c.First + j)] *= g[size_t(j)];
        const std::vector<float> Got = S.Values();
        ASSERT_EQ(Got.size(), Want.size()) << c.Name;
        for (size_t i = 0; i < Got.size(); ++i)
            ASSERT_NEAR(Got[i], Want[i], 1e-9) << c.Name << " " << i;
    }
}

TEST(WAVEdit, GateCutsSilentPartsAndMarksWhereSoundResumes) {
    // Sound, 100 ms just under the threshold, sound: the cut runs from where the fade-out is
    // silent to where the fade-in becomes audible.
    At1k S(Runs({{20, .5f}, {100, .08f}, {20, .5f}}));
    S.LockRegions = false;
    S.AddRegion("old", 60, MaxInt); // regions inside the span give way to the new markers
    EXPECT_EQ(S.GateNoiseFromTo(0, 139, 0.1f, -1, true, false), 139 - 91);
    ASSERT_EQ(S.Length, 49);
    ASSERT_EQ(S.RegionCount(), 1);
    EXPECT_EQ(S.Regions[0].SampleStart, 24);
    EXPECT_EQ(S.Regions[0].SampleEnd, MaxInt);
    EXPECT_EQ(S.GetSampleAt(23, 0), .08f * GateGains(4, 1, -1)[3]);
    EXPECT_NEAR(S.GetSampleAt(24, 0), .08f * .2f, 1e-9);
    EXPECT_EQ(S.GetSampleAt(29, 0), .5f);

    // With SidesOnly the silent start goes and the quiet middle stays as it was.
    At1k T(Runs({{30, 0}, {20, .5f}, {40, .001f}, {20, .5f}}));
    EXPECT_EQ(T.GateNoiseFromTo(0, 109, 0.01f, -1, false, true), 79);
    ASSERT_EQ(T.Length, 80);
    EXPECT_EQ(T.GetSampleAt(0, 0), .5f);
    for (int32_t i = 20; i < 60; ++i)
        ASSERT_EQ(T.GetSampleAt(i, 0), .001f) << i;

    Mono Empty(std::vector<float>{});
    EXPECT_EQ(Empty.GateNoiseFromTo(0, 5, 0.1f, -1, true, false), 5);
}

TEST(WAVEdit, BalanceAppliesTheMatrix) {
    TVolTable Plain;
    Plain.LVol = Plain.RVol = 0.5f;
    Mono M({.5f, -1});
    M.BalanceFromTo(0, 1, Plain);
    EXPECT_EQ(M.FNumChans, 1);
    EXPECT_EQ(M.Values(), (std::vector<float>{.25f, -.5f}));

    TVolTable Cross;
    Cross.LVol = 1;
    Cross.RVol = 0.5f;
    Cross.LRVol = 0.25f; // left takes a quarter of the right
    Mono ToStereo({.5f, -1});
    ToStereo.BalanceFromTo(0, 1, Cross);
    ASSERT_EQ(ToStereo.FNumChans, 2);
    EXPECT_EQ(ToStereo.GetSampleAt(0, 0), .5f + .125f);
    EXPECT_EQ(ToStereo.GetSampleAt(0, 1), .25f);
    EXPECT_EQ(ToStereo.GetSampleAt(1, 0), -1.25f);

    // Ramped gains advance frame by frame.
    TWAVSample S(2, WF_16I, 3, true);
    for (int32_t i = 0; i < 3; ++i)
        S.SetSampleAt(i, 0, .5f);
    TVolTable Ramp;
    Ramp.LVol = 1;
    Ramp.LRamp = -0.25f;
    S.BalanceFromTo(0, 2, Ramp);
    EXPECT_EQ(S.FFormat, WF_32F);
    EXPECT_EQ(S.GetSampleAt(0, 0), .5f);
    EXPECT_EQ(S.GetSampleAt(1, 0), .375f);
    EXPECT_EQ(S.GetSampleAt(2, 0), .25f);
}

TEST(WAVEdit, NoiseRepeatsForASeedAndFillsEveryChannelAlike) {
    for (int32_t Mode : {0, 1}) {
        TWAVSample A(2, WF_16I, 20000, true), B(2, WF_32F, 20000, true);
        A.NoiseFromTo(0, 19999, Mode, 0.25f, 1);
        B.NoiseFromTo(-5, 30000, Mode, 0.25f, 1); // the span is clipped
        EXPECT_EQ(A.FFormat, WF_32F);
        EXPECT_EQ(std::memcmp(A.WAVP, B.WAVP, size_t(A.GetSize())), 0) << Mode;
        double Sum = 0, Sum2 = 0;
        float Peak = 0;
        for (int32_t i = 0; i < A.Length; ++i) {
            const float v = A.GetSampleAt(i, 0);
            ASSERT_EQ(v, A.GetSampleAt(i, 1));
            Sum += v;
            Sum2 += double(v) * v;
            Peak = std::max(Peak, std::fabs(v));
        }
        const double Mean = Sum / A.Length, Deviation = std::sqrt(Sum2 / A.Length - Mean * Mean);
        EXPECT_NEAR(Mean, 0, 0.01) << Mode;
        if (Mode == 0) {
            EXPECT_LE(Peak, 0.25f);
            EXPECT_NEAR(Deviation, 0.25 / std::sqrt(3.0), 0.005); // uniform
        } else {
            EXPECT_NEAR(Deviation, 0.25, 0.005);
        }
    }
    TWAVSample C(1, WF_32F, 100, true), D(1, WF_32F, 100, true);
    C.NoiseFromTo(0, 99, 0, 1, 1);
    D.NoiseFromTo(0, 99, 0, 1, 2);
    EXPECT_NE(std::memcmp(C.WAVP, D.WAVP, size_t(C.GetSize())), 0);
}

TEST(WAVEdit, DeclickFadesTheChosenEdge) {
    for (int32_t Type : {0, 1}) {
        Mono S(std::vector<float>(2000, .5f));
        S.DeclickFromTo(100, 1899, Type, 1.0);
        const int32_t Edge = Type == 0 ? 100 : 1899, Far = Type == 0 ? 1899 : 100;
        EXPECT_LT(std::fabs(S.GetSampleAt(Edge, 0)), 0.01f) << Type;
        EXPECT_EQ(S.GetSampleAt(Far, 0), .5f) << Type;
        EXPECT_EQ(S.GetSampleAt(Type == 0 ? 99 : 1900, 0), .5f) << Type; // outside the span
    }
    Mono S(std::vector<float>(10, .5f));
    S.DeclickFromTo(5, 5, 0, 1.0); // a span of one frame: nothing
    EXPECT_EQ(S.Values(), std::vector<float>(10, .5f));
}

TEST(WAVEdit, LossyNormaliseLowersAPeakByTurningThePhase) {
    // A click in a quiet tone: turning its phase spreads the click and lowers the peak.
    Mono S(std::vector<float>(4000, 0));
    S.SetSmpRate(8000, IP_None);
    for (int32_t i = 0; i < 4000; ++i)
        S.SetSampleAt(i, 0, 0.1f * float(std::sin(i * 0.05)));
    S.SetSampleAt(2000, 0, 1);
    const double RMSBefore = S.GetRMSFromTo(500, 3500);
    vntest::TProgressRecorder Progress;
    const float Peak = S.LossyNormalizeFromTo(0, 3999, 1, false);
    std::vector<std::string> Texts; // one per pass, as the filter starts filtering
    for (const std::string& T : Progress.Texts()) {
        const bool Filtering = T.size() > 12 && T.compare(T.size() - 12, 12, "Filtering...") == 0;
        if (Filtering && (Texts.empty() || Texts.back() != T))
            Texts.push_back(T);
    }
    EXPECT_LT(Peak, 0.8f);
    ASSERT_EQ(Texts.size(), 249u); // the final pass keeps the last text
    EXPECT_EQ(Texts[0], "Pass 1/249: 0.0dB  1.00      Filtering...");
    for (size_t i = 0; i < Texts.size(); ++i) {
        const std::string Start = "Pass " + std::to_string(i + 1) + "/249: ";
        ASSERT_EQ(Texts[i].rfind(Start, 0), 0u) << Texts[i];
    }
    // The best angle came before the last pass, whose text shows the gain it won.
    char GainText[48];
    std::snprintf(GainText, sizeof GainText, "%.1fdB  %.2f      ", 20 * std::log10(1 / Peak), 1 / Peak);
    EXPECT_EQ(Texts[248], "Pass 249/249: " + std::string(GainText) + "Filtering...");
    EXPECT_EQ(S.Length, 4000 + 127); // the span ran to the end: the filter's tail is kept
    EXPECT_NEAR(S.GetPeakFromTo(0, S.Length - 1), Peak, 0.02);
    EXPECT_NEAR(S.GetRMSFromTo(500, 3500), RMSBefore, RMSBefore * 0.05);

    // With DoNorm the span comes back to full scale and the result is the gain won.
    Mono N(std::vector<float>(4000, 0));
    N.SetSmpRate(8000, IP_None);
    N.SetSampleAt(1000, 0, 0.5f);
    const float Gain = N.LossyNormalizeFromTo(0, 1999, 1, true);
    EXPECT_NEAR(N.GetPeakFromTo(0, 1999), 1.0f, 1e-6);
    EXPECT_GT(Gain, 1.5f); // a click loses nearly half its peak

    // A square wave has the lowest peak its level allows: every turn raises it.
    Mono Square(std::vector<float>(4000, 0));
    Square.SetSmpRate(8000, IP_None);
    for (int32_t i = 0; i < 4000; ++i)
        Square.SetSampleAt(i, 0, (i / 8) % 2 ? .5f : -.5f);
    const std::vector<float> Before = Square.Values();
    EXPECT_EQ(Square.LossyNormalizeFromTo(100, 3899, 1, false), .5f);
    EXPECT_EQ(Square.Values(), Before);

    Mono Silent(std::vector<float>(100, 0));
    EXPECT_EQ(Silent.LossyNormalizeFromTo(0, 99, 1, false), 0);
    EXPECT_EQ(Silent.Values(), std::vector<float>(100, 0));
}
