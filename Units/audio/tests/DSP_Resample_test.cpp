#include "Units/audio/DSP_Resample.h"

#include "Units/audio/WAV.h"
#include "WAVBuilder.h"
#include "platform/win/FileMapping.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double ResamplerPi = std::numbers::pi;

// A float or 16-bit sample whose frame i, channel c holds Value(i, c).
std::unique_ptr<TWAVSample> MakeSample(int32_t Frames, int C, TWAVFormat Format,
                                       const std::function<double(int32_t, int)>& Value)
{
    auto S = std::make_unique<TWAVSample>(TWAVNumChans(C), Format, Frames, true);
    for (int32_t I = 0; I < Frames; ++I)
        for (int Ch = 0; Ch < C; ++Ch) {
            if (Format == WF_32F)
                S->Frames32F()[I * C + Ch] = float(Value(I, Ch));
            else
                S->Frames16I()[I * C + Ch] = int16_t(std::lrint(Value(I, Ch) * 32767));
        }
    return S;
}

double RampValue(int32_t I, int Ch) { return (I % 1000) * 0.0005 + Ch * 0.25; }

float FrameValue(const TWAVSample& S, int32_t I, int Ch)
{
    const int C = S.FNumChans;
    if (S.FFormat == WF_32F)
        return S.Frames32F()[I * C + Ch];
    return S.Frames16I()[I * C + Ch] / 32768.0f;
}

// Renders Blocks x Length frames on the audio thread (the work arrays sized once before).
std::vector<float> Render(TResampler& R, int32_t Length, int Blocks, bool NeedStereo = false,
                          std::vector<int32_t>* Counts = nullptr, float Fill = 0)
{
    const int C = NeedStereo ? 2 : R.NumChans;
    std::vector<float> Out(size_t(Length) * Blocks * C, Fill);
    R.PrepareTempBuffers(Length);
    if (Counts)
        Counts->reserve(Counts->size() + Blocks);
    vntest::AudioThreadScope Rt;
    for (int B = 0; B < Blocks; ++B) {
        const int32_t N = R.Process_32F(Out.data() + size_t(B) * Length * C, Length, NeedStereo);
        if (Counts)
            Counts->push_back(N);
    }
    return Out;
}

TEST(Resampler, BindingSetsZoneLoopAndDefaults)
{
    auto S = MakeSample(1000, 2, WF_16I, RampValue);
    S->LoopRegion.SampleStart = 100;
    S->LoopRegion.SampleEnd = 199;
    TResampler R;
    R.SetWAVSample(S.get(), true);
    EXPECT_EQ(R.ZoneX1, 0);
    EXPECT_EQ(R.ZoneX2, 1000);
    EXPECT_EQ(R.LoopX1, 100);
    EXPECT_EQ(R.LoopX2, 200);
    EXPECT_EQ(R.GetIPNumPoints(), 12);
    EXPECT_EQ(R.IPProc, &IPSinc_16IS);
    EXPECT_EQ(R.Step, 1.0);
    EXPECT_EQ(R.FrameShift, 2);

    R.SetWAVSample(S.get(), true, 50, 2000, 10, 5000);  // clamped into the sample and the zone
    EXPECT_EQ(R.ZoneX1, 50);
    EXPECT_EQ(R.ZoneX2, 1000);
    EXPECT_EQ(R.LoopX1, 50);
    EXPECT_EQ(R.LoopX2, 1000);
    EXPECT_EQ(R.Pos, 50);

    R.SetWAVSample(S.get(), false, 10, 20);
    EXPECT_EQ(R.LoopX1, 10);
    EXPECT_EQ(R.LoopX2, 21);

    // A loop ending before its start plays as the zone instead of wrapping forever.
    S->LoopRegion.SampleStart = 300;
    S->LoopRegion.SampleEnd = 200;
    R.SetWAVSample(S.get(), true);
    EXPECT_EQ(R.LoopX1, 0);
    EXPECT_EQ(R.LoopX2, 1000);
    R.SetZone(700, 600, false);
    EXPECT_EQ(R.LoopX1, 0);
    EXPECT_EQ(R.LoopX2, 1000);
    std::vector<float> Out = Render(R, 512, 4);
    EXPECT_EQ(R.FLoopCount, 2);
}

