/*
 * Checks the fades, offsets and filters that TDeclicker applies at the start and end of a voice,
 * for several presets. A TDeclicker holds the curves, with ADParams[0] for the attack and
 * ADParams[1] for the decay, while the progress of one voice lives in a TDeclickerMem. Tests call
 * Reset to arm or skip the attack, set DecPos to 0 to start a decay, and then process interleaved
 * stereo in place. Positions are kept between calls, so a result must not depend on how a buffer
 * is sliced.
 */
#include "engine/mixer/tests/MixTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Lengths here and in the tests are in frames; the buffer holds two floats for each, left before
// right.
std::vector<float> Constant(int32_t Frames, float L, float R)
{
    std::vector<float> V(size_t(Frames) * 2);
    for (int32_t I = 0; I < Frames; ++I) {
        V[2 * I] = L;
        V[2 * I + 1] = R;
    }
    return V;
}

// Runs the declicker over Buffer in slices of the given lengths, cycling.
void ProcessInSlices(const TDeclicker& D, TDeclickerMem& M, std::vector<float>& Buffer, std::vector<int32_t> Slices)
{
    const int32_t Frames = int32_t(Buffer.size() / 2);
    for (int32_t Pos = 0, S = 0; Pos < Frames; ++S) {
        // The last slice is cut to what is left, so nothing runs past the buffer. Slices must not
        // be empty and needs a positive length, or Pos would stop moving and the loop would not
        // end.
        const int32_t N = std::min(Slices[size_t(S) % Slices.size()], Frames - Pos);
        D.Process_32FS(M, Buffer.data() + 2 * Pos, N);
        Pos += N;
    }
}

} // namespace

// The table was computed from the curve formulas by tests/data/declick_curves.py.
TEST(Declicker, PresetCurvesMatchAnIndependentComputation)
{
    std::ifstream File(VN_TEST_DATA "/declick_curves.txt");
    ASSERT_TRUE(File.is_open());
    for (int32_t Rate : {44100, 48000}) {
        TMixTestRig Rig(Rate);
        // Reading to the end of the file for the first rate leaves the stream in a failed state,
        // in which seekg does nothing; clear has to come first.
        File.clear();
        File.seekg(0);
        std::string Line;
        int32_t Checked = 0;
        while (std::getline(File, Line)) {
            std::istringstream In(Line);
            int32_t R, P, S, N, I;
            double Gain, Coef;
            if (Line[0] == '#' || !(In >> R >> P >> S >> N >> I >> Gain >> Coef) || R != Rate)
                continue;
            const TDeclicker::TSide& Side = Rig.Mix.Declickers[P]->ADParams[S];
            ASSERT_EQ(Side.Length, N) << Rate << " preset " << P << " side " << S;
            // A negative index marks a row that gives just the side's length. It must be skipped
            // here, before it is used as an index.
            if (I < 0)
                continue;
            EXPECT_NEAR(Side.Gain[size_t(I)], Gain, 2e-6) << Rate << " preset " << P << " side " << S << " at " << I;
            if (Side.Mode == DM_Filter) {
                // The tolerance grows with the coefficient, and the small constant keeps it above
                // zero for coefficients near 0.
                EXPECT_NEAR(Side.Coef[size_t(I)], Coef, 1e-6 * Coef + 1e-9) << P << " at " << I;
            }
            ++Checked;
        }
        // Without this, a table with no rows for the rate would pass with nothing compared.
        EXPECT_GT(Checked, 100);
    }
}

TEST(Declicker, FadeDecayOfPresetZeroEndsInSilenceAfter441Samples)
{
    TMixTestRig Rig(44100);
    const TDeclicker& D = *Rig.Mix.Declickers[0];
    TDeclickerMem M;
    D.Reset(M, true);
    EXPECT_EQ(M.AttPos, TDeclickerMem::NoAttack);  // DM_None has no attack to enable
    M.DecPos = 0;
    auto Buffer = Constant(600, 0.5f, -0.25f);
    // The slices end at 100, 137, 237, 274, 374, 411 and 511, so the fade ends at 441 in the
    // middle of one and silence has to begin inside it.
    ProcessInSlices(D, M, Buffer, {100, 37});
    const auto& Gain = D.ADParams[1].Gain;
    for (int32_t I = 0; I < 441; ++I) {
        ASSERT_FLOAT_EQ(Buffer[2 * I], 0.5f * Gain[size_t(I)]) << I;
        ASSERT_FLOAT_EQ(Buffer[2 * I + 1], -0.25f * Gain[size_t(I)]) << I;
    }
    for (int32_t I = 441; I < 600; ++I)
        ASSERT_EQ(Buffer[2 * I], 0.0f) << I;
    EXPECT_GE(M.DecPos, D.ADParams[1].Length);
}

