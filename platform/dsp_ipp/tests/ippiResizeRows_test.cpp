/*
 * Holds the row resizing kernels to scalar formulas written out here, with exact equality.
 * Horizontal passes turn bytes into 16-bit values with 6 fraction bits, and the vertical pass
 * weighs rows of such values back into bytes. Random rows, weights and tap places are drawn from
 * fixed seeds, then given to the dispatching function and, where the test names them, to single
 * SSE2 or AVX2 kernels. Those kernels may stop early and report how far they got, so the tests
 * check that count as well as the values.
 */
#include "platform/dsp_ipp/ippiResizeRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace ResizeRows;

uint8_t ResizeRowsVerticalValue(const std::vector<std::vector<int16_t>>& Rows, const std::vector<int16_t>& W, size_t i)
{
    int32_t Acc = 0;
    for (size_t t = 0; t < W.size(); ++t)
        Acc += W[t] * Rows[t][i];
    // Weights carry 14 fraction bits and row values 6, so the sum has 20 to drop; adding 1 << 19
    // first rounds to nearest. A full pixel is 255 x 64 = 16320, and 16320 x 16384 >> 20 = 255.
    return uint8_t(std::clamp((Acc + (1 << 19)) >> 20, 0, 255));
}

// Weights summing to 1 << 14, some negative as cubic and Lanczos taps are.
std::vector<int16_t> ResizeRowsWeights(int Taps, std::mt19937& Random)
{
    std::vector<int16_t> W(size_t(Taps), 0);
    int Sum = 0;
    for (int t = 1; t < Taps; ++t) {
        W[size_t(t)] = int16_t(std::uniform_int_distribution<int>(-2000, 4000)(Random));
        Sum += W[size_t(t)];
    }
    // The first weight takes up whatever the others leave. With 7 taps it lies between 16384 -
    // 24000 = -7616 and 16384 + 12000 = 28384, so it still fits 16 bits.
    W[0] = int16_t((1 << 14) - Sum);
    return W;
}

} // namespace

// Every vertical kernel the processor runs, and the dispatching pass, against the formula on
// every value: tap counts odd and even, lengths around both vector widths, values that
// overshoot both ends of the byte range.
TEST(ResizeRows, VerticalKernelsEqualTheFormula)
{
    std::mt19937 Random(7);
    for (int Taps : {1, 2, 3, 4, 7})
        for (size_t Count : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(33), size_t(100)}) {
            SCOPED_TRACE(testing::Message() << Taps << " taps, " << Count << " values");
            std::vector<std::vector<int16_t>> Rows(static_cast<size_t>(Taps), std::vector<int16_t>(Count));
            std::vector<const int16_t*> RowPointers;
            for (auto& Row : Rows) {
                // Bytes correspond to 0 to 16320 here, so the range passes both ends and makes the
                // clamp work.
                for (int16_t& v : Row)
                    v = int16_t(std::uniform_int_distribution<int>(-2000, 18000)(Random));
                RowPointers.push_back(Row.data());
            }
            const std::vector<int16_t> W = ResizeRowsWeights(Taps, Random);
            std::vector<int32_t> Pairs;
            // Two weights share one 32-bit word, the even tap in the low half. The cast to
            // uint16_t keeps a negative low weight from filling the high half with sign bits: -1
            // and 2 give 0x2FFFF. An odd last tap is paired with a zero weight.
            for (int t = 0; t < Taps; t += 2)
                Pairs.push_back(int32_t(uint16_t(W[size_t(t)])) | (t + 1 < Taps ? int32_t(W[size_t(t) + 1]) << 16 : 0));
            std::vector<uint8_t> Want(Count);
            for (size_t i = 0; i < Count; ++i)
                Want[i] = ResizeRowsVerticalValue(Rows, W, i);

            std::vector<uint8_t> Got(Count, 0xAA);
            Vertical(RowPointers.data(), W.data(), Taps, Count, Got.data());
            EXPECT_EQ(Got, Want) << "dispatched";
            auto Check = [&](const char* Name, auto Kernel, size_t Width) {
                std::vector<uint8_t> Out(Count, 0xAA);
                const size_t Done = Kernel(RowPointers.data(), Pairs.data(), Taps, 0, Count, Out.data());
                // A kernel does whole vectors only and returns where it stopped: 17 values give 16
                // for SSE2 and 0 for AVX2. The dispatched call above must fill the rest too.
                ASSERT_EQ(Done, Count / Width * Width) << Name;
                for (size_t i = 0; i < Done; ++i)
                    ASSERT_EQ(Out[i], Want[i]) << Name << " value " << i;
            };
            Check("SSE2", VerticalSSE2, 16);
            // AVX2 instructions would fault on a processor without them, so this check has to come
            // before the call.
            if (ProcessorRunsAVX2())
                Check("AVX2", VerticalAVX2, 32);
        }
}

