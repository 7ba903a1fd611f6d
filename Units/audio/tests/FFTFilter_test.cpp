/*
 * Runs a convolution filter over ranges of float samples and compares the result with what the
 * impulse predicts. The filter is bound to a sample by Init, then gets its impulse from an EQ
 * curve, from another sample or from a blur length. Process filters an inclusive range, Mix puts
 * the result into the sample, and MixTail adds what rings on past the end. Process and MixTail can
 * change the range or the sample itself, so x1 and x2 are passed as variables and read back
 * afterwards.
 */
#include "Units/audio/FFTFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double FilterPi = std::numbers::pi;

// A float sample of Length frames whose channel C at frame I is Value(I, C).
template <typename F>
std::unique_ptr<TWAVSample> MakeSample(TWAVNumChans Chans, int32_t Length, double Rate, F Value)
{
    auto S = std::make_unique<TWAVSample>(Chans, WF_32F, Length, true);
    S->SetSmpRate(Rate, IP_None);
    for (int32_t I = 0; I < Length; ++I)
        for (int32_t C = 0; C < Chans; ++C)
            S->SetSampleAt(I, C, float(Value(I, C)));
    return S;
}

// One gain per point, evenly spaced from DC to Nyquist: LowGain below index Split and HighGain
// from Split on. A Split of 0 makes the whole curve HighGain.
std::unique_ptr<TWAVSample> Curve(int32_t Points, float LowGain, float HighGain, int32_t Split)
{
    return MakeSample(1, Points, 44100, [&](int32_t I, int32_t) { return I < Split ? LowGain : HighGain; });
}

// Correlates frames x1 to x2, both included, with a complex exponential at W radians per frame.
// The factor 2 makes up for the half of a real sine's energy that lies at -W, so a unit sine gives
// about 1 if the range holds many periods.
double Amplitude(TWAVSample& S, int32_t Channel, int32_t x1, int32_t x2, double W)
{
    std::complex<double> Sum = 0;
    for (int32_t I = x1; I <= x2; ++I)
        Sum += double(S.GetSampleAt(I, Channel)) * std::polar(1.0, -W * I);
    return 2.0 * std::abs(Sum) / (x2 - x1 + 1);
}

} // namespace

TEST(FFTFilter, FlatCurveGivesBackTheRangeInPlace)
{
    auto Flat = Curve(1025, 1.0f, 1.0f, 0);
    std::mt19937 Rng(5);
    std::uniform_real_distribution<float> Dist(-1, 1);
    // The noise is kept apart from the sample because Mix overwrites the sample, and the check
    // below needs the input.
    std::vector<float> Noise(2 * 6000);
    for (float& V : Noise)
        V = Dist(Rng);
    auto S = MakeSample(2, 6000, 44100, [&](int32_t I, int32_t C) { return Noise[2 * I + C]; });
    TFFTFilter F;
    F.Init(S.get());
    F.SetEQ(*Flat, false);
    // A curve of 1025 points stands for an FFT of 2 x (1025 - 1) = 2048 frames, which is the
    // impulse length.
    ASSERT_EQ(F.ImpulseWAVSample().Length, 2048);
    EXPECT_EQ(F.FIRDelay(), 1023);
    EXPECT_FALSE(F.AddTail());
    // A flat curve gives a single spike scaled by a raised cosine slightly off its top, so the
    // gain is just below 1 and the expected output is scaled by the same value.
    const float Centre = float(0.5 + 0.5 * std::cos(FilterPi / 2049));
    EXPECT_NEAR(F.ImpulseWAVSample().GetSampleAt(1024, 0), Centre, 1e-6);

    int32_t x1 = 1000, x2 = 4999;
    F.Process(x1, x2);
    EXPECT_EQ(F.MaxPeak, 0.0f); // no limit was set
    F.Mix(x1, x2);
    for (int32_t I = 0; I < 6000; ++I)
        for (int32_t C = 0; C < 2; ++C) {
            const float In = Noise[2 * I + C];
            // Both ends of the range are included, and frames outside it must come back as they
            // were. The filter's delay is already taken out, so input and output are compared at
            // the same frame.
            const float Expected = I >= 1000 && I <= 4999 ? In * Centre : In;
            ASSERT_NEAR(S->GetSampleAt(I, C), Expected, 2e-5) << I << " " << C;
        }
}

