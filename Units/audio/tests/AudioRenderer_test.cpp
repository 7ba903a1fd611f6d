/*
 * Checks the rate-dependent constants of a renderer and of the global mixing rate, the level
 * meter, the frequency scale and the value texts. Expected numbers are mostly worked out from the
 * sample rate, with 44100 Hz as the rate at which the scale is 1. The mixing rate and the default
 * interpolation method are global, so their starting values are checked before the tests change
 * them.
 */
#include "Units/audio/AudioMeter.h"
#include "Units/audio/AudioRenderer.h"
#include "Units/audio/AudioTexts.h"
#include "Units/audio/HzToOctScale.h"
#include "Units/audio/WAVTypes.h"
#include "Units/audio/tests/MixRateScope.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(AudioRenderer, DerivedConstantsByRate)
{
    struct Case {
        int32_t Rate;
        double Scale;
        float RampNorm;
    };
    // The scale is 44100 / Rate, so 48000 gives 0.91875, and the ramp resolution is 0.001 times
    // that scale.
    const Case Cases[] = {{44100, 1.0, 0.001f}, {48000, 0.91875, 0.00091875f}, {96000, 0.459375, 0.000459375f}};
    for (const Case& C : Cases) {
        TAudioRenderer Source;
        Source.SetSmpRate(C.Rate);
        // Only Source is given the rate, so R shows that a renderer built from another one takes
        // over its rate and derives the constants itself.
        TAudioRenderer R(&Source);
        EXPECT_EQ(R.SmpRate(), C.Rate);
        EXPECT_DOUBLE_EQ(R.SmpRateScale, C.Scale);
        EXPECT_DOUBLE_EQ(R.DivSmpRate, 1.0 / C.Rate);
        EXPECT_DOUBLE_EQ(R.OmegaMul, 2 * M_PI / C.Rate);
        EXPECT_FLOAT_EQ(R.FilterMaxFreq, C.Rate * 0.4999f);
        EXPECT_FLOAT_EQ(R.Ramp_Res_Norm, C.RampNorm);
        EXPECT_FLOAT_EQ(R.Ramp_Res_Min, C.RampNorm * 10);
        EXPECT_FLOAT_EQ(R.Ramp_Res_FromInt, C.RampNorm * 32768);
        // 15 ms of smoothing leaves 1 %.
        EXPECT_NEAR(std::pow(double(R.SlewSpeed_Norm), 0.015 * C.Rate), 0.01, 1e-5);
        EXPECT_DOUBLE_EQ(R.MSToSamples(1000), C.Rate);
    }
    TAudioRenderer Default;
    EXPECT_EQ(Default.SmpRate(), 44100);
    EXPECT_EQ(Default.SmpRateScale, 1.0);
    EXPECT_EQ(Default.Ramp_Res_Norm, 0.001f);
    EXPECT_EQ(Default.FilterMaxFreq, float(44100 * 0.4999));
}

TEST(AudioRenderer, MixingRateAndConversions)
{
    EXPECT_EQ(MixSmpRate, 44100);
    EXPECT_EQ(MixRateScale, 1.0f);
    EXPECT_EQ(MixRampRes, 0.001f);
    EXPECT_EQ(MixRampResMin, 0.01f);
    EXPECT_EQ(MixRampResFromInt, 32.768f);
    // Declared after the checks of the starting values and before the first change of the global
    // rate.
    const TMixRateScope Restore;
    for (int32_t Rate : {48000, 44100, 22050}) {
        SetMixSmpRate(Rate);
        EXPECT_EQ(MixSmpRate, Rate);
        EXPECT_FLOAT_EQ(MixRateScale, float(44100.0 / Rate));
        EXPECT_FLOAT_EQ(MixRampRes, float(44100.0 / Rate) * 0.001f);
        EXPECT_FLOAT_EQ(MixRampResMin, MixRampRes * 10);
        EXPECT_FLOAT_EQ(MixRampResFromInt, MixRampRes * 32768);
        EXPECT_EQ(MixMSToSamplesInt(1000), Rate);
        EXPECT_EQ(MixSamplesToMSInt(Rate), 1000);
        EXPECT_EQ(MixMSToSamplesSigned(-1000), -Rate);
        EXPECT_DOUBLE_EQ(MixSamplesToMS(Rate / 2), 500);
        EXPECT_DOUBLE_EQ(MixMSToSamples(2000), 2.0 * Rate);
    }
    SetMixSmpRate(48000);
    EXPECT_FLOAT_EQ(MixRateScale, 0.91875f);
    EXPECT_FLOAT_EQ(MixRampRes, 0.00091875f);
    // Unsigned arithmetic: no overflow for a day of samples at 48 kHz.
    EXPECT_EQ(MixSamplesToMSInt(int64_t(48000) * 86400 * 1000), int64_t(86400) * 1000 * 1000);
}