TEST(Resampler, PointCountsAndKernelWidening)
{
    auto S = MakeSample(100, 1, WF_32F, RampValue);
    TResampler R;
    R.SetWAVSample(S.get(), false);
    struct Case {
        int32_t Asked, InUse;
        TIPProc Proc;
    };
    for (const Case& K : {Case{0, 1, &IPLinear_32FM}, Case{1, 1, &IPLinear_32FM}, Case{2, 1, &IPLinear_32FM},
                          Case{-5, 1, &IPLinear_32FM}, Case{3, 3, &IPHermite_32FM}, Case{5, 5, &IPSinc_32FM},
                          Case{1000, 512, &IPSinc_32FM}}) {
        R.SetIPNumPoints(K.Asked);
        EXPECT_EQ(R.GetIPNumPoints(), K.InUse) << K.Asked;
        EXPECT_EQ(R.IPProc, K.Proc) << K.Asked;
    }
    R.SetIPMethod(IP_Sinc64);
    R.SetStep(80);
    EXPECT_EQ(R.GetIPNumPoints(), 80);
    EXPECT_DOUBLE_EQ(R.k_fcpi, ResamplerPi / 80);
    R.SetStep(1);
    EXPECT_EQ(R.GetIPNumPoints(), 64);
    EXPECT_DOUBLE_EQ(R.k_fcpi, ResamplerPi);
    EXPECT_EQ(R.SinCB, -2.0);
    // Binding again keeps the count in use, widened or not, as the one asked for.
    R.SetStep(80);
    R.SetWAVSample(S.get(), false);
    EXPECT_EQ(R.GetIPNumPoints(), 80);
    EXPECT_EQ(R.MinIPNumPoints, 80);
    EXPECT_EQ(R.Step, 1.0);
    R.SetIPMethod(IP_Sinc64);

    R.FIPFilter = false;
    R.SetStep(2);
    EXPECT_DOUBLE_EQ(R.k_fcpi, ResamplerPi);

    // The sinc constants also hold for 4 to 6 points.
    R.SetIPNumPoints(4);
    EXPECT_DOUBLE_EQ(R.SincDiv, ResamplerPi / 4);
    EXPECT_DOUBLE_EQ(R.CosCB, 2 * std::cos(ResamplerPi / 4));
}

TEST(Resampler, StepOneCopiesInsideAndInterpolatesAtEdges)
{
    for (TWAVFormat F : {WF_32F, WF_16I}) {
        for (int C = 1; C <= 2; ++C) {
            auto S = MakeSample(4000, C, F, [](int32_t I, int Ch) { return std::sin(0.05 * I + Ch); });
            TResampler R;
            R.SetWAVSample(S.get(), false);
            ASSERT_TRUE(R.FCanCopy);
            const std::vector<float> Out = Render(R, 1000, 4);
            for (int32_t I = 0; I < 4000; ++I)
                for (int Ch = 0; Ch < C; ++Ch) {
                    const float Want = FrameValue(*S, I, Ch);
                    if (I >= 1000 && I < 3000)  // blocks wholly inside: exact
                        ASSERT_EQ(Out[I * C + Ch], Want) << I;
                    else  // first and last block run the sinc kernel at integral positions
                        ASSERT_NEAR(Out[I * C + Ch], Want, 2e-6) << I;
                }
        }
    }
}

