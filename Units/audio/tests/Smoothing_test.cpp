#include "Units/audio/Smoothing.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The share of a unit step that remains after Steps inputs of 1.0 from a start at 0.
double Residue(const TSmoothingParams& P, int Steps)
{
    TSmoothingMem M;
    ResetSmoother(M, 0);
    double Y = 0;
    for (int i = 0; i < Steps; i++)
        Y = ProcessSmoother(P, M, 1.0);
    return 1 - Y;
}

TEST(Smoothing, CoefficientsAndResidues)
{
    EXPECT_NEAR(SmoothCoef(1000), 0.9954054, 1e-7);
    TSmoothingParams P;
    SetupSmoother(P, 0, 1000, 0);
    EXPECT_EQ(P.SType, 0);
    EXPECT_NEAR(Residue(P, 1000), 0.01, 1e-12);

    // Three stages shortened by sqrt 3 land near the one-pole residue at the same time.
    TSmoothingParams P2;
    SetupSmoother(P2, 2, 1000, 0);
    EXPECT_EQ(P2.SType, 2);
    EXPECT_DOUBLE_EQ(P2.Coef[2], SmoothCoef(1000 / std::sqrt(3.0)));
    EXPECT_NEAR(Residue(P2, 1000), 0.01, 0.01);
    TSmoothingParams P3;
    SetupSmoother(P3, 3, 1000, 0);
    EXPECT_EQ(P3.SType, 3);
    EXPECT_DOUBLE_EQ(P3.Coef[1], SmoothCoef(1000 / std::sqrt(2.0)));
    EXPECT_NEAR(Residue(P3, 1000), 0.01, 0.01);

    // Type 1: three parallel decays weighted e, -2e, e; a constant input settles on it.
    TSmoothingParams P1;
    SetupSmoother(P1, 1, 1000, 0.999);
    EXPECT_EQ(P1.SType, 1);
    const double F = 1 - 4.8 / 1000;
    EXPECT_DOUBLE_EQ(P1.Coef[1], F * 0.999);
    EXPECT_DOUBLE_EQ(P1.Gain[1], -2 * P1.Gain[0]);
    EXPECT_NEAR(Residue(P1, 20000), 0, 1e-6);
    EXPECT_GT(Residue(P1, 100), 0.9);

    // Short times are limited: 1 sample for types 0, 2 and 3, 10 for type 1.
    SetupSmoother(P, 0, 0.25, 0);
    EXPECT_DOUBLE_EQ(P.Coef[0], 0.01);
    SetupSmoother(P, 2, 1.5, 0);
    EXPECT_DOUBLE_EQ(P.Coef[0], 0.01);
    SetupSmoother(P1, 1, 2, 0.5);
    EXPECT_DOUBLE_EQ(P1.Coef[0], 1 - 0.48);
}

TEST(Smoothing, NoTimeMeansNoSmoothing)
{
    for (int32_t Type : {0, 1, 2, 3, 4}) {
        TSmoothingParams P;
        SetupSmoother(P, Type, 1000, 2);
        SetupSmoother(P, Type, 0, 2);
        EXPECT_EQ(P.SType, -1);
        TSmoothingMem M;
        ResetSmoother(M, 5);
        EXPECT_EQ(ProcessSmoother(P, M, 0.75), 0.75);
    }
}

TEST(Smoothing, StagedType)
{
    TSmoothingParams P;
    SetupSmoother(P, 4, 1000, 2.5);
    EXPECT_EQ(P.SType, 2);
    const double T = 1000 / std::sqrt(2.5);
    EXPECT_DOUBLE_EQ(P.Coef[0], SmoothCoef(T));
    EXPECT_DOUBLE_EQ(P.Coef[1], SmoothCoef(T));
    EXPECT_DOUBLE_EQ(P.Coef[2], SmoothCoef(T * 0.5));

    SetupSmoother(P, 4, 1000, 1);
    EXPECT_DOUBLE_EQ(P.Coef[0], SmoothCoef(1000));
    EXPECT_EQ(P.Coef[1], 0);
    EXPECT_EQ(P.Coef[2], 0);
    // Stages with coefficient 0 pass their input on: one stage of 1000 samples.
    EXPECT_NEAR(Residue(P, 1000), 0.01, 1e-12);

    SetupSmoother(P, 4, 1000, 2);
    EXPECT_DOUBLE_EQ(P.Coef[1], SmoothCoef(1000 / std::sqrt(2.0)));
    EXPECT_EQ(P.Coef[2], 0);
}

