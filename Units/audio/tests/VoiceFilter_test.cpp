/*
 * Tests the per-voice filters in two halves: the setup functions that turn cutoff and resonance
 * into coefficients, and the kernels that run those coefficients over mono or stereo blocks. A
 * test fills a TIIRParams with a filter type, calls the setup that matches it and then passes the
 * same parameters to a kernel along with a state, which carries the filter's history from one
 * block to the next. Setups are checked against closed formulas, kernels against an analytic
 * response, a double-precision recursion or each other. Extreme settings and long silence are
 * covered as well.
 */
#include "Units/audio/VoiceFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/tests/FilterResponse.h"
#include "Units/audio/tests/MixRateScope.h"
#include "testing/RealtimeTrap.h"

namespace {

// Starts from zeroed parameters with just the type set. The type has to be in place before a setup
// call, because the biquad design depends on it.
TIIRParams Params(int32_t FType)
{
    TIIRParams P{};
    P.FType = FType;
    return P;
}

} // namespace

TEST(VoiceFilter, BiquadSetupMapsCutoffAndResonance)
{
    const float TopQ = float((std::pow(51.0, 0.625) - 1) * 0.4 + 0.1); // about 4.37
    // Freq is (51^C - 1) x 0.0596 + 0.02, which runs from 0.02 to 3.0; C = 0.5 gives about 0.386.
    // Q is (51^(0.625 R) - 1) x 0.4 + 0.1. Resonances of 2 and -1 give the same Q as 1 and 0, so
    // the input is clamped. At 48000 the frequency shrinks by 44100 / 48000 = 0.91875, while at
    // 22050 it is not raised, which keeps it at 3.0.
    const struct { int32_t Rate; float C, R, Freq, Q; } Cases[] = {
        {44100, 0.0f, 0.0f, 0.02f, 0.1f},
        {44100, 1.0f, 1.0f, 3.0f, TopQ},
        {48000, 0.0f, 2.0f, 0.02f * 0.91875f, TopQ},
        {48000, 1.0f, -1.0f, 3.0f * 0.91875f, 0.1f},
        {22050, 1.0f, 0.5f, 3.0f, float((std::pow(51.0, 0.3125) - 1) * 0.4 + 0.1)},
        {44100, 0.5f, 0.0f, float((std::sqrt(51.0) - 1) * 0.0596 + 0.02), 0.1f},
    };
    for (const auto& C : Cases) {
        TMixRateScope Rate(C.Rate);
        TIIRParams P = Params(IIR_LowPass);
        IIR_SetupBiquad(P, C.C, C.R);
        EXPECT_NEAR(P.Freq, C.Freq, 1e-5) << C.Rate << " " << C.C;
        EXPECT_NEAR(P.Q, C.Q, 1e-4) << C.Rate << " " << C.R;
    }
}

TEST(VoiceFilter, FastLowPassAndStateVariableSetups)
{
    // The fast low-pass uses (601^C - 1) / 600 for Freq and 1 - (601^(1 - 0.625 R) - 1) / 600 for
    // Q, so R = 0 gives exactly 0 and R = 1 about 0.983. The state-variable filter uses (26^C - 1)
    // x 0.04 and 1 - 0.8 R, where a smaller Q stands for more resonance. Settings outside 0 to 1
    // are clamped in both.
    const struct { float C, R, FastFreq, FastQ, SvfFreq, SvfQ; } Cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {-1.0f, 1.0f, 0.0f, float(1 - (std::pow(601.0, 0.375) - 1) / 600), 0.0f, 0.2f},
        {1.0f, 0.5f, 1.0f, float(1 - (std::pow(601.0, 0.6875) - 1) / 600), 1.0f, 0.6f},
        {0.5f, 2.0f, float((std::sqrt(601.0) - 1) / 600), float(1 - (std::pow(601.0, 0.375) - 1) / 600),
         float((std::sqrt(26.0) - 1) * 0.04), 0.2f},
    };
    for (const auto& C : Cases) {
        TIIRParams Fast = Params(IIR_FastLP), Svf = Params(IIR_SVF_LP);
        IIR_SetupFastLP(Fast, C.C, C.R);
        IIR_SetupSVF(Svf, C.C, C.R);
        EXPECT_NEAR(Fast.Freq, C.FastFreq, 1e-6) << C.C;
        EXPECT_NEAR(Fast.Q, C.FastQ, 1e-6) << C.R;
        EXPECT_NEAR(Svf.Freq, C.SvfFreq, 1e-6) << C.C;
        EXPECT_NEAR(Svf.Q, C.SvfQ, 1e-6) << C.R;
    }
}