TEST(FFTFilter, LowPassCurveAttenuatesAHighSineByItsGain)
{
    // 0 dB below a quarter of Nyquist, 0.1 above it.
    auto LowPass = Curve(513, 1.0f, 0.1f, 128);
    // In cycles per frame the split lies at 0.125, a quarter of the Nyquist value 0.5. The left
    // sine at 0.05 is well below it and the right one at 0.3 well above, so neither touches the
    // transition.
    const double WLow = 2 * FilterPi * 0.05, WHigh = 2 * FilterPi * 0.3;
    auto S = MakeSample(2, 20000, 44100, [&](int32_t I, int32_t C) {
        return C == 0 ? std::sin(WLow * I) : std::sin(WHigh * I);
    });
    TFFTFilter F;
    F.Init(S.get());
    F.SetEQ(*LowPass, false);
    int32_t x1 = 0, x2 = 19999;
    F.Process(x1, x2);
    F.Mix(x1, x2);
    const double Centre = 0.5 + 0.5 * std::cos(FilterPi / 1025);
    // The first and last 2000 frames are left out, because there the 1024 frame impulse reaches
    // past the ends of the sample and the level is not yet steady.
    EXPECT_NEAR(Amplitude(*S, 0, 2000, 17999, WLow), Centre, 5e-3);
    EXPECT_NEAR(Amplitude(*S, 1, 2000, 17999, WHigh), 0.1 * Centre, 5e-3);
}

TEST(FFTFilter, WrongCurveLengthLeavesTheSampleAlone)
{
    std::vector<std::u16string> Shown;
    FFTFilterDebugMessage = [&](const std::u16string& Text) { Shown.push_back(Text); };
    // 1000 is not a power of two plus one, unlike the 513 and 1025 points used above.
    auto Bad = Curve(1000, 1.0f, 1.0f, 0);
    auto S = MakeSample(1, 3000, 44100, [](int32_t I, int32_t) { return std::sin(0.1 * I); });
    TFFTFilter F;
    F.Init(S.get());
    F.SetEQ(*Bad, false);
    // The hook is global and refers to the local Shown, so it is cleared before the first ASSERT,
    // which could leave the test early.
    FFTFilterDebugMessage = nullptr;
    ASSERT_EQ(Shown, std::vector<std::u16string>{u"Wrong EQ length."});
    EXPECT_TRUE(F.ImpulseWAVSample().IsEmpty());
    int32_t x1 = 0, x2 = 2999;
    // With no impulse, Process and Mix must be harmless, which is why the samples are compared
    // exactly.
    F.Process(x1, x2);
    F.Mix(x1, x2);
    for (int32_t I = 0; I < 3000; ++I)
        ASSERT_EQ(S->GetSampleAt(I, 0), float(std::sin(0.1 * I)));
}

