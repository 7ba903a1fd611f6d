#include "Units/audio/AnalysisWindow.h"
#include "Units/audio/Declick.h"
#include "Units/audio/IIRParams.h"
#include "Units/audio/LogScale.h"
#include "Units/audio/PhaseAcc.h"
#include "Units/audio/WaveShapes.h"
#include "Units/audio/ZeroCross.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(AnalysisWindow, Types)
{
    float W[5];
    EXPECT_FLOAT_EQ(MakeWindow(W, 5, WIN_Hann, 0), 2.0f);
    const float Hann[] = {0, 0.5f, 1, 0.5f, 0};
    for (int k = 0; k < 5; k++)
        EXPECT_NEAR(W[k], Hann[k], 1e-7) << k;

    // Every type is symmetric; the cosine sums and the triangle peak at 1 in the centre.
    struct Case {
        int32_t Type;
        float X;
        float Centre;
        float Edge;
    };
    const Case Cases[] = {
        {WIN_BlackmanHarris, 0, 1.0f, 0.00006f}, {WIN_BlackmanNuttall, 0, 1.0f, 0.0003628f},
        {WIN_Hamming, 0, 1.0f, 0.07672f},       {WIN_Triangle, 0, 1.0f, 0.0f},
        {WIN_Gauss, 0.5f, 1.0f, float(std::exp(-2.0))}, {WIN_FlatTop, 0, 1.0f, -0.000421f},
        {WIN_Blackman, 0.16f, 1.0f, 0.0f},      {WIN_Tukey, 0.5f, 1.0f, 0.0f},
        {WIN_Kaiser, 16, 1.0f, 1.7894e-6f},  // 1 / I0(16 x 2 / 33 x 16)
    };
    const int32_t N = 33;
    std::vector<float> V(N);
    for (const Case& C : Cases) {
        const float Sum = MakeWindow(V.data(), N, C.Type, C.X);
        double Want = 0;
        for (int k = 0; k < N; k++) {
            Want += V[k];
            ASSERT_NEAR(V[k], V[N - 1 - k], 1e-6) << C.Type << " " << k;
        }
        EXPECT_NEAR(Sum, Want, 1e-5) << C.Type;
        EXPECT_NEAR(V[16], C.Centre, 1e-5) << C.Type;
        EXPECT_NEAR(V[0], C.Edge, std::fabs(C.Edge) * 0.05 + 1e-6) << C.Type;
    }
    // Tukey: m = round(33 x 0.25) = 8 shaped values at each end, flat between.
    MakeWindow(V.data(), N, WIN_Tukey, 0.5f);
    EXPECT_NEAR(V[4], 0.5f, 1e-6);
    EXPECT_EQ(V[8], 1.0f);
    EXPECT_LT(V[7], 1.0f);
    float One = 0;
    EXPECT_EQ(MakeWindow(&One, 1, WIN_Hann, 0), 1.0f);
    EXPECT_EQ(One, 1.0f);
}

