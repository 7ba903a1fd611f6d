/*
 * Checks a sliding maximum of magnitudes against a brute-force reference and a few hand-worked
 * signals. SetBufferSize gives the window and comes before any input; the Process calls write to a
 * second buffer, while InputAndGetPeak overwrites its own. The detector carries history from call
 * to call, so a signal may arrive in pieces.
 */
#include "Units/audio/PeakLookahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "testing/RealtimeTrap.h"

namespace {

std::vector<float> NaiveSlidingMax(const std::vector<float>& Magnitudes, int32_t Window)
{
    std::vector<float> Out(Magnitudes.size());
    for (size_t I = 0; I < Magnitudes.size(); ++I) {
        // The test comes before the subtraction because size_t would wrap below zero. The first
        // Window - 1 outputs use just what has arrived.
        const size_t From = I + 1 >= size_t(Window) ? I + 1 - Window : 0;
        Out[I] = *std::max_element(Magnitudes.begin() + From, Magnitudes.begin() + I + 1);
    }
    return Out;
}

} // namespace

TEST(PeakLookahead, BlockSizeFollowsTheWindow)
{
    const struct { int32_t Window, Block; } Cases[] = {
        {0, 1}, {1, 1}, {6, 1}, {7, 4}, {64, 4}, {441, 16}, {1000, 16}, {4096, 32},
    };
    for (const auto& C : Cases) {
        TPeakLookahead L;
        L.SetBufferSize(C.Window);
        EXPECT_EQ(L.BlockSize(), C.Block) << C.Window;
        EXPECT_EQ(L.BufferSize(), std::max(C.Window, 1));
    }
}

TEST(PeakLookahead, EqualsNaiveSlidingMaximum)
{
    std::mt19937 Rng(7);
    std::uniform_real_distribution<float> Dist(-1.0f, 1.0f);
    for (int32_t Window : {1, 2, 5, 6, 7, 13, 64, 100, 441, 1001}) {
        std::vector<float> Signal(5000);
        for (float& V : Signal)
            V = Dist(Rng);
        // A slow fall makes the maximum move inside blocks, not only at their edges.
        for (size_t I = 2000; I < 3000; ++I)
            Signal[I] = 2.0f - float(I - 2000) / 1000.0f;
        std::vector<float> Magnitudes(Signal.size());
        std::transform(Signal.begin(), Signal.end(), Magnitudes.begin(), [](float V) { return std::fabs(V); });

        TPeakLookahead L;
        L.SetBufferSize(Window);
        std::vector<float> Out(Signal.size());
        {
            vntest::AudioThreadScope Rt;
            // 333 does not divide 5000, so the last piece is 5 samples and the pieces end at
            // varying places within a block.
            for (size_t At = 0; At < Signal.size(); At += 333) {
                const auto Len = int32_t(std::min<size_t>(333, Signal.size() - At));
                L.Process_32FM(Signal.data() + At, Out.data() + At, Len);
            }
        }
        // Exact equality holds because a maximum selects a value and computes none.
        EXPECT_EQ(Out, NaiveSlidingMax(Magnitudes, Window)) << "window " << Window;
    }
}

TEST(PeakLookahead, StereoTakesTheLouderChannel)
{
    // The frame magnitudes are 0.5, 0.3, 0, 0; a window of 2 then gives 0.5, 0.5, 0.3, 0.
    const std::vector<float> Stereo = {0.1f, -0.5f, 0.3f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f};
    TPeakLookahead L;
    L.SetBufferSize(2);
    std::vector<float> Out(4);
    L.Process_32FS(Stereo.data(), Out.data(), 4);
    EXPECT_EQ(Out, (std::vector<float>{0.5f, 0.5f, 0.3f, 0.0f}));
}

TEST(PeakLookahead, ImpulseHoldsForTheWindow)
{
    TPeakLookahead L;
    L.SetBufferSize(441);
    std::vector<float> V(1000, 0.0f);
    V[0] = 1.0f;
    L.InputAndGetPeak(V.data(), 1000);
    for (int32_t I = 0; I < 1000; ++I)
        ASSERT_EQ(V[I], I < 441 ? 1.0f : 0.0f) << I;
}

TEST(PeakLookahead, SameWindowKeepsHistoryOtherWindowClearsIt)
{
    TPeakLookahead L;
    L.SetBufferSize(10);
    float One = 1.0f;
    L.InputAndGetPeak(&One, 1);
    float Zero = 0.0f;
    L.SetBufferSize(10);
    L.InputAndGetPeak(&Zero, 1);
    EXPECT_EQ(Zero, 1.0f);
    // A window of 11 would still reach the 1.0, so the 0 below can come only from cleared history.
    L.SetBufferSize(11);
    Zero = 0.0f;
    L.InputAndGetPeak(&Zero, 1);
    EXPECT_EQ(Zero, 0.0f);
}