TEST(FFTFilter, ImpulseSampleWithLeadingZerosDelaysAndAddsItsTail)
{
    // A delta three frames in: the cut zeros still count, so the range comes out three frames late.
    auto Impulse = MakeSample(1, 6, 44100, [](int32_t I, int32_t) { return I == 3 ? 1.0 : 0.0; });
    auto S = MakeSample(2, 50, 44100, [](int32_t I, int32_t C) { return (I + 1) * (C ? -0.01 : 0.01); });
    TFFTFilter F;
    F.Init(S.get());
    F.SetImpulseWAVSample(*Impulse, 0);
    EXPECT_EQ(F.FIROfs(), 3);
    // The zeros after the spike are cut as well, so one frame of the six is left and FIROfs
    // remembers the three in front.
    EXPECT_EQ(F.ImpulseWAVSample().Length, 1);
    EXPECT_EQ(F.FIRDelay(), 3);
    int32_t x1 = 0, x2 = 49;
    F.Process(x1, x2);
    F.Mix(x1, x2);
    // Mix stays within the range; MixTail then appends the three late frames, which moves x2 from
    // 49 to 52 and grows the sample to 53 frames.
    F.MixTail(x1, x2);
    EXPECT_EQ(x2, 52);
    ASSERT_EQ(S->Length, 53);
    ASSERT_EQ(S->FNumChans, 2);
    for (int32_t I = 0; I < 53; ++I)
        for (int32_t C = 0; C < 2; ++C) {
            // Frame 3 holds input frame 0, (3 - 2) x 0.01 = 0.01, and frame 52 holds input frame
            // 49, 0.5.
            const double Expected = I < 3 ? 0.0 : (I - 2) * (C ? -0.01 : 0.01);
            ASSERT_NEAR(S->GetSampleAt(I, C), Expected, 1e-5) << I;
        }
}

TEST(FFTFilter, ChannelCountsOfImpulseAndSample)
{
    // A stereo impulse makes a mono sample stereo; each channel takes its own response.
    auto Stereo = MakeSample(2, 2, 44100, [](int32_t I, int32_t C) { return I == 0 ? (C ? 0.5 : 1.0) : 0.0; });
    auto Mono = MakeSample(1, 100, 44100, [](int32_t I, int32_t) { return std::sin(0.2 * I); });
    TFFTFilter F;
    F.Init(Mono.get());
    F.SetImpulseWAVSample(*Stereo, 1); // unity DC gain: the louder channel sums to 1
    int32_t x1 = 0, x2 = 99;
    F.Process(x1, x2);
    F.Mix(x1, x2);
    ASSERT_EQ(Mono->FNumChans, 2);
    for (int32_t I = 0; I < 100; ++I) {
        ASSERT_NEAR(Mono->GetSampleAt(I, 0), std::sin(0.2 * I), 1e-5);
        // Both channels are scaled by one factor, so the right response stays at half the left
        // one.
        ASSERT_NEAR(Mono->GetSampleAt(I, 1), 0.5 * std::sin(0.2 * I), 1e-5);
    }
}

TEST(FFTFilter, PeakLimitStopsProcessing)
{
    auto Impulse = MakeSample(1, 1, 44100, [](int32_t, int32_t) { return 1.0; });
    auto S = MakeSample(1, 100000, 44100, [](int32_t I, int32_t) { return I < 50 ? 0.1 : 0.9; });
    TFFTFilter F;
    F.Init(S.get());
    F.SetImpulseWAVSample(*Impulse, 0);
    // MaxPeak is both input and output: a limit above 0 goes in, and Process leaves either the
    // peak it found or -1 if the limit was passed. It has to be set again before the second run
    // for that reason.
    F.MaxPeak = 0.5f;
    int32_t x1 = 0, x2 = 99999;
    F.Process(x1, x2);
    EXPECT_EQ(F.MaxPeak, -1.0f);
    F.MaxPeak = 2.0f;
    F.Process(x1, x2);
    EXPECT_NEAR(F.MaxPeak, 0.9f, 1e-5);
}

TEST(FFTFilter, BlurKeepsTheLevel)
{
    std::mt19937 Rng(9);
    std::normal_distribution<float> Dist(0, 0.3f);
    auto S = MakeSample(2, 30000, 44100, [&](int32_t, int32_t) { return Dist(Rng); });
    const float Before = S->GetRMSFromTo(5000, 24999);
    TFFTFilter F;
    F.Init(S.get());
    F.ComputeBlur(301, 1234);
    EXPECT_EQ(F.ImpulseWAVSample().FNumChans, 2);
    // A blur 301 frames long has its middle at (301 - 1) / 2 = 150, and any frames cut from its
    // start are added.
    EXPECT_EQ(F.FIRDelay(), 150 + F.FIROfs());
    EXPECT_FALSE(F.AddTail());
    EXPECT_EQ(F.PostNormalize(), 2);
    int32_t x1 = 5000, x2 = 24999;
    F.Process(x1, x2);
    F.Mix(x1, x2);
    // Noise blurred at random would change in level, so the range is compared by RMS, to one part
    // in a thousand.
    EXPECT_NEAR(S->GetRMSFromTo(5000, 24999), Before, 1e-3 * Before);
}

