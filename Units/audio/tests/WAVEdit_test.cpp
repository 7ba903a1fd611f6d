#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVWriter.h"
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
    reinterpret_cast<int16_t*>(P.WAVP)[0] = -32768;
    reinterpret_cast<int16_t*>(P.WAVP)[1] = 5;
    P.ReversePolarityFromTo(0, 0);
    EXPECT_EQ(reinterpret_cast<int16_t*>(P.WAVP)[0], 32767);
    EXPECT_EQ(reinterpret_cast<int16_t*>(P.WAVP)[1], -5);
    P.SwapChannelsFromTo(0, 0);
    EXPECT_EQ(reinterpret_cast<int16_t*>(P.WAVP)[0], -5);
    P.ChannelToMonoFromTo(0, 0, 1);
    EXPECT_EQ(P.FNumChans, 1);
    EXPECT_EQ(P.FFormat, WF_16I);
    EXPECT_EQ(reinterpret_cast<int16_t*>(P.WAVP)[0], 32767);
}

// Reversing a 16-bit file gives what sox's reverse makes of it.
TEST(WAVEdit, ReverseMatchesSox) {
    TempFile In("reverse_in.wav"), Out("reverse_sox.wav");
    TWAVSample S(2, WF_16I, 5000, true);
    auto* v = reinterpret_cast<int16_t*>(S.WAVP);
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