TEST(Resampler, LoopWrapsAtLoopPointsForEveryKernel)
{
    // Integral positions read the source frames with every kernel: frames 0..199, then 100..199
    // again and again.
    for (TIPMethod M : {IP_Linear, IP_Hermite, IP_Sinc12, IP_Sinc64}) {
        auto S = MakeSample(1000, 2, WF_32F, RampValue);
        S->LoopRegion.SampleStart = 100;
        S->LoopRegion.SampleEnd = 199;
        TResampler R;
        R.SetWAVSample(S.get(), true);
        R.SetIPMethod(M);
        R.SetStep(1.0);
        R.FCanCopy = false;  // through the kernels
        const std::vector<float> Out = Render(R, 256, 4);
        for (int32_t I = 0; I < 1024; ++I) {
            const int32_t Frame = I < 200 ? I : 100 + (I - 200) % 100;
            for (int Ch = 0; Ch < 2; ++Ch)
                ASSERT_NEAR(Out[2 * I + Ch], FrameValue(*S, Frame, Ch), 2e-6) << M << " " << I;
        }
        EXPECT_EQ(R.FLoopCount, 9);
        EXPECT_DOUBLE_EQ(R.Pos, 100 + (1024 - 200) % 100);
    }
}

TEST(Resampler, LoopJoinCarriesLoopEndAfterFirstPass)
{
    // The loop holds whole periods of a sine, the frames around it silence: at a fractional
    // position just after the loop start, the first pass interpolates with the silence, later
    // passes with the loop end, and the loop end with the loop start: the sine runs on seamlessly.
    const double W = 2 * ResamplerPi / 50;
    auto S = MakeSample(3000, 1, WF_32F, [&](int32_t I, int) { return I < 1000 || I >= 2000 ? 0.0 : std::sin(W * I); });
    S->LoopRegion.SampleStart = 1000;
    S->LoopRegion.SampleEnd = 1999;
    TResampler R;
    R.SetWAVSample(S.get(), true);
    R.SetIPMethod(IP_Sinc64);
    R.Pos = 1000.5;
    R.SetStep(1.0);
    std::vector<float> Out = Render(R, 1, 1);
    EXPECT_GT(std::fabs(Out[0] - std::sin(W * 1000.5)), 1e-2);  // silence on the left
    R.FLoopCount = 1;
    R.SetLooped(true);  // refreshes the hot range for the count
    R.Pos = 1000.5;
    Out = Render(R, 1, 1);
    EXPECT_NEAR(Out[0], std::sin(W * 1000.5), 2e-4);
    // Crossing the join at a fraction, frame after frame.
    R.Pos = 1990.25;
    Out = Render(R, 40, 1);
    for (int I = 0; I < 40; ++I)
        ASSERT_NEAR(Out[I], std::sin(W * (1990.25 + I)), 2e-4) << I;
}

TEST(Resampler, LoopBeyondTheBoundZoneReadsTheSamplesOwnFrames)
{
    // Zone 50..150 bound, then a loop 20..100 set without NoBleeding: every pass plays frames
    // 20..49 as they are in the sample, exactly as when the whole sample is bound.
    auto S = MakeSample(200, 1, WF_32F, [](int32_t I, int) { return std::sin(0.21 * I) + 0.3 * std::cos(0.05 * I); });
    for (TIPMethod M : {IP_Linear, IP_Sinc12}) {
        TResampler Zoned, Whole;
        Zoned.SetWAVSample(S.get(), true, 50, 150);
        Whole.SetWAVSample(S.get(), true);
        Whole.SetPosition(50);
        for (TResampler* R : {&Zoned, &Whole}) {
            R->SetIPMethod(M);
            R->SetZone(20, 100, false);
            R->SetStep(1.3);
        }
        const std::vector<float> Got = Render(Zoned, 64, 8), Want = Render(Whole, 64, 8);
        EXPECT_EQ(Got, Want) << M;
        EXPECT_GE(Zoned.FLoopCount, 5);
        if (M != IP_Linear)
            continue;
        // Linear interpolation between the real frames, pass after pass.
        double Pos = 50;
        for (size_t I = 0; I < Got.size(); ++I, Pos += 1.3) {
            if (Pos >= 101)
                Pos += 20 - 101;
            const int32_t L = int32_t(Pos);
            const double F = Pos - L;
            const int32_t Next = L + 1 > 100 ? 20 : L + 1;  // the loop join
            const double Expected = FrameValue(*S, L, 0) * (1 - F) + FrameValue(*S, Next, 0) * F;
            ASSERT_NEAR(Got[I], Expected, 1e-5) << "frame " << I << " at " << Pos;
        }
    }
}

