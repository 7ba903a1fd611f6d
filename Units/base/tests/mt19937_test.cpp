/*
 * Checks the generator against known outputs and the standard library's engine, then the bounds of
 * Random and the effect of seeding.
 */
#include "Units/base/mt19937.h"

#include <gtest/gtest.h>

#include <random>

TEST(Mt19937, MatchesTheReferenceSequence)
{
    Tmt19937 G(5489);
    EXPECT_EQ(G.val32(), 3499211612u);
    // The standard library's engine is the same published algorithm; compare well past
    // several regenerations of the state, for a few seeds.
    for (uint32_t Seed : {5489u, 0u, 19650218u, 0xFFFFFFFFu}) {
        Tmt19937 Ours(Seed);
        std::mt19937 Reference(Seed);
        for (int I = 0; I < 2000; ++I)
            ASSERT_EQ(Ours.val32(), Reference()) << "seed " << Seed << " output " << I;
    }
    Tmt19937 Default(1);
    // Reseeding must replace the whole state and the read position, or the 10000th output would
    // differ.
    Default.init_genrand(5489);
    for (int I = 0; I < 9999; ++I)
        Default.val32();
    EXPECT_EQ(Default.val32(), 4123659995u); // the standard's 10000th output
}

TEST(Mt19937, RandomStaysInRange)
{
    Tmt19937 G(42);
    bool SawTop = false;
    for (int I = 0; I < 10000; ++I) {
        // A range of 1 leaves 0 as the only result.
        EXPECT_EQ(G.Random(1), 0);
        const int32_t V = G.Random(10);
        ASSERT_GE(V, 0);
        ASSERT_LT(V, 10);
        // Notes whether the highest value, limit minus one, ever comes up, since the bounds alone
        // would not reveal that it is missed.
        SawTop |= V == 9;
    }
    EXPECT_TRUE(SawTop);
    // An empty range gives 0 and must not divide by zero.
    EXPECT_EQ(G.Random(0), 0);
    EXPECT_GE(G.Random(0x7FFFFFFF), 0);
}

TEST(Mt19937, SameSeedSameSequenceAndReseeding)
{
    Tmt19937 A(123), B(123);
    // 700 outputs go past the 624 words of state, so a regeneration is compared too.
    for (int I = 0; I < 700; ++I)
        ASSERT_EQ(A.val32(), B.val32());
    A.init_genrand(5489);
    EXPECT_EQ(A.val32(), 3499211612u);
    Tmt19937& Global = GlobalRandom();
    EXPECT_EQ(&Global, &GlobalRandom());
}
