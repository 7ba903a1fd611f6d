/*
 * Checks both stretch engines by feeding them a half-second 440 Hz sine and collecting everything
 * they return. One template drives either interface, as the methods it uses have the same names
 * and shapes in both. The checks cover block sizes, total length and whether sound is still there
 * near the end, not the quality of the stretch.
 */
#include "platform/elastique/ElastiqueStretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Drives an engine as the time stretcher does: blocks of what it asks for, then the flush.
// Every ProcessData must give exactly the block, every flush at most a block until 0, and the
// output must hold the whole stretched input: the last tenth is still sounding.
template <class TEngine>
void ExpectWholeStretch(TEngine* E, float Stretch, int32_t Chans, const char* Label)
{
    ASSERT_NE(E, nullptr) << Label;
    constexpr int32_t Block = 256, Frames = 22050;
    // A variable and not a literal, because the call takes the pitch factor by reference.
    float Pitch = 1;
    E->SetStretchPitchQFactor(Stretch, Pitch, true);
    std::vector<float> L, R;
    std::vector<float> Out;
    int32_t In = 0;
    while (In < Frames) {
        // Zero is accepted: the engine may be able to give a block from what it already holds.
        const int32_t n = E->GetFramesNeeded();
        ASSERT_GE(n, 0) << Label;
        // The same buffer serves as input and output, so it must hold the larger of the two.
        // Starting from zeros also pads the last request with silence once the 22050 frames run
        // out.
        L.assign(size_t(std::max(n, Block)), 0.0f);
        R = L;
        for (int32_t i = 0; i < n && In + i < Frames; ++i)
            L[size_t(i)] = R[size_t(i)] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * (In + i) / 44100));
        In += n;
        TVSTInput Buf{L.data(), Chans > 1 ? R.data() : nullptr};
        ASSERT_EQ(E->ProcessData(&Buf, n, &Buf), Block) << Label;
        Out.insert(Out.end(), L.begin(), L.begin() + Block);
    }
    // The limit turns an engine that never reports 0 into a failure instead of an endless loop.
    for (int Flushes = 0;; ++Flushes) {
        ASSERT_LT(Flushes, 1000) << Label;
        L.assign(Block, 0.0f);
        R = L;
        TVSTInput Buf{L.data(), Chans > 1 ? R.data() : nullptr};
        const int32_t m = E->FlushBuffer(&Buf);
        ASSERT_LE(m, Block) << Label;
        if (m <= 0)
            break;
        Out.insert(Out.end(), L.begin(), L.begin() + m);
    }
    // For stretch 0.75 this is 16537 frames, for 2.0 it is 44100. More output is allowed, less is
    // not.
    const size_t Want = size_t(Frames * Stretch);
    ASSERT_GE(Out.size(), Want) << Label;
    float Peak = 0;
    // For stretch 2.0 this looks at frames 39690 to 43217. The last two percent are left out, and
    // 0.3 leaves room below the input's peak of 0.5.
    for (size_t i = Want * 9 / 10; i < Want * 98 / 100; ++i)
        Peak = std::max(Peak, std::abs(Out[i]));
    EXPECT_GT(Peak, 0.3f) << Label;
    E->DestroyObject();
}

TEST(ElastiqueStretch, BothEnginesGiveWholeBlocksAndTheWholeStretch)
{
    for (float Stretch : {0.75f, 1.0f, 2.0f})
        for (int32_t Chans : {1, 2}) {
            // Each engine meets all six pairs of stretch and channel count, with a fresh instance
            // every time since the helper destroys it.
            ExpectWholeStretch(ElProV3_CreateInstance(256, Chans, 44100, 0, 0.1f), Stretch, Chans, "version 3");
            ExpectWholeStretch(ElPro_CreateInstance(256, Chans, 44100, 0), Stretch, Chans, "version 2");
        }
}

TEST(ElastiqueStretch, BadArgumentsGiveNoEngine)
{
    // One bad value at a time: block size 0, then three channels, then rate 0. The last line
    // expects no resample source even for plausible rates.
    EXPECT_EQ(ElProV3_CreateInstance(0, 1, 44100, 0, 0.1f), nullptr);
    EXPECT_EQ(ElProV3_CreateInstance(256, 3, 44100, 0, 0.1f), nullptr);
    EXPECT_EQ(ElPro_CreateInstance(256, 2, 0, 0), nullptr);
    EXPECT_EQ(ElResampleSource_CreateInstance(nullptr, 2, 44100, 48000), nullptr);
}

} // namespace