TEST(ZeroCross, Search)
{
    struct Case {
        std::vector<float> Frames;  // stereo, frame 0 at index Start
        int32_t Start, Low, High, Want;
    };
    const Case Cases[] = {
        // Both channels change sign between frames -3 and -2, nowhere nearer.
        {{0.5f, 0.5f, 0.5f, 0.4f, -0.5f, -0.3f, -0.6f, -0.2f, -0.7f, -0.1f, -0.8f, -0.9f}, 4, -4, 1, -2},
        {std::vector<float>(10, 0.0f), 2, -2, 2, 0},  // silence: a zero sign is a crossing
        // Only the left channel crosses, forward between 1 and 2; the right never does.
        {{0.5f, 0.5f, 0.4f, 0.5f, -0.4f, 0.5f, -0.5f, 0.5f}, 0, 0, 3, 1},
        // No crossing: the quietest frame.
        {{0.9f, 0.9f, 0.2f, 0.3f, 0.5f, 0.5f, 0.8f, 0.8f}, 2, -2, 1, -1},
        // Values below 2^-14 are zero: a crossing at once.
        {{0.3f, 0.3f, 0.00003f, -0.00003f, 0.3f, 0.3f}, 1, -1, 1, 0},
        // Two-channel crossings beat nearer one-channel ones; ties go backward.
        {{0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f}, 3, -3, 2, -2},
    };
    for (const Case& C : Cases) {
        const float* Data = C.Frames.data() + 2 * C.Start;
        EXPECT_EQ(FindZeroCrossStereo(Data, C.Low, C.High, true), C.Want) << C.Want;
        // The same frames as 16-bit values.
        std::vector<int16_t> I16(C.Frames.size());
        for (size_t i = 0; i < I16.size(); i++)
            I16[i] = int16_t(std::lrint(C.Frames[i] * 32768));
        EXPECT_EQ(FindZeroCrossStereo(I16.data() + 2 * C.Start, C.Low, C.High, false), C.Want) << C.Want;
    }
    const float Mono[] = {0.5f, 0.4f, 0.3f, -0.2f, 0.6f};
    EXPECT_EQ(FindZeroCrossMono(Mono + 1, -1, 3, true), 1);  // 2 -> 3 crosses: candidate 2 - 1
    const float Loud[] = {0.5f, 0.4f, 0.6f};
    EXPECT_EQ(FindZeroCrossMono(Loud, 0, 2, true), 1);
}

TEST(Declick, StartAndEndSpans)
{
    // At 44100 Hz and strength 1: 220 frames at a start, 1764 at an end, 44 of them faded.
    for (bool Reverse : {false, true}) {
        const int32_t Length = 3000;
        std::vector<float> Data(2 * Length, 0.5f);
        Data[0] = Data[2 * (Length - 1) + 1] = 0.0f;  // a leading zero on the edge side of one channel each
        const std::vector<float> Before(Data);
        DeclickEdge(Data.data(), 44100, Length, 2, Reverse, 1.0);
        const int32_t Span = Reverse ? 1764 : 220;
        for (int c = 0; c < 2; c++) {
            const bool Skip = Reverse ? c == 1 : c == 0;
            auto At = [&](int32_t FromEdge) -> float {
                const int32_t Frame = Reverse ? Length - 1 - FromEdge : FromEdge;
                return Data[2 * Frame + c];
            };
            const int32_t First = Skip ? 1 : 0;
            EXPECT_EQ(At(0), Skip ? 0.0f : At(0));
            // Beyond the span nothing changes.
            EXPECT_EQ(At(First + Span), 0.5f) << Reverse << c;
            EXPECT_NE(At(First + Span - 1), 0.5f) << Reverse << c;
            // A constant level is high-passed away toward the edge and faded to near 0 at it.
            EXPECT_NEAR(At(First), 0.0f, 1e-3) << Reverse << c;
            for (int32_t j = First + 1; j < First + 44; j++)
                ASSERT_LE(std::fabs(At(j - 1)), std::fabs(At(j)) + 1e-6) << Reverse << c << " " << j;
        }
        EXPECT_EQ(Data[2 * 1000], Before[2 * 1000]);  // outside both spans
    }
    std::vector<float> Zeros(20, 0.0f);
    DeclickEdge(Zeros.data(), 44100, 10, 2, false, 1.0);
    EXPECT_EQ(Zeros, std::vector<float>(20, 0.0f));
}

