/*
 * Checks sample-rate conversion and length scaling by measuring what happens to known sine waves.
 * FillSine writes a tone into a sample, the code under test converts it, and SineSNR fits a sine
 * of the same frequency to the result and counts the rest as noise. Both helpers take the time
 * scale from FSmpRate, so that field must match the frames before either is called. Other tests
 * compare lengths, loop points, formats and progress reports with exact values.
 */
#include "Units/audio/WAVResample.h"

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Progress.h"
#include "testing/ProgressRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double WAVResamplePi = std::numbers::pi;

// Each channel is shifted by Ch radians, so mixed-up channels show. The rate must be set first,
// since the phase step depends on it. At amplitude 0.5 the 16-bit peak is about 16384, which
// leaves headroom for overshoot.
void FillSine(TWAVSample& S, double Freq)
{
    const int C = S.FNumChans;
    for (int32_t I = 0; I < S.Length; ++I)
        for (int Ch = 0; Ch < C; ++Ch) {
            const double V = 0.5 * std::sin(2 * WAVResamplePi * Freq * I / S.FSmpRate + Ch);
            if (S.FFormat == WF_32F)
                S.Frames32F()[I * C + Ch] = float(V);
            else
                S.Frames16I()[I * C + Ch] = int16_t(std::lrint(V * 32767));
        }
}

// Signal-to-noise ratio in dB of channel Ch of a float sample against the best-fitting sine of
// frequency Freq (amplitude and phase free), over the frames away from both ends.
double SineSNR(const TWAVSample& S, int Ch, double Freq, int32_t Margin)
{
    // Reads the frames as floats without checking FFormat, so the sample must be WF_32F.
    const float* X = S.Frames32F();
    const int C = S.FNumChans;
    double Ss = 0, Sc = 0, Cc = 0, Xs = 0, Xc = 0;
    for (int32_t I = Margin; I < S.Length - Margin; ++I) {
        const double A = 2 * WAVResamplePi * Freq * I / S.FSmpRate, Sn = std::sin(A), Cs = std::cos(A), V = X[I * C + Ch];
        // Sums for the least-squares fit of a*sin + b*cos; a free mix of the two covers any
        // amplitude and phase.
        Ss += Sn * Sn, Sc += Sn * Cs, Cc += Cs * Cs, Xs += V * Sn, Xc += V * Cs;
    }
    // Solves the two normal equations by Cramer's rule. Det is zero for a frequency of 0, where
    // the sine terms vanish, so Freq must be positive.
    const double Det = Ss * Cc - Sc * Sc, a = (Xs * Cc - Xc * Sc) / Det, b = (Xc * Ss - Xs * Sc) / Det;
    double Signal = 0, Noise = 0;
    for (int32_t I = Margin; I < S.Length - Margin; ++I) {
        const double A = 2 * WAVResamplePi * Freq * I / S.FSmpRate, Fit = a * std::sin(A) + b * std::cos(A);
        Signal += Fit * Fit;
        // Whatever the fitted sine does not explain counts as noise: distortion, aliasing, offset
        // or a jump.
        Noise += (X[I * C + Ch] - Fit) * (X[I * C + Ch] - Fit);
    }
    return 10 * std::log10(Signal / Noise);
}

TEST(WAVResample, SineFrom44100To48000ByEveryMethod)
{
    struct Case {
        TIPMethod Method;
        double MinSNR;
    };
    // The floors belong to each method and don't rise with the number in its name: IP_Sinc12 must
    // reach 105 dB, IP_Sinc16 100 dB.
    const Case Cases[] = {{IP_Linear, 55},   {IP_Hermite, 120}, {IP_Sinc8, 90},    {IP_Sinc12, 105},
                          {IP_Sinc16, 100},  {IP_Sinc32, 125},  {IP_Sinc64, 125},  {IP_Sinc128, 125},
                          {IP_Sinc256, 125}, {IP_PFSinc256, 125}};
    for (const Case& K : Cases) {
        TWAVSample S(2, WF_32F, 44100, false);
        FillSine(S, 1000);
        S.Looped = false;
        S.SetSmpRate(48000, K.Method);
        EXPECT_EQ(S.Length, 48000);
        EXPECT_EQ(S.FFormat, WF_32F);
        EXPECT_EQ(S.FSmpRate, 48000);
        // The worse channel decides. With 300 frames skipped at each end, frames 300 to 47699 are
        // judged.
        const double SNR = std::min(SineSNR(S, 0, 1000, 300), SineSNR(S, 1, 1000, 300));
        std::printf("SNR of method %d, 1 kHz from 44.1 to 48 kHz: %.1f dB\n", int(K.Method), SNR);
        EXPECT_GE(SNR, K.MinSNR) << K.Method;
    }
}

