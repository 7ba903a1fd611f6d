/*
 * Checks gain handling from pan position to mixed samples: the pan laws, the ramp rule that limits
 * how fast a gain may move, the 2 x 2 matrices for volume, pan and separation, and the mixing
 * loops that apply ramped gains. The ramp functions are stateful: a block's end gain is written
 * back as the current gain and becomes the start of the next block, so a long change spreads over
 * several calls. The pan law is a global setting, which the first test puts back to 0 when it is
 * done.
 */
#include "Units/audio/AudioRenderer.h"
#include "Units/audio/VolPan.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(VolPan, PanLaws)
{
    struct Case {
        int32_t Law;
        float Pan, Vol, L, R;
    };
    // Law 0 is circular: pan 0.5 is an angle of 67.5 degrees, whose cosine and sine are 0.3827 and
    // 0.9239. Law 1 is triangular and scaled by 0.7071: pan 0.5 halves the left side to 0.3536 and
    // leaves the right at 0.7071. Pans of 2 and -5 act like 1 and -1.
    const Case Cases[] = {
        {0, 0, 1, 0.70710677f, 0.70710677f}, {1, 0, 1, 0.70710677f, 0.70710677f},
        {0, -1, 2, 2, 0},                    {1, -1, 2, 1.4142135f, 0},
        {0, 1, 1, 0, 1},                     {1, 1, 1, 0, 0.70710677f},
        {0, 2, 1, 0, 1},                     {1, -5, 1, 0.70710677f, 0},
        {0, 0.5f, 1, 0.38268343f, 0.9238795f}, {1, 0.5f, 1, 0.35355338f, 0.70710677f},
        {1, -0.5f, 1, 0.70710677f, 0.35355338f},
    };
    for (const Case& C : Cases) {
        SetPanLaw(C.Law);
        float L = -1, R = -1;
        PanVolToLR(L, R, C.Pan, C.Vol);
        EXPECT_NEAR(L, C.L, 1e-7) << C.Law << " " << C.Pan;
        EXPECT_NEAR(R, C.R, 1e-7) << C.Law << " " << C.Pan;
    }
    SetPanLaw(0);
    // The triangular law reads the sign bit: -0 is a left pan.
    float L, R;
    // Called directly, the law comes without the 0.7071 scale, so the centre is 1 on both sides
    // whichever branch the sign picks.
    PanTriangular(L, R, -0.0f, 1);
    EXPECT_EQ(L, 1.0f);
    EXPECT_EQ(R, 1.0f);
}

