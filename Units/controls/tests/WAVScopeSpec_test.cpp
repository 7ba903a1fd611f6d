// The spectrogram's analysis: the bank follows the band count, the line table averages the bins
// it covers, and columns of levels place tones where they are, at the levels they have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Units/audio/FFTBank.h"
#include "Units/audio/HzToOctScale.h"
#include "Units/controls/WAVScope.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/ScopeSamples.h"

namespace {

constexpr int32_t SpecBinsOf1024 = 512; // half of the FFT that 512 bands use

struct TSpecRig {
    TControlKit Kit;
    THQWAVScope& Scope = Kit.Place<THQWAVScope>({0, 0, 100, 50}, nullptr);
};

// Sines at bin positions of a 1024-point FFT (44.1 kHz), with their amplitudes.
std::unique_ptr<TWAVSample> SpecTones(int32_t Length, std::vector<std::pair<double, double>> BinsAndAmps)
{
    return MakeScopeSample(1, WF_32F, Length, [=](int32_t i, int32_t) {
        double v = 0;
        for (auto [Bin, Amp] : BinsAndAmps)
            v += Amp * std::sin(2 * M_PI * Bin * i / 1024);
        return float(v);
    });
}

std::vector<float> SpecColumn(THQWAVScope& S, int32_t x1, int32_t x2, int32_t Lines, int32_t Step = 0)
{
    std::vector<float> Col(size_t(Lines), 7.0f);
    S.ComputeSpecAt(x1, x2, Step, Col.data(), Lines);
    return Col;
}

int32_t SpecPeak(const std::vector<float>& Col)
{
    return int32_t(std::max_element(Col.begin(), Col.end()) - Col.begin());
}

// Levels are 1.0 at 0 dB and 0 at -96 dB.
double SpecDB(float Value) { return (Value - 1) * 96; }

} // namespace

TEST(WAVScopeSpec, BandCountBuildsTheBankAndItsMode)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.SetSpecNumBands(5, 0);
    EXPECT_EQ(S.SpecNumBands, 8);
    EXPECT_EQ(S.SpecFFTL, 16);
    S.SetSpecNumBands(100000, 0);
    EXPECT_EQ(S.SpecNumBands, 65536);
    EXPECT_EQ(S.SpecFFTL, 131072);
    S.SetSpecNumBands(512, 64);
    EXPECT_EQ(S.SpecFFT->SubFFT.size(), 4u);
    EXPECT_EQ(S.MinProcessLength(), 1024);
    EXPECT_EQ(S.SpecFFT->Mode(), 0);
    // The mode follows Reassigned on every call, also with the same counts.
    S.Reassigned = true;
    S.SetSpecNumBands(512, 64);
    EXPECT_EQ(S.SpecFFT->Mode(), 1);
    EXPECT_EQ(S.MinProcessLength(), 1025);

    S.SetSpecNumBands(0, 0);
    EXPECT_EQ(S.SpecFFT, nullptr);
    EXPECT_EQ(S.SpecFFTL, 0);
    EXPECT_EQ(S.MinProcessLength(), 0);
    auto Tone = SpecTones(8192, {{100, 0.5}});
    S.SetWAVSample(Tone.get());
    EXPECT_EQ(SpecColumn(S, 0, 4095, 64), std::vector<float>(64, 7.0f));
    S.ComputeSpecLineProp(64, nullptr);
    EXPECT_TRUE(S.SpecLineProp.empty());
}

TEST(WAVScopeSpec, ModeOneSizesTheBandsToTheHeight)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.SetBounds(0, 0, 100, 1500);
    S.SetVisMode(1);
    EXPECT_EQ(S.SpecNumBands, 2048);
    S.SetBounds(0, 0, 100, 99);
    EXPECT_EQ(S.SpecNumBands, 150);
    S.SetVisMode(2);
    EXPECT_EQ(S.SpecFFT, nullptr);
}

