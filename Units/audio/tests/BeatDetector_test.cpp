/*
 * Builds samples with drum-like hits at known frames and checks that the beat detector cuts slices
 * there. AddHit mixes a hit into a sample; Detect binds the sample, processes it, lets the
 * detector write its regions back and returns their starts, which ExpectStartsNear compares with
 * the frames the hits were placed at. Tests that look at the slices, the peaks or a partial span
 * drive the detector themselves, in the same order: sample, Process, then the regions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Units/audio/BeatDetector.h"
#include "Units/audio/WAV.h"

namespace {

// Drum-like hits: a decaying noise burst from silence, with a low thump under it.
void AddHit(TWAVSample& S, int32_t At, float Level = 0.8f)
{
    uint32_t Seed = 12345u + uint32_t(At);
    // A 30 ms time constant, 1323 frames at 44100; after the loop's four of them the envelope is
    // down to e^-4, about 2 percent.
    const int32_t Decay = int32_t(S.FSmpRate * 0.03);
    for (int32_t i = 0; i < Decay * 4 && At + i < S.Length; i++) {
        Seed = Seed * 1664525u + 1013904223u;
        const float Noise = float(int32_t(Seed >> 8) - (1 << 23)) / float(1 << 23);
        const float Thump = float(std::sin(2 * M_PI * 70 * i / S.FSmpRate));
        const float v = Level * float(std::exp(-double(i) / Decay)) * (0.6f * Noise + 0.4f * Thump);
        // Added to what is there, so hits that overlap sum instead of cutting each other off.
        for (int c = 0; c < S.FNumChans; c++)
            S.SetSampleAt(At + i, c, S.GetSampleAt(At + i, c) + v);
    }
}

std::vector<int32_t> Detect(TWAVSample& S)
{
    TBeatDetector D;
    D.SetWAVSample(&S);
    D.Process();
    D.GetRegions(S);
    std::vector<int32_t> Starts;
    for (const TWAVRegion& R : S.Regions)
        Starts.push_back(R.SampleStart);
    return Starts;
}

void ExpectStartsNear(const std::vector<int32_t>& Got, const std::vector<int32_t>& Hits, double Rate)
{
    ASSERT_EQ(Got.size(), Hits.size());
    // 88.2 frames at 44100, 44.1 at 22050.
    const double Tolerance = Rate * 0.002;
    for (size_t i = 0; i < Hits.size(); i++)
        EXPECT_NEAR(Got[i], Hits[i], Tolerance) << "hit " << i;
}

} // namespace

TEST(BeatDetector, SlicesAtHitsWithinTwoMilliseconds)
{
    for (double Rate : {44100.0, 22050.0, 48000.0}) {
        TWAVSample S(2, WF_32F, int32_t(Rate * 2), true);
        S.FSmpRate = S.FOrigSmpRate = Rate;
        std::vector<int32_t> Hits;
        for (double t : {0.0, 0.25, 0.5, 0.8, 1.1, 1.4})
            Hits.push_back(int32_t(t * Rate) + (t == 0 ? 0 : 37));
        for (size_t i = 0; i < Hits.size(); i++)
            AddHit(S, Hits[i], i % 2 ? 0.3f : 0.8f);
        ExpectStartsNear(Detect(S), Hits, Rate);
    }
}

TEST(BeatDetector, SilenceGivesNoSlicesAndKeepsOtherRegions)
{
    TWAVSample S(1, WF_16I, 44100, true);
    S.AddRegion("beat", 100, MaxInt);
    S.AddRegion("verse", 200, 300);
    // Marks "verse" as a region the detector must keep; "beat" stays as AddRegion made it and has
    // to go, even though no slices replace it.
    S.Regions[1].Purpose = RP_Region;
    TBeatDetector D;
    D.SetWAVSample(&S);
    D.Process();
    EXPECT_TRUE(D.Slices.empty());
    for (float v : D.PeakBuffer)
        ASSERT_EQ(v, 0);
    D.GetRegions(S);
    ASSERT_EQ(S.RegionCount(), 1);
    EXPECT_EQ(S.Regions[0].Name, "verse");

    TWAVSample Empty(1, WF_16I, 0, true);
    EXPECT_TRUE(Detect(Empty).empty());
}

TEST(BeatDetector, HitsCloserThanTheMinimumLengthMergeAndLateHitsDrop)
{
    TWAVSample S(1, WF_32F, 44100, true);
    AddHit(S, 4410);
    AddHit(S, 4410 + 1323); // 30 ms later: inside the first slice
    AddHit(S, 22050);
    AddHit(S, 44100 - 1764); // 40 ms before the end: shorter than a drum
    ExpectStartsNear(Detect(S), {4410, 22050}, 44100);
}

TEST(BeatDetector, RegionsFromToStayInTheirSpan)
{
    TWAVSample S(1, WF_32F, 44100, true);
    for (int32_t At : {2000, 12000, 22000, 32000})
        AddHit(S, At);
    S.AddRegion("", 30000, MaxInt);
    TBeatDetector D;
    D.SetWAVSample(&S);
    D.Process();
    ASSERT_EQ(D.Slices.size(), 4u);
    // The slices near 12000 and 22000 fall in the span; those near 2000 and 32000 are not written,
    // and the region at 30000 lies outside it and stays.
    D.GetRegionsFromTo(S, 10000, 25000);
    ASSERT_EQ(S.RegionCount(), 3);
    EXPECT_NEAR(S.Regions[0].SampleStart, 12000, 88);
    EXPECT_NEAR(S.Regions[1].SampleStart, 22000, 88);
    EXPECT_EQ(S.Regions[2].SampleStart, 30000);
}
