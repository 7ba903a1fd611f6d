#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "Units/audio/WAV.h"

namespace {

T16IDPeak ScalarPeak(const TWAVSample& S, int32_t From, int32_t Count, TWAVChanSel ChanSel) {
    int Lo = INT32_MAX, Hi = INT32_MIN;
    for (int32_t x = From; x < From + Count; ++x)
        for (int c = 0; c < S.FNumChans; ++c)
            if (ChanSel < 0 || ChanSel == c) {
                const int v = reinterpret_cast<const int16_t*>(S.WAVP)[x * S.FNumChans + c] >> 1;
                Lo = std::min(Lo, v);
                Hi = std::max(Hi, v);
            }
    return {int16_t(Lo), int16_t(Hi)};
}

} // namespace

TEST(WAVMipMaps, DisplayPeaksAreOnHalfScale) {
    struct Case { TWAVFormat Format; float Value; int16_t Min, Max; };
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
    TWAVMipMap* M = &S.GetMipMap(1000, -1);
    EXPECT_EQ(M->Length, 3);
    M->Min[1] = -1234; // a mark: kept blocks are not recomputed
    ASSERT_TRUE(S.Resize(4000));
    S.SilenceFromTo(2500, 3999);
    S.SetSampleAt(3500, 0, 0.5f);
    S.Invalidate(true);
    M = &S.GetMipMap(1000, -1);
    EXPECT_EQ(M->Length, 4);
    EXPECT_EQ(M->SourceLength, 4000);
    EXPECT_EQ(M->Min[1], -1234);
    EXPECT_EQ(M->Max[3], 8192);
    S.Invalidate(false);
    EXPECT_TRUE(S.MipMaps.empty());
}

TEST(WAVMipMaps, MipMapPeaksEqualAScalarScan) {
    std::mt19937 Random(5);
    TWAVSample S(2, WF_16I, 50000, true);
    auto* v = reinterpret_cast<int16_t*>(S.WAVP);
    for (int i = 0; i < 100000; ++i)
        v[i] = int16_t(Random() % 65536 - 32768);
    for (TWAVChanSel ChanSel : {-1, 0, 1}) {
        const TWAVMipMap& M = S.GetMipMap(1000, ChanSel);
        for (int k = 0; k < 200; ++k) {
            const int32_t Position = int32_t(Random() % 50000), Count = int32_t(Random() % 20000 + 1);
            T16IDPeak Peak{INT16_MAX, INT16_MIN};
            S.GetDisplayPeak_MipMap(Position, Count, ChanSel, Peak, &M, false);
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
    S.GetDisplayPeak_MipMap(1500, 3000, -1, Exact, &M, false);
    EXPECT_EQ(Exact.Max, 0);
    EXPECT_EQ(Exact.Min, -8192);
    S.GetDisplayPeak_MipMap(1500, 500, -1, Widened, &M, true);
    EXPECT_EQ(Widened.Max, 8192);
}