TEST(WaveShapes, TableShapers)
{
    // A table of N + 2 = 10 entries.
    const int16_t Table[] = {0, 1000, 2000, 4000, 8000, 16000, 24000, 30000, 32000, 32767};
    const int32_t N = 8;
    const float In[] = {0.0f, 0.3f, -0.3f, 1.0f, 2.0f, -0.5f, 0.0625f};
    float Out[7];
    ShapeWaveByTable(In, Out, 7, Table, N, 1, 0, 1);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(Out[i], In[i]);
    ShapeWaveByTable(In, Out, 7, Table, N, 0, 1, 1);
    const float Want[] = {0, 2000 / 32768.0f, -2000 / 32768.0f, 32000 / 32768.0f, 32000 / 32768.0f,
                          -8000 / 32768.0f, 0};  // 0.3 x 8 = 2.4 -> 2; 0.0625 x 8 = 0.5 -> 0 (ties to even)
    for (int i = 0; i < 7; i++)
        EXPECT_FLOAT_EQ(Out[i], Want[i]) << i;
    ShapeWaveByTableInterp(In, Out, 7, Table, N, 0.5f, 1, 1);
    const float WantI[] = {0, 0.5f * 0.3f + 2800 / 32768.0f, -(0.5f * 0.3f + 2800 / 32768.0f), 0.5f + 32000 / 32768.0f,
                           1.0f + 32000 / 32768.0f, -(0.25f + 8000 / 32768.0f), 0.03125f + 500 / 32768.0f};
    for (int i = 0; i < 7; i++)
        EXPECT_NEAR(Out[i], WantI[i], 1e-6) << i;
}

TEST(WaveShapes, Curves)
{
    float V[4];
    EXPECT_FLOAT_EQ(FillDecayCurve(V, 4, 1, 0.5f), 0.0625f);
    EXPECT_EQ(V[0], 0.0f);
    EXPECT_EQ(V[3], 0.875f);
    const float Phases[] = {0, 0.25f, 0.5f, 1.25f};
    FillTriangleWave(Phases, V, 4, 1, 2);
    EXPECT_EQ(V[0], 2.0f);
    EXPECT_EQ(V[1], 1.0f);
    EXPECT_EQ(V[2], 0.0f);
    EXPECT_EQ(V[3], 1.0f);
    const float X[] = {0, 1, 2, 0.5f};
    FillBellCurve(X, V, 4);
    EXPECT_EQ(V[0], 0.0f);
    EXPECT_EQ(V[1], 1.0f);
    EXPECT_EQ(V[2], 0.0f);
    EXPECT_EQ(V[3], 0.5625f);
}

TEST(SpringFollowers, FollowAndHighPass)
{
    TIIRParams P;
    P.Q = 0.5f;
    std::vector<float> Step(2 * 200, 1.0f), Out(2 * 200);
    {
        vntest::AudioThreadScope AudioThread;
        SpringFollow_32FS(P, Step.data(), Out.data(), 200, 0.1f, 0.0f);
    }
    // The reference recursion in double precision.
    double T = 0, V = 0;
    for (int i = 0; i < 200; i++) {
        const double F = V + double(0.1f) * (1 - T);
        T += F;
        V = 0.5 * F;
        ASSERT_FLOAT_EQ(Out[2 * i], float(T));
        ASSERT_EQ(Out[2 * i + 1], Out[2 * i]);
    }
    EXPECT_NEAR(P.Mem.LPos, 1.0, 1e-6);
    // The stiffness rises by its increment after every frame.
    TIIRParams Q;
    Q.Q = 0.5f;
    std::vector<float> Rising(2 * 20);
    SpringFollow_32FS(Q, Step.data(), Rising.data(), 20, 0.1f, 0.01f);
    T = V = 0;
    float U = 0.1f;
    for (int i = 0; i < 20; i++, U += 0.01f) {
        const double F = V + double(U) * (1 - T);
        T += F;
        V = 0.5 * F;
        ASSERT_FLOAT_EQ(Rising[2 * i], float(T)) << i;
    }

    // Mono follows as the stereo follower's left side does, and leaves both sides' state alike.
    TIIRParams M;
    M.Q = 0.5f;
    std::vector<float> MonoStep(20, 1.0f), Mono(20);
    SpringFollow_32FM(M, MonoStep.data(), Mono.data(), 20, 0.1f, 0.01f);
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(Mono[i], Rising[2 * i]) << i;
    EXPECT_EQ(M.Mem.LPos, Q.Mem.LPos);
    EXPECT_EQ(M.Mem.RPos, M.Mem.LPos);
    EXPECT_EQ(M.Mem.RSpeed, M.Mem.LSpeed);

    // High-pass: a constant input decays to exactly 0 state once it is settled, in place.
    TIIRParams H;
    H.Freq = 0.2f;
    H.Q = 0.3f;
    std::vector<float> Dc(500, 0.25f);
    SpringHighPass_32FM(H, Dc.data(), Dc.data(), 500);
    EXPECT_FLOAT_EQ(Dc[0], 0.25f * 0.8f);
    EXPECT_NEAR(Dc[499], 0, 1e-7);
    EXPECT_EQ(H.Mem.LSpeed, 0.0);
    EXPECT_NEAR(H.Mem.LPos, 0.25, 1e-7);
    ResetFilterState(H);
    EXPECT_EQ(H.Mem.LPos, 0.0);
    EXPECT_EQ(sizeof(TIIRMem_S), 32u);
}

