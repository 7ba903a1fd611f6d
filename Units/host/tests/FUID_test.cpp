/*
 * Checks how 32 hex digits become the sixteen bytes of an identifier, and what malformed text does
 * to one already set.
 */
#include <gtest/gtest.h>

#include "Units/host/FUID.h"

namespace {

TUIDValue UIDBytes(std::initializer_list<int> Values)
{
    TUIDValue U{};
    size_t I = 0;
    for (int V : Values)
        U[I++] = char(V);
    return U;
}

} // namespace

TEST(FUID, TextGivesTheBytesInWindowsGUIDOrder)
{
    FUID ID;
    ASSERT_TRUE(ID.FromString("0123456789ABCDEF0123456789ABCDEF"));
    // The first group of four bytes and the next two pairs are reversed, while the last eight
    // bytes keep the text's order: 01234567 becomes 67 45 23 01.
    const TUIDValue Expected =
        UIDBytes({0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    EXPECT_EQ(ID.ToTUID(), Expected);
    EXPECT_TRUE(ID.IsEqual(Expected.data()));
    EXPECT_TRUE(FUID(Expected.data()).IsEqual(ID.ToTUID().data()));
}

TEST(FUID, WrongLengthChangesNothingAndANonHexGroupReadsZero)
{
    FUID ID;
    ASSERT_TRUE(ID.FromString("0123456789ABCDEF0123456789ABCDEF"));
    const TUIDValue Before = ID.ToTUID();
    EXPECT_FALSE(ID.FromString("0123456789ABCDEF0123456789ABCDE"));
    EXPECT_FALSE(ID.FromString("0123456789ABCDEF0123456789ABCDEF0"));
    EXPECT_EQ(ID.ToTUID(), Before);

    ASSERT_TRUE(ID.FromString("0123456G89ABCDEF0123456789ABCDXY"));
    // The G zeroes its whole four-byte group, but XY costs only the last byte, which is a group by
    // itself.
    EXPECT_EQ(ID.ToTUID(), UIDBytes({0, 0, 0, 0, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0}));
    EXPECT_FALSE(ID.IsEqual(Before.data()));
}