TEST(VoiceFilter, BiquadKindsFollowTheirAnalyticResponse)
{
    for (int32_t Kind : {IIR_LowPass, IIR_BandPass, IIR_HighPass, IIR_BandStop}) {
        TIIRParams P = Params(Kind);
        IIR_SetupBiquad(P, 0.4f, 0.6f);
        // P.Freq is among the probe points, so the response is also checked at the designed
        // frequency itself and not just well below and above it.
        for (double W : {0.05, double(P.Freq), 1.2, 2.8}) {
            const double Expected = vntest::BiquadMagnitude(P.b0, P.b1, P.b2, P.a1, P.a2, W);
            // A fresh state for each frequency, so that ringing from the previous probe can't leak
            // into the measurement.
            TIIRMem_S State{};
            double Right = 0;
            const double Got = vntest::MeasureStereoGain(
                [&](const float* S, float* D, int32_t N) { IIR_Biquad_32FS(P, State, S, D, N); }, W, &Right);
            // The relative part allows 0.3 percent. The small absolute part matters where the
            // expected gain is close to zero, as in a stop band, and a relative bound alone would
            // shrink to nothing.
            EXPECT_NEAR(Got, Expected, 3e-3 * Expected + 2e-4) << "kind " << Kind << " w " << W;
            EXPECT_NEAR(Right, Expected, 3e-3 * Expected + 2e-4);
        }
    }
}

TEST(VoiceFilter, StateVariableLowPassPassesLowsAndCutsHighs)
{
    TIIRParams P = Params(IIR_SVF_LP);
    IIR_SetupSVF(P, 0.5f, 0.0f);
    TIIRMem_S State{};
    auto Kernel = [&](const float* S, float* D, int32_t N) { IIR_SVF_32FS(P, State, S, D, N); };
    // A cutoff of 0.5 sets Freq to about 0.164, so 0.01 lies far below it and 2.5 far above.
    EXPECT_NEAR(vntest::MeasureStereoGain(Kernel, 0.01), 1.0, 0.03);
    EXPECT_LT(vntest::MeasureStereoGain(Kernel, 2.5), 0.01);
}

TEST(VoiceFilter, StableAtExtremeSettings)
{
    std::mt19937 Rng(11);
    std::uniform_real_distribution<float> Dist(-1.0f, 1.0f);
    // 172 blocks of 256 stereo frames. The loops below step by whole blocks, so the length must
    // stay a multiple of 512 samples or the last call would run past the end.
    std::vector<float> In(2 * 256 * 172); // about a second, whole blocks
    for (size_t I = 0; I < In.size(); ++I)
        In[I] = I < In.size() / 2 ? Dist(Rng) : 1.0f; // noise, then a full-scale step
    std::vector<float> Out(In.size());
    for (int32_t Rate : {22050, 44100, 192000}) {
        TMixRateScope Mix(Rate);
        for (int32_t Kind : {IIR_LowPass, IIR_BandPass, IIR_HighPass, IIR_BandStop, IIR_SVF_LP})
            for (float C : {0.0f, 1.0f})
                for (float R : {0.0f, 1.0f}) {
                    // New parameters for each combination, so Mem and Mem2 start at zero and one
                    // setting can't pass its ringing on to the next.
                    TIIRParams P = Params(Kind);
                    if (Kind == IIR_SVF_LP)
                        IIR_SetupSVF(P, C, R);
                    else
                        IIR_SetupBiquad(P, C, R);
                    {
                        // The scope covers the filter calls alone. It closes before the checks,
                        // whose failure messages may allocate.
                        vntest::AudioThreadScope Rt;
                        for (size_t At = 0; At < In.size(); At += 2 * 256) {
                            if (Kind == IIR_SVF_LP) {
                                IIR_SVF_32FS(P, P.Mem, In.data() + At, Out.data() + At, 256);
                                // A second pass over the output of the first, in place, makes a
                                // steeper cascade. It shares the coefficients but needs its own
                                // memory: with Mem used twice, each pass would overwrite the
                                // other's history.
                                IIR_SVF_32FS(P, P.Mem2, Out.data() + At, Out.data() + At, 256);
                            } else {
                                IIR_Biquad_32FS(P, P.Mem, In.data() + At, Out.data() + At, 256);
                                IIR_Biquad_32FS(P, P.Mem2, Out.data() + At, Out.data() + At, 256);
                            }
                        }
                    }
                    float Peak = 0;
                    for (float V : Out) {
                        ASSERT_TRUE(std::isfinite(V)) << Kind << " " << C << " " << R << " " << Rate;
                        Peak = std::max(Peak, std::fabs(V));
                    }
                    EXPECT_LT(Peak, 60.0f) << Kind << " " << C << " " << R << " " << Rate;
                }
        // The fast low-pass runs on the spring follower with Freq as stiffness, Q as damping.
        for (float C : {0.0f, 1.0f})
            for (float R : {0.0f, 1.0f}) {
                TIIRParams P = Params(IIR_FastLP);
                IIR_SetupFastLP(P, C, R);
                {
                    vntest::AudioThreadScope Rt;
                    // The count is in frames, hence half the number of samples, and the whole
                    // signal goes through in one call. Out is overwritten completely, so nothing
                    // from the biquad runs above reaches the check.
                    SpringFollow_32FS(P, In.data(), Out.data(), int32_t(In.size() / 2), P.Freq, 0.0f);
                }
                for (float V : Out)
                    ASSERT_TRUE(std::isfinite(V) && std::fabs(V) < 60.0f) << C << " " << R << " " << Rate;
            }
    }
}