TEST(AudioRenderer, NotesConstantsAndDefaults)
{
    // Note 57 is 440 Hz and 12 notes double the frequency, so note 60 is 440 x 2^(3/12), about
    // 523.25 Hz.
    EXPECT_DOUBLE_EQ(NoteToFreq(57), 440);
    EXPECT_DOUBLE_EQ(NoteToFreq(69), 880);
    EXPECT_DOUBLE_EQ(NoteToFreq(45), 220);
    EXPECT_NEAR(NoteToFreq(60), 523.2511306, 1e-6);

    EXPECT_DOUBLE_EQ(Ln2, std::log(2.0));
    EXPECT_DOUBLE_EQ(Log2Of440, std::log(440.0) / std::log(2.0));
    EXPECT_FLOAT_EQ(Ln601, std::log(601.0f));
    EXPECT_FLOAT_EQ(Ln11 * InvLn11, 1.0f);
    EXPECT_FLOAT_EQ(Ln11, std::log(11.0f));
    EXPECT_FLOAT_EQ(Ln3 * InvLn3, 1.0f);
    EXPECT_FLOAT_EQ(Ln3, std::log(3.0f));
    EXPECT_FLOAT_EQ(Ln7, std::log(7.0f));
    // -6 dB is 10^(-6/20), about 0.501, not exactly one half.
    EXPECT_FLOAT_EQ(std::exp(-6 * DBToLnMul), 0.50118723f);
    EXPECT_DOUBLE_EQ(std::exp(1200 * CentLn), 2.0);
    EXPECT_DOUBLE_EQ(SemitonesPerLn * SemitoneLn, 1.0);
    EXPECT_FLOAT_EQ(SinPi4 * InvSinPi4, 1.0f);

    EXPECT_EQ(DefaultIPMethod, IP_Sinc12);
    EXPECT_EQ(DefaultIPNumPoints, 12);
    // The table begins with IP_Linear, hence M - 1. The last two methods share 256 points, so the
    // method has to be checked as well as the count.
    const int32_t Points[] = {1, 3, 8, 12, 16, 32, 64, 128, 256, 256};
    for (int M = IP_Linear; M <= IP_PFSinc256; M++) {
        SetDefaultIPMethod(TIPMethod(M));
        EXPECT_EQ(DefaultIPMethod, M);
        EXPECT_EQ(DefaultIPNumPoints, Points[M - 1]);
    }
    SetDefaultIPMethod(IP_None);  // no point count: ignored
    EXPECT_EQ(DefaultIPMethod, IP_PFSinc256);
    // Puts the global default back for tests that run later in the same process.
    SetDefaultIPMethod(IP_Sinc12);
    EXPECT_EQ(PanLawIndex, 0);
}

