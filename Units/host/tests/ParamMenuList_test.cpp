// The parameter menu list: adding through a descendant's entries, deleting and clearing.
#include "Units/host/ParamMenuList.h"

#include <gtest/gtest.h>

namespace {

// A plugin kind's entry with a twin field filled once the generic ones are set.
struct TTwinEntry : TParamMenuInfo {
    std::u16string Twin;
};

// Records the indexes it is told and can refuse to make an entry. NewItem is the only source of
// entries, so the downcast in ItemAdded holds as long as it makes TTwinEntry.
class TTwinList : public TMenuItemList {
public:
    bool Refuse = false;
    std::vector<int32_t> Added;
    std::unique_ptr<TParamMenuInfo> NewItem() override { return Refuse ? nullptr : std::make_unique<TTwinEntry>(); }
    void ItemAdded(int32_t Index, TParamMenuInfo& Item) override
    {
        Added.push_back(Index);
        // Relies on AddItem setting the caption before it calls ItemAdded.
        static_cast<TTwinEntry&>(Item).Twin = Item.Caption + u"'";
    }
};

} // namespace

TEST(ParamMenuList, AddsFilledEntriesAndTellsDescendantsTheirIndex)
{
    TTwinList L;
    EXPECT_EQ(L.AddItem(3, 1, u"Link to controller...", pmfEnabled | pmfHostEntry), 0);
    EXPECT_EQ(L.AddItem(3, 77, u"Learn", pmfEnabled | pmfFirstPluginEntry), 1);
    ASSERT_EQ(L.Count(), 2);
    TParamMenuInfo* Second = L.GetItems(1);
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->ParamIndex, 3);
    EXPECT_EQ(Second->Command, 77);
    EXPECT_EQ(Second->Caption, u"Learn");
    EXPECT_EQ(Second->Flags, pmfEnabled | pmfFirstPluginEntry);
    EXPECT_EQ(static_cast<TTwinEntry*>(Second)->Twin, u"Learn'");
    EXPECT_EQ(L.Added, (std::vector<int32_t>{0, 1}));

    // When NewItem gives null, AddItem answers -1, the list keeps its length and ItemAdded is not
    // called.
    L.Refuse = true;
    EXPECT_EQ(L.AddItem(3, 2, u"None", 0), -1);
    EXPECT_EQ(L.Count(), 2);
    EXPECT_EQ(L.Added.size(), 2u);
}

TEST(ParamMenuList, DeletingOutsideTheListChangesNothing)
{
    TMenuItemList L;
    for (int32_t I = 0; I < 3; ++I)
        L.AddItem(0, I, u"Entry", pmfEnabled);
    // With three entries, -1 and 3 are the nearest indexes outside the valid 0 to 2.
    L.Delete(-1);
    L.Delete(L.Count());
    EXPECT_EQ(L.Count(), 3);
    L.Delete(1);
    ASSERT_EQ(L.Count(), 2);
    EXPECT_EQ(L.GetItems(0)->Command, 0);
    // The entry behind the deleted one moves down from index 2 to 1.
    EXPECT_EQ(L.GetItems(1)->Command, 2);
    EXPECT_EQ(L.GetItems(2), nullptr);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
    // Indexes start at 0 again after Clear.
    EXPECT_EQ(L.AddItem(1, 1, u"Again", 0), 0);
}