TEST(Resampler, ZoneEndWithAndWithoutFullProcess)
{
    auto S = MakeSample(1000, 1, WF_32F, RampValue);
    struct Case {
        bool Full, Zero;
    };
    for (const Case& K : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        TResampler R;
        R.SetWAVSample(S.get(), false);
        R.FFullProcess = K.Full;
        R.FZeroOutside = K.Zero;
        R.Pos = 900;
        R.SetStep(1.0);
        std::vector<int32_t> Counts;
        const std::vector<float> Out = Render(R, 512, 1, false, &Counts, -7.0f);
        EXPECT_EQ(Counts[0], 100);
        for (int I = 0; I < 100; ++I)
            ASSERT_NEAR(Out[I], FrameValue(*S, 900 + I, 0), 2e-6);
        const float Held = K.Full ? (K.Zero ? 0.0f : FrameValue(*S, 999, 0)) : -7.0f;
        for (int I = 100; I < 512; ++I)
            ASSERT_NEAR(Out[I], Held, 1e-6) << I;
    }

    // A region inside a longer sample: its edges interpolate with the real neighbours unless
    // NoBleeding keeps everything outside unread.
    for (bool NoBleeding : {false, true}) {
        TResampler R;
        R.SetWAVSample(S.get(), false);
        R.SetIPMethod(IP_Linear);
        R.SetZone(100, 199, NoBleeding);
        R.Pos = 199.5;
        R.SetStep(1.0);
        R.FFullProcess = true;
        const std::vector<float> Out = Render(R, 1, 1);
        const float Next = NoBleeding ? FrameValue(*S, 199, 0) : FrameValue(*S, 200, 0);
        EXPECT_FLOAT_EQ(Out[0], 0.5f * (FrameValue(*S, 199, 0) + Next)) << NoBleeding;
    }
}

TEST(Resampler, EmptyNoKernelAndMonoWidening)
{
    TWAVSample Empty(1, WF_32F, 0, true);
    TResampler R;
    R.SetWAVSample(&Empty, false);
    EXPECT_EQ(R.ZoneX2, 0);
    std::vector<float> Out(64, 5.0f);
    R.PrepareTempBuffers(32);
    EXPECT_EQ(R.Process_32F(Out.data(), 32, false), 0);
    EXPECT_EQ(Out[0], 5.0f);
    R.FFullProcess = true;
    EXPECT_EQ(R.Process_32F(Out.data(), 32, true), 0);
    for (float V : Out)
        EXPECT_EQ(V, 0.0f);

    // 64-bit float data has no kernel: it plays as nothing rather than as garbage.
    TWAVSample Wide(1, WF_64F, 100, true);
    R.SetWAVSample(&Wide, false);
    EXPECT_EQ(R.Process_32F(Out.data(), 32, false), 0);

    auto Mono = MakeSample(3000, 1, WF_16I, RampValue);
    R.SetWAVSample(Mono.get(), false);
    R.SetStep(0.77);
    const std::vector<float> Pairs = Render(R, 700, 2, true);
    for (int I = 0; I < 1400; ++I)
        ASSERT_EQ(Pairs[2 * I], Pairs[2 * I + 1]);
    EXPECT_NEAR(Pairs[2 * 1000], FrameValue(*Mono, 770, 0), 1e-4);
}