TEST(AudioMeter, BallisticsOfOneFullScaleFrame)
{
    TAudioRenderer R;
    TAudioMeter M;
    M.Init(10, 1000, 500, R);  // blocks of 441 frames, 1 % after 1 s, holds of 0.5 s
    // 10 ms at 44100 Hz are 441 frames.
    EXPECT_EQ(M.BlockLength, 441);
    EXPECT_EQ(M.BlockPos, 441);
    // One second holds 100 blocks, so a factor of 0.01^(1/100), about 0.955 per block, leaves 1 %
    // after it. The hold of 500 ms lasts 50 blocks, which makes the step -1/50.
    EXPECT_FLOAT_EQ(M.PeakSpeed, float(std::pow(0.01, 1 / 100.0)));
    EXPECT_FLOAT_EQ(M.HoldInc, -0.02f);
    EXPECT_FLOAT_EQ(M.HoldSpeed, float(std::sqrt(10.0) * 0.0025));
    M.SetHistoryLength(4);

    std::vector<float> Block(2 * 441, 0.0f);
    Block[0] = 1.0f;   // left
    Block[1] = -0.5f;  // right
    const std::vector<float> Silence(2 * 441, 0.0f);
    float Out[4];
    {
        vntest::AudioThreadScope AudioThread;
        M.Process_32FS(Block.data(), 300);  // no block completed yet
        M.GetOutPH(Out);
        EXPECT_EQ(Out[0], 0.0f);
        // The data is interleaved stereo, so 300 frames are 600 floats. These 141 frames complete
        // the first block of 441, and only then do the outputs change.
        M.Process_32FS(Block.data() + 600, 141);
    }
    M.GetOutPH(Out);
    EXPECT_EQ(Out[0], 1.0f);
    EXPECT_EQ(Out[1], 0.5f);
    EXPECT_EQ(Out[2], 1.0f);
    EXPECT_EQ(Out[3], 0.5f);
    EXPECT_EQ(M.OutPL, 1.0f);
    // The first completed block is found at index 1, not 0.
    EXPECT_EQ(M.History[1][0], 1.0f);

    // The peak falls by PeakSpeed per block; the hold stays for 0.5 s (50 blocks), then falls
    // ever faster.
    float Peak = 1.0f, LastHold = 1.0f, LastDrop = 0.0f;
    for (int b = 1; b <= 70; b++) {
        // Silence and a null buffer take turns, and the decay must be the same for both.
        M.Process_32FS(b % 2 ? Silence.data() : nullptr, 441);
        M.GetOutPH(Out);
        Peak *= M.PeakSpeed;
        ASSERT_FLOAT_EQ(Out[0], Peak) << b;
        if (b <= 50) {
            ASSERT_EQ(Out[2], 1.0f) << b;
        } else {
            const float Drop = LastHold - Out[2];
            // Each drop has to be larger than the one before, which a fall at constant speed or by
            // a constant factor would fail.
            ASSERT_GT(Drop, LastDrop) << b;
            LastDrop = Drop;
        }
        LastHold = Out[2];
        ASSERT_GE(Out[2], 0.0f);
    }
    EXPECT_LT(Out[2], 1.0f);
    // One loud block and 70 quiet ones make 71, which wraps to position 3 in the history of 4.
    EXPECT_EQ(M.HistoryPos, 71 % 4);

    // A new peak at least as high as the shown hold restarts it.
    M.Process_32FS(Block.data(), 441);
    M.GetOutPH(Out);
    EXPECT_EQ(Out[2], 1.0f);
    // The block that restarts the hold already takes its first step, so the count stands at 0.98
    // rather than 1.
    EXPECT_EQ(M.HoldCount[0], 1.0f + M.HoldInc);

    M.Reset();
    M.GetOutPH(Out);
    EXPECT_EQ(Out[0] + Out[1] + Out[2] + Out[3], 0.0f);
    EXPECT_EQ(M.HistoryPos, 0);
    EXPECT_EQ(M.History[1][0], 0.0f);
}