// A recursive filter's tail decays towards zero without having to reach it, and can linger in
// denormal numbers, which many processors handle slowly. The state must therefore end at exactly
// 0, not merely close to it.
TEST(VoiceFilter, SilenceLeavesTheStateExactlyZero)
{
    for (int32_t Kind : {IIR_LowPass, IIR_SVF_LP}) {
        TIIRParams P = Params(Kind);
        if (Kind == IIR_SVF_LP)
            IIR_SetupSVF(P, 0.05f, 0.9f);
        else
            IIR_SetupBiquad(P, 0.0f, 1.0f);
        std::vector<float> Buf(2 * 4096, 0.0f);
        // One full-scale frame in both channels excites the filter, followed by silence up to 200
        // x 4096 = 819200 frames in all.
        Buf[0] = Buf[1] = 1.0f;
        for (int32_t Round = 0; Round < 200; ++Round) {
            if (Kind == IIR_SVF_LP)
                IIR_SVF_32FS(P, P.Mem, Buf.data(), Buf.data(), 4096);
            else
                IIR_Biquad_32FS(P, P.Mem, Buf.data(), Buf.data(), 4096);
            // The kernel works in place, so the buffer now holds its output. Without clearing,
            // that would be fed back in as the next round's input.
            std::fill(Buf.begin(), Buf.end(), 0.0f);
        }
        const TIIRMem_S& M = P.Mem;
        for (float V : {M.Lx1, M.Rx1, M.Lx2, M.Rx2, M.Ly1, M.Ry1, M.Ly2, M.Ry2})
            EXPECT_EQ(V, 0.0f) << Kind;
    }
}

TEST(VoiceFilter, UnchangedSettingsCostNoDesign)
{
    TIIRParams P = Params(IIR_LowPass);
    IIR_SetupBiquad(P, 0.3f, 0.3f);
    const float Designed = P.b0;
    // Overwriting a coefficient makes a skipped design visible: the marker survives a call with
    // equal settings and disappears once the cutoff moves to 0.31.
    P.b0 = 123.0f; // a redesign would overwrite it
    IIR_SetupBiquad(P, 0.3f, 0.3f);
    EXPECT_EQ(P.b0, 123.0f);
    IIR_SetupBiquad(P, 0.31f, 0.3f);
    EXPECT_NE(P.b0, 123.0f);
    IIR_SetupBiquad(P, 0.3f, 0.3f);
    // Going back to the first settings must design again and give the same bits, so the comparison
    // is exact.
    EXPECT_EQ(P.b0, Designed);
    // The type counts as a setting too. If only cutoff and resonance were compared, a switch from
    // low-pass to high-pass would keep the old coefficients.
    P.FType = IIR_HighPass;
    IIR_SetupBiquad(P, 0.3f, 0.3f);
    EXPECT_NE(P.b0, Designed);
}