TEST(Resampler, BackwardPlay)
{
    // Backward from the end of a looped sample: through the loop while it has been passed,
    // then on to the zone start, where the position holds. Unlooped, a position past the end
    // comes back to the last frame.
    auto S = MakeSample(400, 1, WF_32F, RampValue);
    S->LoopRegion.SampleStart = 100;
    S->LoopRegion.SampleEnd = 199;
    for (bool Ex : {true, false}) {
        TResampler R;
        R.SetWAVSample(S.get(), true);
        R.SetIPMethod(IP_Linear);
        R.FLoopCount = 2;
        R.Pos = 150;
        R.SetStep(-1.0);
        std::vector<float> Out(400, -7.0f);
        R.PrepareTempBuffers(400);
        {
            vntest::AudioThreadScope Rt;
            const int32_t N = Ex ? R.ProcessEx_32F(Out.data(), 400, false) : R.Process_32F(Out.data(), 400, false);
            EXPECT_EQ(N, 400);
        }
        std::vector<int32_t> Want;
        for (int32_t P = 150; P >= 100; --P) Want.push_back(P);  // pass 2
        for (int32_t P = 199; P >= 100; --P) Want.push_back(P);  // pass 1: the count reaches 0
        for (int32_t P = 199; P >= 0; --P) Want.push_back(P);    // zone start: no more wraps
        while (Want.size() < 400) Want.push_back(0);
        for (int I = 0; I < 400; ++I)
            ASSERT_FLOAT_EQ(Out[I], FrameValue(*S, Want[I], 0)) << Ex << " " << I;
        EXPECT_EQ(R.FLoopCount, 0);

        R.SetWAVSample(S.get(), false);
        R.SetIPMethod(IP_Linear);
        R.Pos = 1000;
        R.SetStep(-1.0);
        std::vector<float> One = Render(R, 3, 1);
        EXPECT_FLOAT_EQ(One[0], FrameValue(*S, 399, 0));
        EXPECT_FLOAT_EQ(One[1], FrameValue(*S, 398, 0));
    }
}

TEST(Resampler, BandLimitWhenReadingFast)
{
    // Reading at step 2, a sine at 0.75 of the source band folds back unless the sinc cut-off
    // follows the step.
    auto S = MakeSample(20000, 1, WF_32F, [](int32_t I, int) { return std::sin(0.75 * ResamplerPi * I); });
    for (bool Filter : {true, false}) {
        TResampler R;
        R.SetWAVSample(S.get(), false);
        R.FIPFilter = Filter;
        R.SetIPMethod(IP_Sinc64);
        R.Pos = 1000.3;
        R.SetStep(2.0);
        const std::vector<float> Out = Render(R, 4000, 1);
        double Power = 0;
        for (float V : Out)
            Power += double(V) * V;
        const double Rms = std::sqrt(Power / Out.size());
        if (Filter)
            EXPECT_LT(Rms, 1e-3);
        else
            EXPECT_GT(Rms, 0.5);
    }
}

TEST(Resampler, RandomAccessPositions)
{
    auto S = MakeSample(500, 2, WF_16I, RampValue);
    TResampler R;
    R.SetWAVSample(S.get(), false);
    R.SetIPMethod(IP_Linear);
    R.SetStep(1.0);
    const std::vector<double> Positions = {10.5, 0.0, 250.25, 499.0, 3.0, 498.5};
    R.PrepareTempBuffers(int32_t(Positions.size()));
    std::memcpy(R.IPBuffer.Pos, Positions.data(), Positions.size() * sizeof(double));
    std::vector<float> Out(Positions.size() * 2);
    {
        vntest::AudioThreadScope Rt;
        EXPECT_EQ(R.ProcessRand_32F(Out.data(), int32_t(Positions.size()), false), int32_t(Positions.size()));
    }
    for (size_t I = 0; I < Positions.size(); ++I) {
        const int32_t L = int32_t(Positions[I]);
        const float P = float(Positions[I] - L);
        for (int Ch = 0; Ch < 2; ++Ch) {
            const float X0 = FrameValue(*S, L, Ch), X1 = FrameValue(*S, std::min(L + 1, 499), Ch);
            EXPECT_NEAR(Out[2 * I + Ch], X0 + P * (X1 - X0), 1e-6) << I;
        }
    }
    EXPECT_EQ(R.Pos, 498.5);
}