TEST(Declicker, OffsetAttackStartsNearZeroAndConvergesToTheSignal)
{
    TMixTestRig Rig(44100);
    const TDeclicker& D = *Rig.Mix.Declickers[1];
    ASSERT_EQ(D.ADParams[0].Length, 176);
    std::vector<float> Signal(400);
    // The index runs over single samples, so left is raised by 0.6 and right lowered by 0.3. Each
    // channel must therefore take off its own starting value.
    for (size_t I = 0; I < Signal.size(); ++I)
        Signal[I] = 0.8f * std::sin(0.01f * float(I)) + (I % 2 ? -0.3f : 0.6f);
    // One run handles everything at once; the other reaches frame 176 inside its last slice, from
    // 163 to 200, so the attack ends partway through a call.
    for (std::vector<int32_t> Slices : {std::vector<int32_t>{400}, {50, 13, 100}}) {
        TDeclickerMem M;
        D.Reset(M, true);
        ASSERT_EQ(M.AttPos, 0);
        auto Buffer = Signal;
        ProcessInSlices(D, M, Buffer, Slices);
        // The curve's first value is just below 1: the start is x0 (1 - gain[0]), not 0.
        const float Residue = 1 - D.ADParams[0].Gain[0];
        EXPECT_LT(Residue, 1e-4f);
        EXPECT_NEAR(Buffer[0], Signal[0] * Residue, 1e-7);
        EXPECT_NEAR(Buffer[1], Signal[1] * Residue, 1e-7);
        // Compared exactly: once the attack is over, samples must pass unchanged, without even a
        // rounding difference.
        for (size_t I = 2 * 176; I < Buffer.size(); ++I)
            ASSERT_EQ(Buffer[I], Signal[I]) << I;
        EXPECT_EQ(M.AttPos, 176);
    }
}

TEST(Declicker, DecayDelayLeavesFramesUntouched)
{
    TMixTestRig Rig(44100);
    const TDeclicker& D = *Rig.Mix.Declickers[2];
    TDeclickerMem M;
    D.Reset(M, false);
    M.DecPos = 0;
    // The delay counts down by whole slices: 300 - 256 leaves 44, so the second call passes 44
    // frames and spends the other 212 on the decay.
    M.DecDelay = 300;
    auto Buffer = Constant(256, 0.7f, 0.7f);
    D.Process_32FS(M, Buffer.data(), 256);
    for (float X : Buffer)
        ASSERT_EQ(X, 0.7f);
    EXPECT_EQ(M.DecDelay, 44);
    EXPECT_EQ(M.DecPos, 0);
    // The rest of the delay passes inside the next slice; the offset decay holds frame 44's value.
    D.Process_32FS(M, Buffer.data(), 256);
    EXPECT_EQ(Buffer[2 * 43], 0.7f);
    EXPECT_FLOAT_EQ(Buffer[2 * 44], 0.7f * D.ADParams[1].Gain[0]);
    EXPECT_EQ(M.DecDelay, 0);
    EXPECT_EQ(M.DecPos, 256 - 44);
}

TEST(Declicker, FilterDecayRemovesLowFrequenciesFirstThenFadesOut)
{
    TMixTestRig Rig(44100);
    const TDeclicker& D = *Rig.Mix.Declickers[1];
    TDeclickerMem M;
    D.Reset(M, false);
    M.DecPos = 0;
    const int32_t N = D.ADParams[1].Length;
    // The two extremes of the band: a constant signal has just the lowest frequency, and one that
    // changes sign every sample has the highest.
    std::vector<float> Dc = Constant(N, 1, 1), Nyquist(size_t(N) * 2);
    for (int32_t I = 0; I < N; ++I)
        Nyquist[2 * I] = Nyquist[2 * I + 1] = I % 2 ? -1.0f : 1.0f;
    // Copied after DecPos is set, so that both signals go through the same decay from the same
    // state.
    TDeclickerMem M2 = M;
    D.Process_32FS(M, Dc.data(), N);
    D.Process_32FS(M2, Nyquist.data(), N);
    EXPECT_GT(Dc[2 * (N / 4)], 0.9f);                       // the corner starts low
    EXPECT_LT(std::fabs(Dc[2 * (3 * N / 4)]), 0.05f);       // DC is gone three quarters in
    EXPECT_GT(std::fabs(Nyquist[2 * (3 * N / 4)]), 0.9f);   // the top of the band still passes
    EXPECT_LT(std::fabs(Nyquist[2 * (N - 1)]), 1e-3f);  // the final fade closes
    EXPECT_EQ(M.DecPos, N);
}

TEST(Declicker, GetLevelReadsOnlyFadeSides)
{
    TMixTestRig Rig(44100);
    const TDeclicker& Fades = *Rig.Mix.Declickers[3];
    const auto& Attack = Fades.ADParams[0].Gain;
    EXPECT_EQ(Fades.GetLevel(0, 0), Attack.front());
    EXPECT_EQ(Fades.GetLevel(0, 1), Attack.back());
    // A position from 0 to 1 is scaled to the last index and rounded to the nearest entry, without
    // interpolation.
    EXPECT_EQ(Fades.GetLevel(0, 0.5), Attack[size_t(std::llrint(0.5 * (Attack.size() - 1)))]);
    EXPECT_LT(Attack.front(), Attack.back());  // a fade-in rises
    EXPECT_EQ(Rig.Mix.Declickers[1]->GetLevel(0, 0.5), -1);  // offset
    EXPECT_EQ(Rig.Mix.Declickers[1]->GetLevel(1, 0.5), -1);  // filter
    EXPECT_EQ(Rig.Mix.Declickers[0]->GetLevel(0, 0.5), -1);  // none
}

TEST(Declicker, AdvanceMovesAnAttackOnUpToItsEnd)
{
    TMixTestRig Rig(44100);
    const TDeclicker& D = *Rig.Mix.Declickers[3];
    TDeclickerMem M;
    D.Reset(M, true);
    D.Advance(M, 100);
    EXPECT_EQ(M.AttPos, 100);
    // Far more than the attack has left, so the position stops at its length and does not run past
    // the curve.
    D.Advance(M, 10000);
    EXPECT_EQ(M.AttPos, D.ADParams[0].Length);
    D.Reset(M, false);
    D.Advance(M, 10);
    // NoAttack is a marker and not a position; advancing must leave it alone, or a voice without
    // an attack could seem to be inside one.
    EXPECT_EQ(M.AttPos, TDeclickerMem::NoAttack);
}
