/*
 * Checks the peaks a sample reports against hand-worked values or plain loops over the same
 * frames. Peaks come by three routes: directly from the frames, through a cached map of minima and
 * maxima per block, and from the per-channel kernels. The map tests fill a sample, fetch a map for
 * a block size and channel selection, then query spans that start and end inside blocks. Changing
 * the frames calls for Invalidate before the map is fetched again. Random data uses fixed seeds,
 * so a failure repeats.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFrameOps.h"

namespace {

// Reference for the map: shifting right by one puts 16-bit values on the half scale, -32768 giving
// -16384 and 32767 giving 16383. A negative ChanSel takes all channels together. The span must lie
// inside the sample and hold at least one frame, or Lo and Hi keep their starting values and are
// cut to 16 bits.
T16IDPeak ScalarPeak(const TWAVSample& S, int32_t From, int32_t Count, TWAVChanSel ChanSel) {
    int Lo = INT32_MAX, Hi = INT32_MIN;
    for (int32_t x = From; x < From + Count; ++x)
        for (int c = 0; c < S.FNumChans; ++c)
            if (ChanSel < 0 || ChanSel == c) {
                const int v = S.Frames16I()[x * S.FNumChans + c] >> 1;
                Lo = std::min(Lo, v);
                Hi = std::max(Hi, v);
            }
    return {int16_t(Lo), int16_t(Hi)};
}

} // namespace

TEST(WAVMipMaps, DisplayPeaksAreOnHalfScale) {
    struct Case { TWAVFormat Format; float Value; int16_t Min, Max; };
    // On this scale 1.0 is 16384, which leaves floats room up to almost 2.0. A value of 3.0 would
    // be 49152 and is clamped to 32767.
    for (Case c : {Case{WF_16I, -1.0f, -16384, -16384}, Case{WF_32F, 1.0f, 16384, 16384},
                   Case{WF_32F, 3.0f, 32767, 32767}, Case{WF_32F, -3.0f, -32768, -32768}}) {
        TWAVSample S(1, c.Format, 1, true);
        S.SetSampleAt(0, 0, c.Value);
        T16IDPeak Peak;
        S.GetDisplayPeak(0, 1, -1, Peak);
        EXPECT_EQ(Peak.Min, c.Min) << c.Value;
        EXPECT_EQ(Peak.Max, c.Max) << c.Value;
    }
}

TEST(WAVMipMaps, AppendedFramesExtendTheCache) {
    TWAVSample S(1, WF_16I, 2500, true);
    // 2500 frames make two full blocks and one of 500, hence a length of 3.
    TWAVMipMap* M = &S.GetMipMap(1000, -1);
    EXPECT_EQ(M->Length, 3);
    M->Min[1] = -1234; // a mark: kept blocks are not recomputed
    ASSERT_TRUE(S.Resize(4000));
    S.SilenceFromTo(2500, 3999);
    S.SetSampleAt(3500, 0, 0.5f);
    S.Invalidate(true);
    // Fetched anew, since the pointer from before the Invalidate may no longer be current.
    M = &S.GetMipMap(1000, -1);
    EXPECT_EQ(M->Length, 4);
    EXPECT_EQ(M->SourceLength, 4000);
    EXPECT_EQ(M->Min[1], -1234);
    // Frame 3500 falls in block 3, and 0.5 is 8192 on the half scale.
    EXPECT_EQ(M->Max[3], 8192);
    S.Invalidate(false);
    EXPECT_TRUE(S.MipMaps.empty());
}

TEST(WAVMipMaps, MipMapPeaksEqualAScalarScan) {
    std::mt19937 Random(5);
    TWAVSample S(2, WF_16I, 50000, true);
    auto* v = S.Frames16I();
    for (int i = 0; i < 100000; ++i)
        v[i] = int16_t(Random() % 65536 - 32768);
    for (TWAVChanSel ChanSel : {-1, 0, 1}) {
        const TWAVMipMap& M = S.GetMipMap(1000, ChanSel);
        for (int k = 0; k < 200; ++k) {
            const int32_t Position = int32_t(Random() % 50000), Count = int32_t(Random() % 20000 + 1);
            T16IDPeak Peak{INT16_MAX, INT16_MIN};
            S.GetDisplayPeak_MipMap(Position, Count, ChanSel, Peak, &M, false);
            // Position + Count may pass the end, so the reference stops at the last frame: from
            // 45000, a Count of 20000 scans 5000 frames.
            const T16IDPeak Want = ScalarPeak(S, Position, std::min(Count, 50000 - Position), ChanSel);
            ASSERT_EQ(Peak.Min, Want.Min) << Position << " " << Count;
            ASSERT_EQ(Peak.Max, Want.Max) << Position << " " << Count;
        }
    }
}

TEST(WAVMipMaps, MipMapOnlyWidensToWholeBlocks) {
    TWAVSample S(1, WF_16I, 5000, true);
    S.SetSampleAt(1100, 0, 0.5f);  // in block 1, outside the span
    S.SetSampleAt(4400, 0, -0.5f); // in the exact tail
    const TWAVMipMap& M = S.GetMipMap(1000, -1);
    T16IDPeak Exact{INT16_MAX, INT16_MIN}, Widened{INT16_MAX, INT16_MIN};
    // Frames 1500 to 4499: a partial head, whole blocks 2 and 3, and a partial tail from 4000. The
    // head is scanned exactly, so the 0.5 at 1100 stays out.
    S.GetDisplayPeak_MipMap(1500, 3000, -1, Exact, &M, false);
    EXPECT_EQ(Exact.Max, 0);
    EXPECT_EQ(Exact.Min, -8192);
    // With the last argument true, the span 1500 to 1999 is answered from the whole of block 1,
    // which brings in frame 1100.
    S.GetDisplayPeak_MipMap(1500, 500, -1, Widened, &M, true);
    EXPECT_EQ(Widened.Max, 8192);
}

TEST(WAVMipMaps, PeakKernelsEqualAScalarScan) {
    // Every length up to past two vector steps and a long one, from unaligned starts, per channel.
    std::mt19937 Random(9);
    // The longest stereo run from the largest offset ends at element 3 + 2 * 999 = 2001, inside
    // the 2008 allocated.
    std::vector<int16_t> I16(2 * 1000 + 8);
    std::vector<float> F32(I16.size());
    for (size_t i = 0; i < I16.size(); ++i) {
        I16[i] = int16_t(Random() % 65536 - 32768);
        F32[i] = float(int(Random() % 20001) - 10000) / 4096.0f;
    }
    F32[37] = std::numeric_limits<float>::quiet_NaN(); // skipped, as std::min and std::max skip it
    std::vector<int64_t> Lengths;
    for (int64_t n = 0; n <= 40; ++n)
        Lengths.push_back(n);
    Lengths.push_back(999);
    for (int Chans : {1, 2})
        for (int Chan = 0; Chan < Chans; ++Chan)
            for (int Offset : {0, 1, 3})
                for (int64_t Frames : Lengths) {
                    const int16_t* A = I16.data() + Offset;
                    const float* B = F32.data() + Offset;
                    // Zero frames leave these as they are, so the kernels must return the same
                    // inverted limits for an empty run.
                    int16_t WantLo = INT16_MAX, WantHi = INT16_MIN;
                    float WantFLo = INFINITY, WantFHi = -INFINITY;
                    for (int64_t x = 0; x < Frames; ++x) {
                        WantLo = std::min(WantLo, A[x * Chans + Chan]);
                        WantHi = std::max(WantHi, A[x * Chans + Chan]);
                        // The running value must come first: comparing with NaN is false, and
                        // std::min then returns its first argument. Swapped, the NaN would be
                        // taken over.
                        WantFLo = std::min(WantFLo, B[x * Chans + Chan]);
                        WantFHi = std::max(WantFHi, B[x * Chans + Chan]);
                    }
                    int16_t Lo, Hi;
                    float FLo, FHi;
                    MinMaxInt16Chan(A, Frames, Chans, Chan, Lo, Hi);
                    MinMaxFloatChan(B, Frames, Chans, Chan, FLo, FHi);
                    ASSERT_EQ(Lo, WantLo) << Chans << " " << Chan << " " << Offset << " " << Frames;
                    ASSERT_EQ(Hi, WantHi) << Chans << " " << Chan << " " << Offset << " " << Frames;
                    ASSERT_EQ(FLo, WantFLo) << Chans << " " << Chan << " " << Offset << " " << Frames;
                    ASSERT_EQ(FHi, WantFHi) << Chans << " " << Chan << " " << Offset << " " << Frames;
                }
}