TEST(Resampler, ABlockAfterRandomAccessInterpolatesFromTheLastPosition)
{
    // Copying at step 1 holds only at whole positions; random access may leave a fraction.
    auto S = MakeSample(2000, 1, WF_32F, [](int32_t I, int) { return std::sin(0.07 * I) * 0.8; });
    TResampler R, Ref;
    for (TResampler* X : {&R, &Ref}) {
        X->SetWAVSample(S.get(), false);
        X->SetIPMethod(IP_Linear);
    }
    R.SetStep(1.0);
    ASSERT_TRUE(R.FCanCopy);
    Ref.SetPosition(600.25);
    Ref.SetStep(1.0);
    const std::vector<double> Positions = {100.0, 300.5, 600.25};
    R.PrepareTempBuffers(int32_t(Positions.size()));
    std::memcpy(R.IPBuffer.Pos, Positions.data(), Positions.size() * sizeof(double));
    std::vector<float> Scratch(Positions.size());
    {
        vntest::AudioThreadScope Rt;
        R.ProcessRand_32F(Scratch.data(), int32_t(Positions.size()), false);
    }
    const std::vector<float> Got = Render(R, 256, 1), Want = Render(Ref, 256, 1);
    for (size_t I = 0; I < Want.size(); ++I)
        ASSERT_NEAR(Got[I], Want[I], 1e-6) << I;
    EXPECT_NEAR(Want[0], 0.75 * FrameValue(*S, 600, 0) + 0.25 * FrameValue(*S, 601, 0), 1e-6);
}

TEST(Resampler, SpeedChangesBetweenBlocksKeepThePositionTrack)
{
    // Blocks at changing speeds, some wholly inside (one vectorised pass), some crossing the
    // zone start or end (frame by frame), read the same values as random access at the
    // positions a running sum of the steps gives.
    auto S = MakeSample(6000, 2, WF_32F, [](int32_t I, int Ch) { return std::sin(0.031 * I + Ch) * 0.7; });
    TResampler R, Ref;
    R.SetWAVSample(S.get(), false);
    Ref.SetWAVSample(S.get(), false);
    R.PrepareTempBuffers(512);
    double Expected = R.Pos;
    for (const double Step : {0.5, 1.3, 2.7, 0.91, 1.0, 3.9, 1.0595}) {
        R.SetStep(Step);
        Ref.SetStep(Step);
        std::vector<float> Out(2 * 512), Want(2 * 512);
        Ref.PrepareTempBuffers(512);
        for (int I = 0; I < 512; ++I)
            Ref.IPBuffer.Pos[I] = Expected + I * Step;
        {
            vntest::AudioThreadScope Rt;
            ASSERT_EQ(R.Process_32F(Out.data(), 512, false), 512);
            Ref.ProcessRand_32F(Want.data(), 512, false);
        }
        for (int I = 0; I < 1024; ++I)
            ASSERT_NEAR(Out[I], Want[I], 1e-6) << Step << " " << I;
        Expected += 512 * Step;
        ASSERT_NEAR(R.Pos, Expected, 1e-9);
    }
}