TEST(FFTFilter, SmoothEQKeepsLengthAndLevelAndSoftensASteps)
{
    std::vector<std::unique_ptr<TWAVSample>> Smoothed;
    for (float Cutoff : {0.0f, 0.00390625f, 0.0078125f}) {
        auto C = Curve(4097, 1.0f, 0.25f, 2048);
        // Smoothing works in place and must keep the length, since a curve with another number of
        // points would not fit SetEQ.
        TFFTFilter::SmoothEQ(*C, Cutoff);
        ASSERT_EQ(C->Length, 4097);
        ASSERT_EQ(C->FNumChans, 1);
        EXPECT_NEAR(C->GetSampleAt(0, 0), 1.0f, 1e-3);
        EXPECT_NEAR(C->GetSampleAt(4096, 0), 0.25f, 1e-3);
        // Monotone across the step, and no longer a step.
        for (int32_t I = 1; I < 4097; ++I)
            ASSERT_LE(C->GetSampleAt(I, 0), C->GetSampleAt(I - 1, 0) + 1e-4) << I;
        // Twelve points to either side of the step at 2048 the curve must already have left its
        // flat level, which a hard step would not do.
        EXPECT_GT(C->GetSampleAt(2060, 0), 0.3f);
        EXPECT_LT(C->GetSampleAt(2036, 0), 0.95f);
        Smoothed.push_back(std::move(C));
    }
    // A cut-off of 0 is taken as the lowest one, 1/256; a higher one smooths less.
    for (int32_t I = 0; I < 4097; ++I)
        ASSERT_EQ(Smoothed[0]->GetSampleAt(I, 0), Smoothed[1]->GetSampleAt(I, 0)) << I;
    // At 152 points past the step the smoother curve is still further above 0.25, so the higher
    // cut-off gives the lower value.
    EXPECT_LT(Smoothed[2]->GetSampleAt(2200, 0), Smoothed[1]->GetSampleAt(2200, 0));
}

TEST(FFTFilter, RatesMeetAtTheHigherOne)
{
    // An impulse at a higher rate resamples the sample and rescales the range ...
    auto Fast = MakeSample(1, 1, 48000, [](int32_t, int32_t) { return 1.0; });
    auto S = MakeSample(1, 1000, 44100, [](int32_t I, int32_t) { return std::sin(0.05 * I); });
    TFFTFilter F;
    F.Init(S.get());
    F.SetImpulseWAVSample(*Fast, 0);
    int32_t x1 = 0, x2 = 999;
    F.Process(x1, x2);
    EXPECT_EQ(S->FSmpRate, 48000);
    // The range follows the new rate: 1000 x 48000 / 44100 is about 1088 frames, so the last one
    // is 1087.
    EXPECT_EQ(x2, 1087);
    EXPECT_GE(S->Length, 1088);
    // ... and one at a lower rate is resampled itself.
    auto Slow = MakeSample(1, 100, 22050, [](int32_t I, int32_t) { return I == 50 ? 1.0 : 0.0; });
    auto T = MakeSample(1, 1000, 44100, [](int32_t, int32_t) { return 0.0; });
    TFFTFilter G;
    G.Init(T.get());
    G.SetImpulseWAVSample(*Slow, 0);
    // The impulse has been resampled by the time SetImpulseWAVSample returns; no Process is
    // needed.
    EXPECT_EQ(G.ImpulseWAVSample().FSmpRate, 44100);
    EXPECT_EQ(T->FSmpRate, 44100);
}
