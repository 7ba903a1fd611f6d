// Typing a name in the picker: the text's limits, prefix and substring matches, and where the
// selection goes.
#include "Units/host/engine/PlugListSearch.h"

#include <gtest/gtest.h>

namespace {

// Puts a category ahead of the titles, so the first title sits at index 1 and the positions
// expected below count from there. Tiles({}) still holds that one category.
TPlugItems Tiles(std::initializer_list<const char16_t*> Titles)
{
    TPlugItems Items;
    auto Cat = std::make_unique<TPlugItem>();
    Cat->ItemType = itGeneratorCategory;
    Cat->Title = u"Abc category";
    Items.push_back(std::move(Cat));
    for (const char16_t* T : Titles) {
        auto I = std::make_unique<TPlugItem>();
        I->Title = T;
        Items.push_back(std::move(I));
    }
    return Items;
}

// Joins the unfiltered titles in list order, category included. It reads Filtered alone, so a tile
// with Visible off would still be listed.
std::u16string Kept(const TPlugItems& Items)
{
    std::u16string S;
    for (const auto& I : Items)
        if (!I->Filtered)
            S += I->Title + u",";
    return S;
}

} // namespace

TEST(PlugListSearch, TheTextTakesFortyCharactersAndNoLeadingBlank)
{
    std::u16string S;
    // The first blank is refused because the text is still empty; the one after "a" is kept. Code
    // 8 is backspace and 13 is Enter.
    for (char16_t C : std::u16string(u" a b"))
        S = TypeIntoSearch(S, C);
    EXPECT_EQ(S, u"a b");
    EXPECT_EQ(TypeIntoSearch(TypeIntoSearch(S, 8), 8), u"a");
    EXPECT_EQ(TypeIntoSearch(u"", 8), u"");
    EXPECT_EQ(TypeIntoSearch(u"a", 13), u"a");
    std::u16string Long;
    for (int i = 0; i < 45; ++i)
        Long = TypeIntoSearch(Long, u'x');
    EXPECT_EQ(Long.size(), MaxSearchLength);
}

TEST(PlugListSearch, TwoCharactersArePrefixesAndThreeSubstrings)
{
    // "Cabcade" holds "ab" only further in, so two characters drop it and three bring it back.
    // Case is ignored.
    TPlugItems Items = Tiles({u"Abyss", u"ab Sub", u"Cabcade", u"Abc Piano", u"Grab"});
    ApplySearchFilter(Items, u"ab");
    EXPECT_EQ(Kept(Items), u"Abc category,Abyss,ab Sub,Abc Piano,");
    ApplySearchFilter(Items, u"abc");
    EXPECT_EQ(Kept(Items), u"Abc category,Cabcade,Abc Piano,");
    ApplySearchFilter(Items, u"");
    EXPECT_EQ(Kept(Items), u"Abc category,Abyss,ab Sub,Cabcade,Abc Piano,Grab,");
}

TEST(PlugListSearch, TheSelectionGoesToTheLastVisiblePrefixMatch)
{
    TPlugItems Items = Tiles({u"Abyss", u"ab Sub", u"Cabcade", u"Abc Piano", u"Grab"});
    // Abyss, ab Sub and Abc Piano (1, 2, 4) start with "ab"; hiding 4 leaves 2.
    EXPECT_EQ(SearchTarget(Items, u"ab"), 4);
    Items[4]->Visible = false;
    EXPECT_EQ(SearchTarget(Items, u"ab"), 2);
    // No prefix match: from three characters on, the first tile kept.
    ApplySearchFilter(Items, u"cad");
    EXPECT_EQ(SearchTarget(Items, u"cad"), 3);
    // "Cabcade" is still kept by the "cad" filter, but two characters have no fallback to it.
    EXPECT_EQ(SearchTarget(Items, u"zz"), -1);
    ApplySearchFilter(Items, u"zzz");
    EXPECT_EQ(SearchTarget(Items, u"zzz"), -1);
}

TEST(PlugListSearch, UpAndDownWrapOverTheVisibleItemTiles)
{
    TPlugItems Items = Tiles({u"A", u"B", u"C", u"D"});
    Items[3]->Visible = false;
    // With C (3) hidden, 2 steps to 4, and 4 wraps to 1, past the category at 0.
    struct { int32_t From, Step, To; } Cases[] = {
        {-1, 1, 1}, {-1, -1, 4}, {1, 1, 2}, {2, 1, 4}, {4, 1, 1}, {1, -1, 4}, {4, -1, 2},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(NextVisibleItem(Items, C.From, C.Step), C.To) << C.From << " " << C.Step;
    EXPECT_EQ(NextVisibleItem(Tiles({}), -1, 1), -1);
}