TEST(VolPan, RampRule)
{
    struct Case {
        float Current, Target, MaxStep;
        int32_t Length;
        float Inc, End;
    };
    // In the first row 1 / 512 would exceed the limit, so the step is 0.001 and the block ends at
    // 0.512. In the fifth, the limited end is 1e-7 - 100 x 5e-10 = 5e-8, below 2^-24, so the end
    // becomes 0 and the step is worked out again from there: -1e-9, more than the limit allows.
    const Case Cases[] = {
        {0, 1, 0.001f, 512, 0.001f, 0.512f},
        {0.512f, 1, 0.001f, 512, (1 - 0.512f) / 512, 1},  // the next block finishes the ramp
        {0.5f, 0, 0.002f, 100, -0.002f, 0.3f},
        {0.5f, 0.25f, 0.01f, 100, -0.0025f, 0.25f},  // within the limit: reaches the target
        {1e-7f, 0, 5e-10f, 100, -1e-9f, 0},          // limited end below 2^-24: lands on 0
        {0.25f, 1e-8f, 1, 10, -0.025f, 0},           // a target near silence is 0
        {0.25f, 0.25f, 1, 10, 0, 0.25f},
    };
    for (const Case& C : Cases) {
        float Inc = 9, Current = C.Current, Start = 9;
        SetupRamp(Inc, Current, Start, C.Target, C.MaxStep, C.Length);
        EXPECT_EQ(Start, C.Current);
        EXPECT_FLOAT_EQ(Inc, C.Inc) << C.Current << " -> " << C.Target;
        EXPECT_FLOAT_EQ(Current, C.End) << C.Current << " -> " << C.Target;

        float VInc = 9, Goal = C.Target;
        // The voice variant follows the same rule but takes the current gain by value and returns
        // the block's end through the goal.
        SetupVoiceRamp(VInc, Goal, C.Current, C.MaxStep, C.Length);
        EXPECT_EQ(VInc, Inc);
        EXPECT_EQ(Goal, Current);
    }
    // Over blocks the gain reaches its target exactly.
    float Current = 0, Inc, Start;
    // The first block ends at 0.512, the second at 1, and the third has nothing left to do, so its
    // step is 0.
    for (int Block = 0; Block < 3; Block++)
        SetupRamp(Inc, Current, Start, 1.0f, 0.001f, 512);
    EXPECT_EQ(Current, 1.0f);
    EXPECT_EQ(Inc, 0.0f);

    TVolTable M;
    TMatrixGains G;
    // Entries follow the order LVol, RVol, LRVol, RLVol, and those not set here count as 0. Each
    // one ramps on its own: entry 1 falls from 0.3 towards 0 and reaches 0.2 after 100 frames of
    // 0.001.
    G.Target[0] = 1;
    G.Target[3] = -0.5f;
    G.Current[1] = 0.3f;
    SetupMatrixRamp(M, G, 0.001f, 100);
    EXPECT_FLOAT_EQ(M.LRamp, 0.001f);
    EXPECT_FLOAT_EQ(M.RRamp, -0.001f);
    EXPECT_EQ(M.LRRamp, 0.0f);
    EXPECT_FLOAT_EQ(M.RLRamp, -0.001f);
    EXPECT_EQ(M.RVol, 0.3f);
    EXPECT_FLOAT_EQ(G.Current[0], 0.1f);
    EXPECT_FLOAT_EQ(G.Current[1], 0.2f);
    EXPECT_FLOAT_EQ(G.Current[3], -0.1f);
}

TEST(VolPan, Matrices)
{
    struct Case {
        float Pan, Vol, Sep;
        int32_t Law;
        float M[4];  // LVol, RVol, LRVol, RLVol
    };
    const float H = 0.70710677f;
    // At centre pan the direct and cross gains add up to Vol for any separation: 0.4 + 0.4 = 0.8,
    // 1.5 - 0.5 = 1. Separation 1 therefore gives mono and -1 widens by subtracting the other
    // channel. RLVol carries the left input into the right output.
    const Case Cases[] = {
        {0, 0.8f, 0, 0, {0.8f, 0.8f, 0, 0}},
        {0, 0.8f, 1, 0, {0.4f, 0.4f, 0.4f, 0.4f}},
        {0, 0.8f, 1, 1, {0.4f, 0.4f, 0.4f, 0.4f}},
        {0.5f, 0, 0, 0, {0, 0, 0, 0}},
        {1, 1, 0, 0, {0, H, 0, H}},
        {-1, 1, 0, 0, {H, 0, H, 0}},
        {1, 1, 0, 1, {0, 0.5f, 0, 0.5f}},  // triangular: no centre boost, both inputs to the right
        {0, 1, -1, 0, {1.5f, 1.5f, -0.5f, -0.5f}},
        {0, 1, 0.5f, 0, {1 - 0.15450850f, 1 - 0.15450850f, 0.15450850f, 0.15450850f}},  // (sqrt 5 - 1) / 8
    };
    for (const Case& C : Cases) {
        TVolTable M;
        M.LRamp = 7;
        SetupVolPanMatrix(M, C.Pan, C.Vol, C.Sep, C.Law);
        const float Got[4] = {M.LVol, M.RVol, M.LRVol, M.RLVol};
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(Got[k], C.M[k], 2e-7) << C.Pan << " " << C.Sep << " " << C.Law << " " << k;
        // The setup writes the four gains and must leave the ramp fields to the caller.
        EXPECT_EQ(M.LRamp, 7.0f);
    }
    // Full right under the circular law: outR = 0.7071 (R + L), outL = 0.
    TVolTable M;
    SetupPanMatrix(M, 1, 1, 0);
    const float In[2] = {0.6f, 0.2f};
    float Out[2];
    ApplyMatrix_32FS(In, Out, 1, M);
    EXPECT_NEAR(Out[0], 0, 1e-7);
    EXPECT_NEAR(Out[1], H * 0.8f, 1e-7);
    SetupPanMatrix(M, 0, 0.5f, 1);
    EXPECT_EQ(M.LVol, 0.5f);
    EXPECT_EQ(M.RLVol, 0.0f);
}

