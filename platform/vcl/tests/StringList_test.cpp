#include "platform/vcl/StringList.h"

#include <gtest/gtest.h>

TEST(StringList, ObjectsRideWithTheirTexts)
{
    TStringList L;
    int A = 0, B = 0;
    EXPECT_EQ(L.AddObject(u"a", &A), 0);
    L.Add(u"c");
    L.InsertObject(1, u"b", &B);
    L.Insert(3, u"d");
    ASSERT_EQ(L.Count(), 4);
    EXPECT_EQ(L.Strings(1), u"b");
    EXPECT_EQ(L.Objects(1), &B);
    EXPECT_EQ(L.Objects(2), nullptr);
    L.Delete(0);
    EXPECT_EQ(L.Strings(0), u"b");
    L.PutString(0, u"x");
    L.PutObject(0, &A);
    EXPECT_EQ(L.Strings(0), u"x");
    EXPECT_EQ(L.Objects(0), &A);
    EXPECT_EQ(L.Duplicates, dupIgnore);
}

TEST(StringList, BadIndexesRaise)
{
    TStringList L;
    L.Add(u"a");
    EXPECT_THROW(L.Strings(1), EStringListError);
    EXPECT_THROW(L.Objects(-1), EStringListError);
    EXPECT_THROW(L.Insert(2, u"x"), EStringListError);
    EXPECT_THROW(L.Delete(1), EStringListError);
    try {
        L.Delete(5);
    } catch (const EStringListError& E) {
        EXPECT_EQ(E.Message, u"List index out of bounds (5)");
    }
    EXPECT_EQ(L.Count(), 1);
}

TEST(StringList, AsciiCase)
{
    EXPECT_EQ(UpperCase(u"abz-ÄäQ"), u"ABZ-ÄäQ");
    EXPECT_EQ(LowerCase(u"ABZ-ÄäQ"), u"abz-Ääq");
}