TEST(WAVResample, RelabelUnityEmptyAndImpossibleLengths)
{
    TWAVSample S(1, WF_16I, 1000, false);
    FillSine(S, 440);
    const int16_t First = S.Frames16I()[10];
    // IP_None changes the rate label alone: length, format and frame values stay as they were.
    S.SetSmpRate(48000, IP_None);
    EXPECT_EQ(S.Length, 1000);
    EXPECT_EQ(S.FFormat, WF_16I);
    EXPECT_EQ(S.Frames16I()[10], First);
    EXPECT_EQ(S.FSmpRate, 48000);

    S.LoopRegion.SampleStart = 100;
    S.LoopRegion.SampleEnd = 199;
    ScaleAll(S, 1.0, IP_Sinc12, nullptr);
    EXPECT_EQ(S.Length, 1000);
    EXPECT_EQ(S.LoopRegion.SampleStart, 100);

    // The loop end is inclusive: the 100 frames 100..199 become the 50 frames 50..99.
    ScaleAll(S, 0.5, IP_Sinc12, nullptr);
    EXPECT_EQ(S.Length, 500);
    EXPECT_EQ(S.LoopRegion.SampleStart, 50);
    EXPECT_EQ(S.LoopRegion.SampleEnd, 99);
    EXPECT_FLOAT_EQ(S.ScaleMul, 0.5f);

    TWAVSample Empty;
    // With no frames to scale, the factor must still be recorded in ScaleMul.
    ScaleAll(Empty, 2.0, IP_Sinc12, nullptr);
    EXPECT_EQ(Empty.Length, 0);
    EXPECT_FLOAT_EQ(Empty.ScaleMul, 2.0f);

    // A length beyond what a float block may hold leaves the sample empty, without raising.
    ScaleAll(S, 1e7, IP_Linear, nullptr);
    // 500 frames times 1e7 would be 5e9 frames, more than a signed 32-bit count can hold.
    EXPECT_EQ(S.Length, 0);
    EXPECT_EQ(S.WAVP, nullptr);
}

TEST(WAVResample, LoopToTheEndContinuesIntoTheLoopStart)
{
    // 100 whole periods, looped over all frames: the resampled end continues the sine.
    TWAVSample S(1, WF_32F, 4410, false);
    FillSine(S, 1000);
    S.Looped = true;
    S.LoopRegion.SampleStart = 0;
    S.LoopRegion.SampleEnd = MaxInt;
    ScaleAll(S, 48000.0 / 44100, IP_Sinc64, nullptr);
    // SineSNR derives its angle from FSmpRate. With 44100 left here it would look for 1 kHz at the
    // wrong pitch in the 4800 new frames.
    S.FSmpRate = 48000;
    ASSERT_EQ(S.Length, 4800);
    // A margin of 0 includes the first and last frames, where a break at the loop seam would show
    // as noise.
    EXPECT_GT(SineSNR(S, 0, 1000, 0), 60);
}

TEST(WAVResample, AutoResampleToTheOutputRateWithProgress)
{
    TAudioRenderer Renderer;
    Renderer.SetSmpRate(48000);
    // The recorder spans both passes, so the single run of reports expected below also shows that
    // the pass without resampling reports nothing.
    vntest::TProgressRecorder Progress;
    for (bool Resample : {false, true}) {
        TWAVSample S(2, WF_16I, 4410, false);
        FillSine(S, 1000);
        S.Resample = Resample;
        AutoResample(S, &Renderer);
        EXPECT_EQ(S.Length, Resample ? 4800 : 4410);
        EXPECT_EQ(S.FSmpRate, Resample ? 48000 : 44100);
        EXPECT_EQ(S.FOrigSmpRate, 44100);
    }
    std::vector<std::pair<int64_t, int64_t>> Reports;
    for (const vntest::TProgressCall& C : Progress.Calls)
        Reports.emplace_back(C.Pos, C.Total);
    // Positions count output frames in blocks of 1024; the last block is the remaining 704, ending
    // at 4800.
    const std::vector<std::pair<int64_t, int64_t>> Want = {{1024, 4800}, {2048, 4800}, {3072, 4800},
                                                           {4096, 4800}, {4800, 4800}};
    EXPECT_EQ(Reports, Want);
}