TEST(Resampler, VoiceSpeedChangesNeverAllocate)
{
    // A voice sets its speed on the audio thread before each block; a fast step widens the
    // kernel up to its cap, and the edge buffer must already hold it.
    auto S = MakeSample(3000, 2, WF_16I, [](int32_t I, int Ch) { return std::sin(0.05 * I + Ch) * 0.9; });
    S->LoopRegion.SampleStart = 200;
    S->LoopRegion.SampleEnd = 2799;
    TResampler R;
    R.SetWAVSample(S.get(), true);
    R.PrepareTempBuffers(256);
    std::vector<float> Out(2 * 256);
    struct Case {
        double Step;
        int32_t Points;
    };
    vntest::AudioThreadScope Rt;
    for (const Case& K : {Case{1.5, 12}, Case{40, 40}, Case{130.2, 132}, Case{2000, 512}, Case{0.3, 12},
                          Case{-7.9, 12}, Case{600, 512}, Case{1.0, 12}}) {
        R.SetStep(K.Step);
        ASSERT_EQ(R.GetIPNumPoints(), K.Points) << K.Step;
        ASSERT_EQ(R.ProcessEx_32F(Out.data(), 256, false), 256) << K.Step;
        for (float V : Out)
            ASSERT_LE(std::fabs(V), 2.0f) << K.Step;
    }
}

TEST(Resampler, PitchAndPosition)
{
    auto S = MakeSample(1000, 1, WF_32F, RampValue);
    TResampler R;
    R.SetWAVSample(S.get(), false, 100, 199);
    R.SetPitch(1200, 0.5);
    EXPECT_DOUBLE_EQ(R.Step, 1.0);
    R.SetPitch(-1200, 1.0);
    EXPECT_DOUBLE_EQ(R.Step, 0.5);
    R.Advance(10);
    EXPECT_DOUBLE_EQ(R.GetPosition(), 105);
    R.SetPosition(5000);
    EXPECT_EQ(R.GetPosition(), 200);
    R.Pos = 10;
    EXPECT_EQ(R.GetClippedPosition(), 100);
}

TEST(Resampler, DiskKeptSampleReadsAsInMemory)
{
    // A long loop on a disk-kept sample: after the first pass the frames before the loop start
    // come from the loop end, far outside the span around the position.
    constexpr int32_t Frames = 200000;
    auto Value = [](int32_t I, int Ch) { return 0.8 * std::sin(0.013 * I + 0.7 * Ch) * std::cos(0.00021 * I); };
    auto Mem = MakeSample(Frames, 2, WF_16I, Value);
    TempFile File("resampler_diskkept.raw");
    WAVBuilder B;
    B.Bytes.resize(44);
    for (int64_t I = 0; I < int64_t(Frames) * 2; ++I)
        B.U16(uint16_t(Mem->Frames16I()[I]));
    File.Write(B.Bytes);
    TWAVSample Disk;
    Disk.SetFormat(2, WF_16I);
    Disk.hMapping = TFileMapping::OpenForReading(File.Path16());
    ASSERT_TRUE(Disk.hMapping);
    Disk.hMappingOfs = 44;
    Disk.Length = Frames;
    for (TWAVSample* S : {Mem.get(), &Disk}) {
        S->LoopRegion.SampleStart = 1000;
        S->LoopRegion.SampleEnd = 149999;
    }

    TResampler FromMem, FromDisk;
    for (TResampler* R : {&FromMem, &FromDisk}) {
        R->SetWAVSample(R == &FromMem ? Mem.get() : &Disk, true);
        R->SetIPMethod(IP_Sinc16);
        R->SetStep(1.37);
        R->PrepareTempBuffers(512);
    }
    std::vector<float> A(1024), Bv(1024);
    for (int Block = 0; Block < 240; ++Block) {
        {
            vntest::AudioThreadScope Rt;
            ASSERT_EQ(FromMem.ProcessFileMap_32F(A.data(), 512, false), 512);
            ASSERT_EQ(FromDisk.ProcessFileMap_32F(Bv.data(), 512, false), 512);
        }
        ASSERT_EQ(A, Bv) << "block " << Block;
    }
    EXPECT_EQ(FromDisk.FLoopCount, 1);
    // Near the loop start after a pass, the mapped view reaches the loop end the kernel reads.
    EXPECT_GE(FromDisk.LockData.LastX + FromDisk.LockData.LastL, Disk.hMappingOfs + 150000u * 4);
    EXPECT_EQ(FromMem.Pos, FromDisk.Pos);
    EXPECT_EQ(Disk.WAVP, nullptr);
}

} // namespace