TEST(PhaseAcc, StepsAndCarries)
{
    TPhaseAcc A, B;
    EXPECT_DOUBLE_EQ(Phase_SetStep(A, 1.75), 1.75 * 4294967296.0);
    EXPECT_EQ(A.StepInt, 1);
    EXPECT_EQ(A.StepFrac, 0xC0000000u);
    Phase_SetStep(B, -0.3);
    EXPECT_EQ(B.StepInt, -1);
    for (TPhaseAcc* P : {&A, &B}) {
        TPhaseAcc Loop = *P, Bulk = *P;
        for (int i = 0; i < 1000; i++)
            Phase_Advance(Loop);
        Phase_AdvanceBy(Bulk, 1000);
        EXPECT_EQ(Loop.PhaseInt, Bulk.PhaseInt);
        EXPECT_EQ(Loop.PhaseFrac, Bulk.PhaseFrac);
    }
    TPhaseAcc C;
    Phase_SetStep(C, 0.5);
    Phase_AdvanceBy(C, 3);
    EXPECT_EQ(C.PhaseInt, 1);
    EXPECT_EQ(C.PhaseFrac, 0x80000000u);
    Phase_Reset(C);
    EXPECT_EQ(C.PhaseInt, 0);
    EXPECT_EQ(C.PhaseFrac, 0u);
    EXPECT_EQ(C.StepFrac, 0x80000000u);
}

TEST(LogScale, ScalingsAndDecibels)
{
    float V[] = {0, 1, 3, 15};
    float Scratch[4];
    LogScaleBuffer(V, Scratch, 4, 15, 11);
    EXPECT_EQ(V[0], 0.0f);
    EXPECT_FLOAT_EQ(V[1], 0.25f);
    EXPECT_FLOAT_EQ(V[2], 0.5f);
    EXPECT_FLOAT_EQ(V[3], 1.0f);
    EXPECT_NEAR(PowScale(0.5, 15), 3, 1e-12);
    EXPECT_EQ(LinToDB(1), 0.0);
    EXPECT_NEAR(LinToDB(0.5), -6.0206, 1e-4);
    EXPECT_EQ(LinToDB(0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(LinToDB(-1), -std::numeric_limits<double>::infinity());
}

} // namespace

#include "Units/audio/IPPLibrary.h"
#include "Units/base/SysTools.h"

#include <dlfcn.h>

namespace {

TEST(IPPLibrary, BindsAndFindsItsLibrary)
{
    EXPECT_TRUE(BindIPPLibrary());
    EXPECT_EQ(GetMXCSR() & 0x8000u, 0x8000u);  // flush-to-zero
    EXPECT_EQ(GetMXCSR(), ProgramMXCSR());
    void* Handle = GetIPPLibHandle();
    ASSERT_NE(Handle, nullptr);
    EXPECT_EQ(GetIPPLibHandle(), Handle);
    EXPECT_NE(dlsym(Handle, "fftwf_execute"), nullptr);  // a symbol the layer's library links
}

} // namespace