TEST(Smoothing, ReferenceStaysUntilReset)
{
    TSmoothingParams P;
    SetupSmoother(P, 2, 100, 0);
    TSmoothingMem M;
    ResetSmoother(M, 0.5);
    for (int i = 0; i < 2000; i++)
        ProcessSmoother(P, M, 0.25);
    EXPECT_EQ(M.InitValue, 0.5);
    EXPECT_NEAR(ProcessSmoother(P, M, 0.25), 0.25, 1e-12);
    ResetSmoother(M, 1);
    EXPECT_EQ(M.Mem[0] + M.Mem[1] + M.Mem[2], 0);
    EXPECT_DOUBLE_EQ(ProcessSmoother(P, M, 1), 1);
}

TEST(Smoothing, FollowersRiseFallAndSnapToSilence)
{
    TSmoothingAR F;
    SetupAttackRelease(F, 0, 100);
    EXPECT_EQ(F.CoefUp, 0);
    EXPECT_DOUBLE_EQ(F.CoefDown, SmoothCoef(100));
    EXPECT_FALSE(F.Symmetric);
    EXPECT_EQ(FollowValue(F, 0.8), 0.8);  // jumps up at once
    EXPECT_DOUBLE_EQ(FollowValue(F, 0), 0.8 * F.CoefDown);

    // The buffer forms: a jump to 1 followed by silence, per channel, in place.
    for (int Form = 0; Form < 3; Form++) {
        TSmoothingAR B;
        SetupAttackRelease(B, 0, 10);
        const int32_t N = 400;
        std::vector<float> Mono(N, 0.0f), Stereo(2 * N, 0.0f);
        std::vector<double> Stereo64(2 * N, 0.0);
        Mono[0] = Stereo[1] = 1.0f;
        Stereo64[1] = 1.0;
        {
            vntest::AudioThreadScope AudioThread;
            if (Form == 0)
                FollowBuffer_32FM(B, Mono.data(), N);
            else if (Form == 1)
                FollowBuffer_32FS(B, Stereo.data(), N);
            else
                FollowBuffer_64FS(B, Stereo64.data(), N);
        }
        double M = 1.0;
        for (int32_t i = 1; i < N; i++) {
            M *= B.CoefDown;
            const double Got = Form == 0 ? Mono[i] : Form == 1 ? Stereo[2 * i + 1] : Stereo64[2 * i + 1];
            ASSERT_NEAR(Got, M, 1e-6 * M + 1e-37) << Form << " " << i;
            if (Form > 0) {
                ASSERT_EQ(Form == 1 ? Stereo[2 * i] : Stereo64[2 * i], 0);
            }
        }
        // 0.01^(400 / 10) is far below 2^-24: the stored memory is exactly 0.
        EXPECT_EQ(Form == 0 ? B.MemL : B.MemR, 0.0);
        EXPECT_GT(M, 0.0);
    }

    // Symmetric followers use the up coefficient both ways; a memory above 2^-24 is kept.
    TSmoothingAR S;
    SetupAttackRelease(S, 50, 50);
    EXPECT_TRUE(S.Symmetric);
    float V[3] = {1e-3f, 0, 0};
    FollowBuffer_32FM(S, V, 3);
    EXPECT_FLOAT_EQ(V[2], float(1e-3 * (1 - S.CoefUp) * S.CoefUp * S.CoefUp));
    EXPECT_DOUBLE_EQ(S.MemL, double(1e-3f) * (1 - S.CoefUp) * S.CoefUp * S.CoefUp);
    SetupAttackRelease(S, 0.5, -1);
    EXPECT_DOUBLE_EQ(S.CoefUp, SmoothCoef(1));
    EXPECT_EQ(S.CoefDown, 0);
}

} // namespace