TEST(VolPan, MixWaveRamps)
{
    const int32_t N = 64;
    std::vector<float> Mono(N), Stereo(2 * N), Base(2 * N);
    for (int32_t i = 0; i < 2 * N; i++) {
        Stereo[i] = std::sin(0.1f * i);
        // A destination that is not zero shows that the loops add to it instead of overwriting it.
        Base[i] = 0.01f * i;
    }
    for (int32_t i = 0; i < N; i++)
        Mono[i] = std::cos(0.2f * i);

    // Unity gains: the mono source goes unchanged into both channels.
    std::vector<float> Dst(Base);
    float CL = 1, CR = 1;
    {
        vntest::AudioThreadScope AudioThread;
        MixWave_32FM_32FS_Ramp(Mono.data(), Dst.data(), N, 1, 1, CL, CR, 0.001f);
    }
    for (int32_t i = 0; i < N; i++) {
        ASSERT_EQ(Dst[2 * i], Base[2 * i] + Mono[i]);
        ASSERT_EQ(Dst[2 * i + 1], Base[2 * i + 1] + Mono[i]);
    }
    // Silent gains leave the destination alone.
    Dst = Base;
    CL = CR = 0;
    MixWave_32FS_32FS_Ramp(Stereo.data(), Dst.data(), N, 0, 0, CL, CR, 0.001f);
    EXPECT_EQ(Dst, Base);
    // Fixed gains, then a ramp limited by the step: the gains move by at most N x step.
    Dst = Base;
    CL = 0.5f, CR = 0.25f;
    MixWave_32FS_32FS_Ramp(Stereo.data(), Dst.data(), N, 0.5f, 0.25f, CL, CR, 0.001f);
    for (int32_t i = 0; i < N; i++)
        ASSERT_EQ(Dst[2 * i + 1], Base[2 * i + 1] + Stereo[2 * i + 1] * 0.25f);
    Dst = Base;
    {
        vntest::AudioThreadScope AudioThread;
        MixWave_32FS_32FS_Ramp(Stereo.data(), Dst.data(), N, 1, 0, CL, CR, 0.001f);
    }
    // Moving 0.5 to 1 in 64 frames would take 0.0078 per frame, so the limit of 0.001 applies and
    // the gain gets to 0.564. Frame i uses the start gain plus i steps, so frame 0 still has the
    // old gain.
    EXPECT_FLOAT_EQ(CL, 0.5f + 0.064f);
    EXPECT_FLOAT_EQ(CR, 0.25f - 0.064f);
    for (int32_t i = 0; i < N; i++) {
        ASSERT_NEAR(Dst[2 * i], Base[2 * i] + Stereo[2 * i] * (0.5f + 0.001f * i), 1e-6);
        ASSERT_NEAR(Dst[2 * i + 1], Base[2 * i + 1] + Stereo[2 * i + 1] * (0.25f - 0.001f * i), 1e-6);
    }
    Dst = Base;
    CL = 0, CR = 0;
    // A limit of 1 does not bind, so the target is met within the block. The last frame still
    // plays at 63 / 64 of it, and the next block starts on the exact value.
    MixWave_32FM_32FS_Ramp(Mono.data(), Dst.data(), N, 0.5f, 1, CL, CR, 1);
    EXPECT_EQ(CL, 0.5f);
    for (int32_t i = 0; i < N; i++)
        ASSERT_NEAR(Dst[2 * i], Base[2 * i] + Mono[i] * (0.5f / N) * i, 1e-6);
}

} // namespace