TEST(WAVResample, NormalizeFormatTakesTheLargerProperties)
{
    struct Case {
        int32_t Mode;
        double Rate;
        TWAVNumChans ChansA, ChansB;
        TWAVFormat FormatA, FormatB;
    };
    // Bit 1 evens out the channels, bit 2 the format and bit 4 the rate. In the last case A also
    // turns from 16-bit to float, because resampling yields float frames. A Rate of 0 means no
    // resampling is expected.
    for (const Case& K : {Case{7, 48000, 2, 2, WF_32F, WF_32F}, Case{1, 0, 2, 2, WF_16I, WF_32F},
                          Case{2, 0, 1, 2, WF_32F, WF_32F}, Case{4, 48000, 1, 2, WF_32F, WF_32F}}) {
        TWAVSample A(1, WF_16I, 441, false), B(2, WF_32F, 480, false);
        FillSine(A, 1000);
        // Relabelled before filling, so that the tone is 1 kHz at 48 kHz. Both samples then last
        // 10 ms: 441 frames at 44.1 kHz and 480 at 48 kHz.
        B.SetSmpRate(48000, IP_None);
        FillSine(B, 1000);
        // Cleared for each case, or the text left by mode 7 would make the cases without
        // resampling fail.
        ThreadProgressText.clear();
        NormalizeFormat(A, B, K.Mode);
        EXPECT_EQ(ThreadProgressText, K.Rate ? "Resampling to 48000Hz" : "") << K.Mode;
        EXPECT_EQ(A.FNumChans, K.ChansA) << K.Mode;
        EXPECT_EQ(B.FNumChans, K.ChansB) << K.Mode;
        EXPECT_EQ(A.FFormat, K.FormatA) << K.Mode;
        EXPECT_EQ(B.FFormat, K.FormatB) << K.Mode;
        if (K.Rate) {
            EXPECT_EQ(A.FSmpRate, K.Rate);
            EXPECT_EQ(A.Length, 480);
            EXPECT_EQ(B.Length, 480);
        } else {
            EXPECT_EQ(A.FSmpRate, 44100);
            EXPECT_EQ(A.Length, 441);
        }
    }
}

} // namespace

TEST(WAVResample, PreFilteredShrinkRemovesWhatWouldFoldBack)
{
    // Halving 48 kHz: 5 kHz must pass, 12.4 kHz lies above the new Nyquist frequency and would
    // fold back to 11.6 kHz.
    auto Shrink = [](TIPMethod Method) {
        TWAVSample S(2, WF_32F, 48000, false);
        float* X = S.Frames32F();
        for (int32_t I = 0; I < S.Length; ++I) {
            // The tone that must survive goes left and the one that must vanish goes right, so one
            // conversion measures both.
            X[2 * I] = float(0.5 * std::sin(2 * WAVResamplePi * 5000 * I / 48000));
            X[2 * I + 1] = float(0.5 * std::sin(2 * WAVResamplePi * 12400 * I / 48000));
        }
        S.FSmpRate = 48000;
        S.Looped = false;
        S.SetSmpRate(24000, Method);
        EXPECT_EQ(S.Length, 24000);
        const float* Y = S.Frames32F();
        double Sum = 0;
        for (int32_t I = 1000; I < S.Length - 1000; ++I)
            Sum += double(Y[2 * I + 1]) * Y[2 * I + 1];
        // 0.125 is the mean square of a sine of amplitude 0.5, so 0 dB means the tone folded back
        // at full strength. The 1e-30 keeps the logarithm finite for pure silence.
        const double FoldedDB = 10 * std::log10(Sum / (S.Length - 2000) / 0.125 + 1e-30);
        return std::pair(SineSNR(S, 0, 5000, 1000), FoldedDB);
    };
    const auto [PlainSNR, PlainFolded] = Shrink(IP_Sinc256);
    const auto [FilteredSNR, FilteredFolded] = Shrink(IP_PFSinc256);
    std::printf("48 -> 24 kHz, 12.4 kHz folded back: plain %.1f dB, filtered %.1f dB; 5 kHz SNR %.1f / %.1f dB\n",
                PlainFolded, FilteredFolded, PlainSNR, FilteredSNR);
    // The plain method serves as the baseline: the filter must beat it by 20 dB and also reach -80
    // dB by itself, while keeping the 5 kHz tone above 80 dB.
    EXPECT_LT(FilteredFolded, PlainFolded - 20);
    EXPECT_LT(FilteredFolded, -80);
    EXPECT_GT(FilteredSNR, 80);
}