// Two taps of four-channel pixels, with the clamped edge where both taps read one pixel.
TEST(ResizeRows, HorizontalTwoTapsEqualTheFormula)
{
    std::mt19937 Random(9);
    for (int Count : {0, 1, 2, 3, 8, 31}) {
        // One pixel more than Count, since First may be as high as Count; the second tap is then
        // held at that same last pixel.
        std::vector<uint8_t> Row(4 * size_t(Count + 1));
        for (uint8_t& b : Row)
            b = uint8_t(Random());
        std::vector<int32_t> Index;
        std::vector<int16_t> Weight;
        for (int n = 0; n < Count; ++n) {
            const int32_t First = std::uniform_int_distribution<int>(0, Count)(Random);
            Index.push_back(First);
            Index.push_back(std::min(First + 1, Count));
            const int16_t w = int16_t(std::uniform_int_distribution<int>(0, 1 << 14)(Random));
            Weight.push_back(w);
            // The pair sums to 1 << 14, so a result stays within 0 to 16320.
            Weight.push_back(int16_t((1 << 14) - w));
        }
        std::vector<int16_t> Got(4 * size_t(Count));
        Horizontal2Taps4(Row.data(), Index.data(), Weight.data(), Count, Got.data());
        for (int n = 0; n < Count; ++n)
            for (int c = 0; c < 4; ++c) {
                const int32_t Acc = Weight[2 * size_t(n)] * Row[4 * size_t(Index[2 * size_t(n)]) + c] +
                                    Weight[2 * size_t(n) + 1] * Row[4 * size_t(Index[2 * size_t(n) + 1]) + c];
                // Dropping 8 of the weights' 14 fraction bits leaves 6, the scale the vertical
                // pass expects; 128 is half of the last bit kept.
                ASSERT_EQ(Got[4 * size_t(n) + c], int16_t((Acc + 128) >> 8)) << Count << " pixel " << n << " channel " << c;
            }
    }
}

// Any number of taps of four-channel pixels, an odd last one paired with nothing: taps reading
// any pixels, and runs of neighbours as a filter's taps are, repeating the last pixel at the
// row's end (the row exactly as long as they need). The AVX2 kernel does the pairs up to the
// first one with a pixel whose taps are not neighbours.
TEST(ResizeRows, HorizontalTapsEqualTheFormula)
{
    std::mt19937 Random(11);
    for (bool Runs : {false, true})
        for (int Taps : {1, 2, 3, 4, 5, 6, 7, 9})
            for (int Count : {0, 1, 5, 12}) {
                const int Pixels = Count + Taps;
                std::vector<uint8_t> Row(4 * size_t(Pixels));
                for (uint8_t& b : Row)
                    b = uint8_t(Random());
                std::vector<int32_t> Index;
                std::vector<int16_t> Weight;
                for (int n = 0; n < Count; ++n) {
                    const int First = std::uniform_int_distribution<int>(0, Pixels - 1)(Random);
                    for (int t = 0; t < Taps; ++t) {
                        Index.push_back(Runs ? std::min(First + t, Pixels - 1)
                                             : std::uniform_int_distribution<int>(0, Pixels - 1)(Random));
                        // The upper limit keeps the weights' sum at or below 1 << 14, so a result
                        // cannot pass 16320; nine weights of -2000 give about -17930, which
                        // int16_t also holds.
                        Weight.push_back(int16_t(std::uniform_int_distribution<int>(-2000, (1 << 14) / Taps)(Random)));
                    }
                }
                std::vector<int16_t> Want(4 * size_t(Count));
                for (int n = 0; n < Count; ++n)
                    for (int c = 0; c < 4; ++c) {
                        int32_t Acc = 128;
                        for (int t = 0; t < Taps; ++t)
                            Acc += Weight[size_t(n * Taps + t)] * Row[4 * size_t(Index[size_t(n * Taps + t)]) + c];
                        Want[4 * size_t(n) + c] = int16_t(Acc >> 8);
                    }
                SCOPED_TRACE(testing::Message() << (Runs ? "runs, " : "") << Taps << " taps, " << Count << " pixels");
                std::vector<int16_t> Got(4 * size_t(Count));
                HorizontalTaps4(Row.data(), Index.data(), Weight.data(), Taps, Count, Got.data());
                EXPECT_EQ(Got, Want) << "dispatched";
                if (!ProcessorRunsAVX2())
                    continue;
                // A run held at the row's end fails this test: with 5 pixels, three taps from
                // pixel 3 read 3, 4, 4 where 3, 4, 5 would be needed.
                const auto Neighbours = [&](int n) {
                    for (int t = 1; t < Taps; ++t)
                        if (Index[size_t(n * Taps + t)] != Index[size_t(n * Taps)] + t)
                            return false;
                    return true;
                };
                // Works out where the AVX2 kernel must stop. It takes output pixels two at a time
                // and only for 3 or 4 taps, so 5 pixels give at most 4, and other tap counts give
                // 0.
                int Stop = 0;
                if (Taps == 3 || Taps == 4)
                    while (Stop + 2 <= Count && Neighbours(Stop) && Neighbours(Stop + 1))
                        Stop += 2;
                std::vector<int16_t> Wide(4 * size_t(Count), -1);
                ASSERT_EQ(HorizontalNeighboursAVX2(Row.data(), Index.data(), Weight.data(), Taps, 0, Count, Wide.data()), Stop);
                // Only the pixels reported as done are compared; the later ones are left to the
                // dispatched call checked above.
                EXPECT_TRUE(std::equal(Want.begin(), Want.begin() + 4 * Stop, Wide.begin())) << "AVX2";
            }
}
