// The shell plugin's list of sub-plugins: sorted, one entry a name in any letter case.
#include "Units/host/ShellPluginInfoList.h"

#include <gtest/gtest.h>

TEST(ShellPluginInfoList, KeepsOneEntryANameWithItsFirstSpellingAndTheLatestValues)
{
    TShellPluginInfoList L;
    const TGUID Class{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    TShellPluginInfo& First = L.Add(u"Tape Echo", 0, 100, {}, 2, 2);
    // Differs from the first name in case only, so it must update that entry and return the same
    // object.
    TShellPluginInfo& Again = L.Add(u"TAPE echo", 7, 200, Class, 1, 4);
    EXPECT_EQ(&First, &Again);
    ASSERT_EQ(L.Count(), 1);
    const TShellPluginInfo* E = L.GetItems(0);
    ASSERT_NE(E, nullptr);
    // The spelling stays that of the first Add, while the other fields come from the second.
    EXPECT_EQ(E->Name, u"Tape Echo");
    EXPECT_EQ(E->Kind, 7);
    EXPECT_EQ(E->ID, 200);
    EXPECT_EQ(E->GUID, Class);
    EXPECT_EQ(E->NumInputs, 1);
    EXPECT_EQ(E->NumOutputs, 4);
    // An index equal to the count is already out of range, and gives nil like a negative one.
    EXPECT_EQ(L.GetItems(L.Count()), nullptr);
    EXPECT_EQ(L.GetItems(-1), nullptr);
}

TEST(ShellPluginInfoList, IsSortedWithoutRegardToCaseAndFindsByAnySpelling)
{
    TShellPluginInfoList L;
    // Added out of order, so the order below is the list's own work.
    for (const char16_t* Name : {u"delta", u"Alpha", u"charlie", u"Bravo"})
        L.Add(Name, 4, 1, {}, 0, 2);
    ASSERT_EQ(L.Count(), 4);
    std::vector<std::u16string> Names;
    for (int32_t I = 0; I < L.Count(); ++I)
        Names.push_back(L.GetItems(I)->Name);
    EXPECT_EQ(Names, (std::vector<std::u16string>{u"Alpha", u"Bravo", u"charlie", u"delta"}));
    // The result is the position in sorted order, not the order of adding: "charlie" was added
    // third and also sorts third, but "Alpha" was added second and is found at 0.
    EXPECT_EQ(L.IndexOf(u"CHARLIE"), 2);
    EXPECT_EQ(L.IndexOf(u"alpha"), 0);
    EXPECT_EQ(L.IndexOf(u"echo"), -1);
    EXPECT_EQ(L.IndexOf(u""), -1);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(L.IndexOf(u"alpha"), -1);
}