TEST(VoiceFilter, MonoKernelsMatchStereoOnIdenticalChannels)
{
    std::mt19937 Rng(5);
    std::uniform_real_distribution<float> Dist(-1.0f, 1.0f);
    constexpr int32_t Frames = 300;
    std::vector<float> Mono(Frames), Stereo(2 * Frames);
    for (int32_t I = 0; I < Frames; ++I)
        Mono[I] = Stereo[2 * I] = Stereo[2 * I + 1] = Dist(Rng);
    for (int32_t Kind : {IIR_LowPass, IIR_BandPass, IIR_SVF_LP}) {
        TIIRParams P = Params(Kind);
        if (Kind == IIR_SVF_LP)
            IIR_SetupSVF(P, 0.6f, 0.7f);
        else
            IIR_SetupBiquad(P, 0.6f, 0.7f);
        const auto MonoKernel = Kind == IIR_SVF_LP ? IIR_SVF_32FM : IIR_Biquad_32FM;
        const auto StereoKernel = Kind == IIR_SVF_LP ? IIR_SVF_32FS : IIR_Biquad_32FS;
        TIIRMem_S MonoState{}, StereoState{};
        std::vector<float> MonoOut(Frames), StereoOut(2 * Frames);
        // Two blocks, so the state carried between them is compared too.
        for (int32_t At : {0, 128}) {
            // Blocks of 128 and 172 frames. Stereo offsets are doubled because the kernels count
            // frames while the pointers count samples.
            const int32_t N = At == 0 ? 128 : Frames - 128;
            MonoKernel(P, MonoState, Mono.data() + At, MonoOut.data() + At, N);
            StereoKernel(P, StereoState, Stereo.data() + 2 * At, StereoOut.data() + 2 * At, N);
        }
        for (int32_t I = 0; I < Frames; ++I) {
            // Exact equality, not closeness: a voice must sound the same whichever kernel renders
            // it, so both have to do the same arithmetic in the same order.
            ASSERT_EQ(MonoOut[I], StereoOut[2 * I]) << "kind " << Kind << " frame " << I;
            ASSERT_EQ(MonoOut[I], StereoOut[2 * I + 1]) << "kind " << Kind << " frame " << I;
        }
    }
}

// The biquad works on groups of frames: in calls of any length, in place or not, it follows the
// direct recursion in double precision whose state is kept in single precision between calls,
// as the filter's state is, down to a slow, resonant low-pass.
TEST(VoiceFilter, BiquadFollowsTheDirectRecursion)
{
    std::mt19937 Rng(9);
    std::uniform_real_distribution<float> Dist(-1.0f, 1.0f);
    std::vector<float> In(700);
    for (float& V : In)
        V = Dist(Rng);
    struct Case {
        int32_t Kind;
        float Cutoff, Resonance;
    };
    for (const Case& C : {Case{IIR_LowPass, 0.0f, 1.0f}, Case{IIR_LowPass, 0.6f, 0.3f}, Case{IIR_BandPass, 0.3f, 0.8f},
                          Case{IIR_HighPass, 0.9f, 0.0f}})
        for (const bool InPlace : {false, true}) {
            TIIRParams P = Params(C.Kind);
            IIR_SetupBiquad(P, C.Cutoff, C.Resonance);
            TIIRMem_S State{};
            // Out begins as a copy of In, so the in-place run can read its input from there while
            // In stays untouched for the reference.
            std::vector<float> Out = In;
            float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            double Peak = 0, Error = 0;
            int32_t At = 0;
            // The lengths add up to 700, the size of In, so the whole signal is used. A single
            // frame and the odd lengths force calls that end in the middle of a group.
            for (const int32_t Length : {1, 7, 8, 13, 256, 15, 400}) {
                const int32_t N = std::min(Length, int32_t(In.size()) - At);
                float* Dst = Out.data() + At;
                IIR_Biquad_32FM(P, State, InPlace ? Dst : In.data() + At, Dst, N);
                // Double precision inside a call, single precision between calls. Keeping doubles
                // throughout would hide the rounding of the stored state and let the reference
                // drift away from a slow, resonant filter.
                double X1 = x1, X2 = x2, Y1 = y1, Y2 = y2;
                for (int32_t I = At; I < At + N; ++I) {
                    const double X = In[I];
                    const double Y = P.b0 * X + P.b1 * X1 + P.b2 * X2 - P.a1 * Y1 - P.a2 * Y2;
                    // The older value has to be moved on before the newer one replaces it, or both
                    // would end up equal.
                    X2 = X1; X1 = X; Y2 = Y1; Y1 = Y;
                    Peak = std::max(Peak, std::fabs(Y));
                    Error = std::max(Error, std::fabs(Out[I] - Y));
                }
                x1 = float(X1); x2 = float(X2); y1 = float(Y1); y2 = float(Y2);
                At += N;
            }
            // The error is judged against the loudest reference output, since a resonant setting
            // can be much louder or quieter than its input.
            EXPECT_LT(Error, 1e-6 * Peak) << "kind " << C.Kind << " cut-off " << C.Cutoff << " in place " << InPlace;
        }
}