TEST(HzToOctScale, LinearAndLogarithmicMappingsInvert)
{
    struct Case {
        double Morph;
        int32_t Mode;
    };
    const Case Cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0.5, 0}, {0.5, 1}, {0.01, 0}};
    for (const Case& C : Cases) {
        THzToOctScale S;
        S.Init(20, 22050, C.Morph, C.Mode);
        EXPECT_NEAR(S.ValueToFreq(1), 22050, 1e-6) << C.Morph << " " << C.Mode;
        for (int i = 0; i <= 100; i++) {
            const double V = i / 100.0;
            const double F = S.ValueToFreq(V);
            ASSERT_NEAR(S.FreqToValue(F), V, 1e-9) << C.Morph << " " << C.Mode << " " << V;
            if (i > 0) {
                // The scale must rise strictly, or the inverse checked above would not be unique.
                ASSERT_GT(F, S.ValueToFreq((i - 1) / 100.0));
            }
        }
        // The buffer form is the single-value form in single precision.
        std::vector<float> P = {10, 20, 40, 100, 1000, 5000, 22050}, T1(P.size()), T2(P.size());
        std::vector<float> Want(P.size());
        // The expected values are computed first because the buffer call writes its results over
        // P. The factor 0.5 is applied to the input and 2 to the result. The first value becomes 5
        // Hz, so frequencies below the lower limit of 20 are covered too.
        for (size_t i = 0; i < P.size(); i++)
            Want[i] = float(2 * S.FreqToValue(0.5 * P[i]));
        S.FreqToValue_Buffer_32F(P.data(), T1.data(), T2.data(), int32_t(P.size()), 0.5f, 2.0f);
        for (size_t i = 0; i < P.size(); i++)
            EXPECT_EQ(P[i], Want[i]) << C.Morph << " " << C.Mode << " " << i;
    }
    THzToOctScale S;
    S.Init(20, 20000, 0, 0);
    EXPECT_TRUE(S.Mode & HzScale_Linear);
    // The plain linear scale starts at 0 Hz, so its middle is 10000. With the flag it starts at 20
    // Hz, and the middle is 20 + 19980 / 2 = 10010.
    EXPECT_DOUBLE_EQ(S.ValueToFreq(0.5), 10000);
    S.Init(20, 20000, 0, HzScale_NoLinearFirstOctave);
    EXPECT_DOUBLE_EQ(S.ValueToFreq(0.5), 10010);
    // With a linear first octave, its end is the blend of log and linear placements.
    S.Init(20, 20000, 1, 0);
    EXPECT_FALSE(S.Mode & HzScale_Linear);
    // The first octave, 10 to 20 Hz, is one of the log2(2000) octaves from 10 to 20000 Hz, about
    // 0.091 of the scale. Inside it the scale is linear from 0, so half that value gives 10 Hz.
    EXPECT_NEAR(S.FirstOctValue, std::log(2.0) / std::log(2000.0), 1e-12);
    EXPECT_NEAR(S.ValueToFreq(S.FirstOctValue), 20, 1e-9);
    EXPECT_NEAR(S.ValueToFreq(S.FirstOctValue / 2), 10, 1e-9);
}

// The cases sit on the edges of rounding. 12.5 and 13.5 percent go to the even neighbours 12 and
// 14. Singular or plural follows the rounded number, so 0.995 reads as 1.00 cent, and -0.004 loses
// its sign once it rounds to zero. A volume of -2 has the decibels of its magnitude but is still
// printed with its minus.
TEST(AudioTexts, Formats)
{
    struct Case {
        std::u16string Got, Want;
    };
    const Case Cases[] = {
        {BalanceToText(-0.25), u"25% left"},
        {BalanceToText(0.4), u"40% right"},
        {BalanceToText(0.004), u"Centered"},
        {SeparationToText(0), u"Original"},
        {SeparationToText(0.5), u"50% merged"},
        {SeparationToText(-1), u"100% separated"},
        {VolToDBText(0.5), u"-6.02dB  0.50"},
        {VolToDBText(-2), u"6.02dB  -2.00"},
        {VolToDBText(0), u"-INFdB  0.00"},
        {DBToText(-6), u"-6.00dB  0.50"},
        {DBToText(0), u"0.00dB  1.00"},
        {FloatToPercentText(0.125), u"12%"},
        {FloatToPercentText(0.135), u"14%"},
        {PitchToText(-2, 0, 0), u"-2 semitones"},
        {PitchToText(1, 1, 0), u"+1 cent"},
        {PitchToText(1.5, -1, 1), u"+1.5 octaves"},
        {PitchToText(-0.004, 2, 2), u"0.00 Hz"},
        {PitchToText(440, 2, 1), u"+440.0 Hz"},
        {PitchToText(1.005, 1, 2), u"+1.01 cents"},
        {PitchToText(0.995, 1, 2), u"+1.00 cent"},
        {PitchToText(99.999, 2, 2), u"+100.00 Hz"},
    };
    // The expected texts are plain ASCII, so narrowing them character by character is enough for
    // the failure message.
    for (const Case& C : Cases)
        EXPECT_EQ(C.Got, C.Want) << std::string(C.Want.begin(), C.Want.end());
}

} // namespace
