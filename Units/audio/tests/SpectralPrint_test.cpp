/*
 * Checks how a print of four band values is turned into the name Kick, Snare, Perc or HiHat. The
 * values are either written straight into PrintWAVSample or computed from a sample by
 * AnalyzeWAVSample, and AnalyzePrint then reads them and returns the name.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Units/audio/SpectralPrint.h"
#include "Units/audio/WAV.h"

namespace {

void SetPrint(TSpectralPrint& P, float b0, float b1, float b2, float b3)
{
    float* v = P.PrintWAVSample->Frames32F();
    v[0] = b0, v[1] = b1, v[2] = b2, v[3] = b3;
}

} // namespace

TEST(SpectralPrint, NamesTheLoudestBand)
{
    struct TCase {
        float b[4];
        const char* Kind;
    };
    const TCase Cases[] = {
        {{0.04f, 0, 0, 0}, "Kick"}, // too quiet to win: nothing won
        {{0.3f, 0.2f, 0.9f, 0.1f}, "Perc"},
        {{0.01f, 0.02f, 0, 0}, "Snare"},
        {{0.2f, 0.1f, 0.1f, 0.5f}, "HiHat"},
        {{0.5f, 0.1f, 0.1f, 0.1f}, "Kick"},
    };
    // One print serves all cases, so SetPrint must replace all four values each time.
    TSpectralPrint P;
    for (const TCase& c : Cases) {
        SetPrint(P, c.b[0], c.b[1], c.b[2], c.b[3]);
        EXPECT_EQ(P.AnalyzePrint(), c.Kind) << c.b[0] << " " << c.b[1] << " " << c.b[2] << " " << c.b[3];
    }
}

TEST(SpectralPrint, SinesLandInTheirBands)
{
    struct TCase {
        double Hz;
        const char* Kind;
    };
    const TCase Cases[] = {{60, "Kick"}, {400, "Snare"}, {1400, "Perc"}, {6000, "HiHat"}};
    for (const TCase& c : Cases) {
        // A stereo 16-bit source at 22050 Hz; only the middle span is analysed.
        TWAVSample S(2, WF_16I, 22050, true);
        S.FSmpRate = S.FOrigSmpRate = 22050;
        for (int32_t i = 5000; i < 15000; i++)
            for (int ch = 0; ch < 2; ch++)
                S.SetSampleAt(i, ch, float(0.5 * std::sin(2 * M_PI * c.Hz * i / 22050)));
        TSpectralPrint P;
        // The bounds match the first and last frame written above.
        P.AnalyzeWAVSample(S, 5000, 14999);
        EXPECT_EQ(P.AnalyzePrint(), c.Kind) << c.Hz;
    }
}

TEST(SpectralPrint, EmptySpanGivesSilentPrint)
{
    TWAVSample S(1, WF_32F, 0, true);
    TSpectralPrint P;
    P.AnalyzeWAVSample(S, 0, 100);
    // Kick is also the answer when no band wins, so the name alone proves little; the loop below
    // checks the zeros.
    EXPECT_EQ(P.AnalyzePrint(), "Kick");
    const float* v = P.PrintWAVSample->Frames32F();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(v[i], 0);
}
