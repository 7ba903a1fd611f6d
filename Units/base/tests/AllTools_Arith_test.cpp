/*
 * Checks integer, memory, table and atomic helpers against values worked out by hand or by plain
 * C++ arithmetic. The tests share no state, so each can run alone. Inside a test the order counts
 * where steps build on each other: the memory blocks, the growing buffer and the atomic counter
 * are checked against what earlier calls left behind.
 */
#include "Units/base/AllTools_Arith.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

TEST(Arith, RangesAndClamps)
{
    // The two bounds may come in either order, and a bound itself counts as inside.
    EXPECT_TRUE(ValueBetween(5, 10, 0));
    EXPECT_TRUE(ValueBetween(10, 10, 0));
    EXPECT_FALSE(ValueBetween(11, 0, 10));
    EXPECT_TRUE(ValueInRange(0, 0, 0));
    EXPECT_FALSE(ValueInRange(5, 10, 0)); // not symmetric, unlike ValueBetween
    EXPECT_EQ(Clamp64(-5, 0, 10), 0);
    EXPECT_EQ(Clamp64(15, 0, 10), 10);
    EXPECT_EQ(Clamp64(5, 8, 2), 2); // raised to Lo first, then lowered to Hi
    // With crossed bounds the low bound wins here, while Clamp64 above ends at its high bound.
    EXPECT_EQ(ClampSingle(0.5f, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(Min3Single(3, -1, 2), -1);
    EXPECT_EQ(Max3Single(3, -1, 7), 7);

    struct Case { int64_t A, B, Result; };
    // A goes up by one when its parity differs from B's, so -3 with an even B gives -2, not -4.
    for (const Case& C : {Case{4, 1, 5}, Case{5, 2, 6}, Case{4, 2, 4}, Case{5, 1, 5}, Case{-3, 2, -2}})
        EXPECT_EQ(MatchParity(C.A, C.B), C.Result) << C.A << ", " << C.B;
}

TEST(Arith, WideIntegerArithmetic)
{
    const int64_t P62 = int64_t(1) << 62;
    // The product is 2^64, one bit too many for 64 bits, so the division has to see the full
    // product.
    EXPECT_EQ(MulDiv64(P62, 4, 8), int64_t(1) << 61);
    EXPECT_EQ(MulDiv64(7, 1, 2), 3);
    EXPECT_EQ(MulDivRound64(7, 1, 2), 4);
    EXPECT_EQ(MulDiv64(-7, 1, 2), -3); // toward zero
    EXPECT_EQ(MulDiv64(std::numeric_limits<int64_t>::max(), 3, 6), std::numeric_limits<int64_t>::max() / 2);
    // A sample position in frames at 44100 Hz to 48000 Hz, for a position past 2^32.
    EXPECT_EQ(MulDivRound64(int64_t(44100) * 100000000, 48000, 44100), int64_t(48000) * 100000000);

    EXPECT_EQ(Div64To32(0, 1, 2), 0x80000000u);
    // The low word comes first. The high word 2 is below the divisor 3, which keeps the quotient
    // within 32 bits.
    EXPECT_EQ(Div64To32(0xFFFFFFFFu, 2, 3), uint32_t(((uint64_t(2) << 32) | 0xFFFFFFFFu) / 3));
    uint32_t Rem = 0;
    EXPECT_EQ(DivMod32(4000000000u, 7, Rem), 4000000000u / 7);
    EXPECT_EQ(Rem, 4000000000u % 7);
    EXPECT_EQ(ShiftRight64(-256, 4), -16);
    EXPECT_EQ(ShiftRight64(256, 68), 16); // N mod 64
    EXPECT_EQ(Reciprocal32(2), 0x80000000u);
    EXPECT_EQ(Reciprocal32(3), 1431655765u);
    EXPECT_EQ(Mul64(int64_t(1) << 40, int64_t(1) << 30), 0); // only the low 64 bits
    EXPECT_EQ(Mul64(-3, 5), -15);
    // The square is 2^64 + 2 x 2^32 + 1, and the 2^64 falls away.
    EXPECT_EQ(Mul64(0x100000001LL, 0x100000001LL), int64_t(0x200000001LL));
}

TEST(Arith, MemoryBlocks)
{
    std::vector<uint8_t> B(16);
    for (int I = 0; I < 16; ++I)
        B[I] = uint8_t(I);
    // The source comes first, then the destination. A plain ascending byte copy would repeat 0, 1
    // and leave 1 in B[9].
    MoveMem(B.data(), B.data() + 2, 8); // overlapping, forward
    EXPECT_EQ(B[2], 0);
    EXPECT_EQ(B[9], 7);
    MoveMem(B.data() + 2, B.data(), 8); // and back
    for (int I = 0; I < 8; ++I)
        EXPECT_EQ(B[I], I);
    ZeroMem(B.data() + 4, 4);
    EXPECT_EQ(B[3], 3);
    EXPECT_EQ(B[4], 0);
    EXPECT_EQ(B[7], 0);

    char X[] = "left", Y[] = "righ";
    SwapMem(X, Y, 4);
    EXPECT_STREQ(X, "righ");
    EXPECT_STREQ(Y, "left");
}

TEST(Arith, GrowBufferOnlyGrows)
{
    TGrowBuffer G;
    // Growing adds 512 spare bytes: 100 gives 612, and later 613 gives 1125. Requests up to 612
    // must return the same block.
    void* First = G.GetBuffer(100);
    EXPECT_EQ(G.BufferLength, 612);
    EXPECT_EQ(G.GetBuffer(600), First);
    EXPECT_EQ(G.GetBuffer(612), First);
    EXPECT_NE(G.GetBuffer(613), nullptr);
    EXPECT_EQ(G.BufferLength, 1125);
    G.FreeBuffer();
    EXPECT_EQ(G.Buffer, nullptr);
    EXPECT_EQ(G.BufferLength, 0);
}

TEST(Arith, ClampTableAndKeys)
{
    struct Case { int Index; int Value; };
    // The table takes negative indices, so a sum or difference of two bytes can be limited without
    // a branch.
    for (const Case& C : {Case{-256, 0}, Case{-1, 0}, Case{0, 0}, Case{128, 128}, Case{255, 255}, Case{256, 255}, Case{512, 255}})
        EXPECT_EQ(ByteClamp[C.Index], C.Value) << C.Index;

    struct Key { int Note; bool Black; };
    // Negative notes need a floored remainder: -11 is 1 above -12, a black key, although -11 % 12
    // is -11 in C++.
    for (const Key& K : {Key{60, false}, Key{61, true}, Key{-11, true}, Key{-12, false}, Key{-1200, false},
                         Key{-1199, true}, Key{70, true}, Key{71, false}})
        EXPECT_EQ(IsBlackKey(K.Note), K.Black) << K.Note;
}

TEST(Arith, HashRandomUsesThePublishedHash)
{
    // Published outputs of the pseudo-DES hash for the word pairs (1, 1), (1, 99) and (99, 1):
    // 0x509C0C23, 0xA66CB41A, 0x64300984; the low 23 bits become the fraction. The low half of
    // X is the hash's left word.
    auto FromHalves = [](uint32_t Low, uint32_t High) {
        // The bits are copied, since a cast would convert the integer's value.
        const uint64_t Bits = (uint64_t(High) << 32) | Low;
        double X;
        std::memcpy(&X, &Bits, sizeof X);
        return X;
    };
    EXPECT_FLOAT_EQ(HashRandom(FromHalves(1, 1)), float(0x1C0C23) / float(1 << 23));
    EXPECT_FLOAT_EQ(HashRandom(FromHalves(1, 99)), float(0x6CB41A) / float(1 << 23));
    EXPECT_FLOAT_EQ(HashRandom(FromHalves(99, 1)), float(0x300984) / float(1 << 23));
    for (double X : {0.0, 1.0, -1.5, 1e300, 12345.678}) {
        const float R = HashRandom(X);
        EXPECT_GE(R, 0.0f);
        EXPECT_LT(R, 1.0f);
        EXPECT_EQ(R, HashRandom(X));
    }
}

TEST(Arith, InterlockedResults)
{
    int32_t X = 5;
    // Increment and decrement return the new value, both exchanges the old one.
    EXPECT_EQ(InterlockedIncrementInt(X), 6);
    EXPECT_EQ(InterlockedDecrementInt(X), 5);
    EXPECT_EQ(InterlockedExchangeInt(X, 9), 5);
    EXPECT_EQ(InterlockedExchangeAddInt(X, 3), 9);
    EXPECT_EQ(X, 12);
}