// Each line is the average over its range: weights that sum to 1, inside the spectrum, lines
// rising from the bottom of the table to its top; evenly spaced and on frequency scales.
TEST(WAVScopeSpec, LineWeightsSumToOneOnEveryLayout)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.SetSpecNumBands(512, 0);
    THzToOctScale Octaves, Linear;
    Octaves.Init(20, 22050, 1, 0);
    Linear.Init(0, 22050, 0, 0);
    std::mt19937 Rng(3);
    std::uniform_int_distribution<int32_t> Count(2, 1500);
    for (int32_t Round = 0; Round < 30; ++Round) {
        const int32_t L = Count(Rng);
        const THzToOctScale* Scale = Round % 3 == 0 ? nullptr : Round % 3 == 1 ? &Octaves : &Linear;
        SCOPED_TRACE(testing::Message() << L << " lines, layout " << Round % 3);
        S.AssignFreqScale(L, Scale);
        ASSERT_EQ(S.SpecLineProp.size(), size_t(L));
        for (int32_t k = 0; k < L; ++k) {
            const TSpecLineProp& P = S.SpecLineProp[size_t(k)];
            ASSERT_NEAR(P.FracPos1 + P.FracPos2 + P.SumL * P.Mul, 1.0f, 1e-5f) << k;
            ASSERT_GE(P.IntPos1, 0);
            ASSERT_LE(P.IntPos1, P.IntPos2);
            ASSERT_LE(P.IntPos2, SpecBinsOf1024 + 2);
            if (k + 1 < L) {
                if (Scale)
                    ASSERT_GE(P.Freq, S.SpecLineProp[size_t(k + 1)].Freq) << k;
                else
                    ASSERT_GT(P.Freq, S.SpecLineProp[size_t(k + 1)].Freq) << k;
            }
        }
        EXPECT_FLOAT_EQ(S.SpecLineProp.front().Freq, SpecBinsOf1024 + 1);
    }
}

// One line has no spacing and no line has none: no NaN positions, no bins outside the
// spectrum, and columns of zeros.
TEST(WAVScopeSpec, OneLineOrNoneStaysInsideTheSpectrum)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.SetSpecNumBands(512, 0);
    auto Tone = SpecTones(8192, {{100, 0.5}});
    S.SetWAVSample(Tone.get());
    THzToOctScale Octaves;
    Octaves.Init(20, 22050, 1, 0);
    for (const THzToOctScale* Scale : std::initializer_list<const THzToOctScale*>{nullptr, &Octaves}) {
        S.AssignFreqScale(1, Scale);
        ASSERT_EQ(S.SpecLineProp.size(), 1u);
        const TSpecLineProp& P = S.SpecLineProp[0];
        EXPECT_TRUE(std::isfinite(P.Mul) && std::isfinite(P.FracPos1) && std::isfinite(P.Freq));
        EXPECT_GE(P.IntPos1, 0);
        EXPECT_LE(P.IntPos2, SpecBinsOf1024 + 2);
        S.AssignFreqScale(0, Scale);
        EXPECT_TRUE(S.SpecLineProp.empty());
    }
    for (bool R : {false, true}) {
        S.Reassigned = R;
        S.SetSpecNumBands(512, 0);
        EXPECT_EQ(SpecColumn(S, 0, 4095, 1), std::vector<float>(1, 0.0f));
    }
}

TEST(WAVScopeSpec, StepIsTheSpanAndAtLeastTheFFTLength)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.SetSpecNumBands(512, 64);
    auto Tone = SpecTones(20000, {{100, 0.5}});
    S.SetWAVSample(Tone.get());
    for (int32_t Step : {0, 5, 300}) {
        SCOPED_TRACE(Step);
        S.SpecFFT->SetMaxStep(1); // the shortest FFT
        SpecColumn(S, 5000, 5299, 128, Step);
        EXPECT_EQ(S.SpecFFT->SubFFTCount, 0); // only the longest: the step was raised to 1024
    }
}

// With four blocks per column a tone that only the last block sees reads 6 dB down (the blocks
// are averaged); with one block the column is silent, 0.0 rather than the floor.
TEST(WAVScopeSpec, QualitySpreadsBlocksAcrossTheSpan)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.SetSpecNumBands(512, 0);
    // Span 8192 from 0: the blocks centre on 4096 + (-3072, -1024, 1024, 3072), 1024 long.
    auto Late = MakeScopeSample(1, WF_32F, 8192, [](int32_t i, int32_t) {
        return i >= 6656 && i < 7680 ? float(0.5 * std::sin(2 * M_PI * 100 * i / 1024)) : 0.0f;
    });
    auto Steady = SpecTones(8192, {{100, 0.5}});
    S.SetWAVSample(Steady.get());
    S.SpecMaxQuality = 4096;
    const float Full = SpecColumn(S, 0, 8191, 513)[100];
    S.SetWAVSample(Late.get());
    const float Quarter = SpecColumn(S, 0, 8191, 513)[100];
    EXPECT_NEAR(SpecDB(Full) - SpecDB(Quarter), 10 * std::log10(4.0), 0.1);
    S.SpecMaxQuality = 1024;
    EXPECT_EQ(SpecColumn(S, 0, 8191, 513), std::vector<float>(513, 0.0f));
}

TEST(WAVScopeSpec, SilenceGivesZerosInBothModes)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    auto Quiet = MakeScopeSample(1, WF_16I, 10000, [](int32_t, int32_t) { return 0.0f; });
    S.SetWAVSample(Quiet.get());
    for (bool R : {false, true}) {
        S.Reassigned = R;
        S.SetSpecNumBands(512, 0);
        EXPECT_EQ(SpecColumn(S, 2000, 6000, 300), std::vector<float>(300, 0.0f)) << R;
    }
}

// 513 evenly spaced lines are the bins themselves; 200 lines each cover a few.
TEST(WAVScopeSpec, PlainColumnsPlaceTonesAndKeepTheirLevels)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.SetSpecNumBands(512, 0);
    auto Tone = SpecTones(16384, {{100, 0.5}, {300, 0.05}});
    S.SetWAVSample(Tone.get());
    const auto Bins = SpecColumn(S, 4000, 8000, 513);
    EXPECT_EQ(SpecPeak(Bins), 100);
    // A sine of amplitude a reads 20 log10(a) dB.
    EXPECT_NEAR(SpecDB(Bins[100]), 20 * std::log10(0.5), 0.5);
    EXPECT_NEAR(SpecDB(Bins[100]) - SpecDB(Bins[300]), 20, 0.5);
    EXPECT_LT(SpecDB(Bins[200]), -80);

    const auto Lines = SpecColumn(S, 4000, 8000, 200);
    const TSpecLineProp& P = S.SpecLineProp[size_t(200 - 1 - SpecPeak(Lines))];
    EXPECT_LE(P.IntPos1, 100);
    EXPECT_GE(P.IntPos2, 100);
}

// A sine between bins: its reassigned energy lands in one line, the line below holds it down by
// (1 - f)^8, the one above by f^8.
TEST(WAVScopeSpec, ReassignedToneLandsInOneLine)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.Reassigned = true;
    S.SetSpecNumBands(512, 0);
    auto Tone = SpecTones(16384, {{100.3, 0.5}});
    S.SetWAVSample(Tone.get());
    const auto Col = SpecColumn(S, 4000, 8000, 513);
    ASSERT_EQ(SpecPeak(Col), 101);
    EXPECT_NEAR(SpecDB(Col[100]) - SpecDB(Col[101]), 10 * std::log10(std::pow(0.7, 8)), 1.0);
    EXPECT_LT(SpecDB(Col[102]) - SpecDB(Col[101]), -30);
    EXPECT_LT(SpecDB(Col[300]), -80);
}

// Blocks that reach past either end read zeros there (AddressSanitizer watches the reads); a
// column wholly outside the sample is silent.
TEST(WAVScopeSpec, BlocksBeyondTheEndsAreZeroPadded)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    auto Short = SpecTones(300, {{64, 0.5}});
    auto Long = SpecTones(5000, {{64, 0.5}});
    for (bool R : {false, true}) {
        S.Reassigned = R;
        S.SetSpecNumBands(512, 0);
        S.SpecMaxQuality = 4096;
        for (TWAVSample* Sample : {Short.get(), Long.get()}) {
            S.SetWAVSample(Sample);
            const int32_t L = Sample->Length;
            for (auto [x1, x2] : {std::pair{-3000, 100}, std::pair{L - 100, L + 3000}, std::pair{-600, L + 600}}) {
                SCOPED_TRACE(testing::Message() << R << " " << L << " " << x1 << ".." << x2);
                const auto Col = SpecColumn(S, x1, x2, 513);
                EXPECT_NEAR(SpecPeak(Col), 64 + R, 1);
            }
            EXPECT_EQ(SpecColumn(S, L + 2000, L + 2400, 513), std::vector<float>(513, 0.0f));
            EXPECT_EQ(SpecColumn(S, -5000, -2000, 513), std::vector<float>(513, 0.0f));
        }
    }
}

// Natural weighting scales bin j by s (j + 1), s = rate x 32 / 44100 / FFT length.
TEST(WAVScopeSpec, NaturalWeightingTiltsTheSpectrum)
{
    TSpecRig Rig;
    auto& S = Rig.Scope;
    S.SetSpecNumBands(512, 0);
    auto Tone = SpecTones(16384, {{100, 0.5}});
    S.SetWAVSample(Tone.get());
    const float Flat = SpecColumn(S, 4000, 8000, 513)[100];
    S.NatWeighting = true;
    S.ComputeSpecLineProp(513, nullptr);
    const float Tilted = SpecColumn(S, 4000, 8000, 513)[100];
    EXPECT_NEAR(SpecDB(Tilted) - SpecDB(Flat), 10 * std::log10(101.0 * 32 / 1024), 0.01);
}
