/*
 * Checks the sorted string list and the object list that owns its entries: order, lookup, the
 * duplicate policies, the upper-case modes and the freeing of objects. Expected positions follow
 * from the calls before them, so the steps within a test cannot be reordered freely.
 */
#include "Units/base/AbcString.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<std::u16string> Texts(const TStringList& L)
{
    std::vector<std::u16string> R;
    for (int32_t I = 0; I < L.Count(); ++I)
        R.push_back(L.Strings(I));
    return R;
}

// Counts its living instances in the caller's variable, which must outlive them.
struct Tracked : TObject {
    explicit Tracked(int& Alive) : FAlive(Alive) { ++FAlive; }
    ~Tracked() override { --FAlive; }
    int& FAlive;
};

} // namespace

TEST(AbcStringlist, InsertsInSortedPlace)
{
    TAbcStringlist L(false, false);
    EXPECT_EQ(L.AddAbc(u"b"), 0);
    // "a" goes before "b", so it gets index 0 as well and "b" moves to 1.
    EXPECT_EQ(L.AddAbc(u"a"), 0);
    EXPECT_EQ(L.AddAbc(u"c"), 2);
    EXPECT_EQ(L.AddAbc(u""), -1);
    EXPECT_EQ(Texts(L), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // Ordinal on code units: upper case before lower case, and non-ASCII after both.
    L.AddAbc(u"B");
    L.AddAbc(u"é");
    L.AddAbc(u"ab");
    EXPECT_EQ(Texts(L), (std::vector<std::u16string>{u"B", u"a", u"ab", u"b", u"c", u"é"}));
    EXPECT_EQ(L.IndexOfAbc(u"ab"), 2);
    EXPECT_EQ(L.IndexOfAbc(u"AB"), -1);
    EXPECT_EQ(L.IndexOfAbc(u"zz"), -1);
    EXPECT_EQ(L.IndexOfAbc(u""), -1);
}

TEST(AbcStringlist, StaysSortedAndFindsEverything)
{
    // The fixed seed gives the same strings on each run.
    std::mt19937 Rng(3);
    for (bool Upper : {false, true}) {
        TAbcStringlist L(Upper, false);
        // One to three of four letters make 4 + 16 + 64 = 84 different strings, so 300 additions
        // are sure to repeat some; without dupAccept the index could be -1.
        L.Duplicates = dupAccept;
        std::vector<std::u16string> Added;
        for (int I = 0; I < 300; ++I) {
            std::u16string S;
            for (int K = 1 + int(Rng() % 3); K > 0; --K)
                S += char16_t(u"aBcD"[Rng() % 4]);
            Added.push_back(S);
            const int32_t Index = L.AddObjectAbc(S, &Added);
            ASSERT_EQ(L.Strings(Index), S);
        }
        for (int32_t I = 1; I < L.Count(); ++I) {
            const std::u16string A = Upper ? UpperCase(L.Strings(I - 1)) : L.Strings(I - 1);
            const std::u16string B = Upper ? UpperCase(L.Strings(I)) : L.Strings(I);
            ASSERT_LE(A, B);
        }
        for (const std::u16string& S : Added) {
            const int32_t Index = L.IndexOfAbc(Upper ? LowerCase(S) : S);
            ASSERT_GE(Index, 0);
            // With upper-case comparison the entry found may differ in case from the one added, so
            // both sides are raised.
            EXPECT_EQ(UpperCase(L.Strings(Index)), UpperCase(S));
        }
    }
}

TEST(AbcStringlist, DuplicatesPolicy)
{
    TAbcStringlist L(false, false);
    EXPECT_EQ(L.AddAbc(u"a"), 0);
    EXPECT_EQ(L.AddObjectAbc(u"a", &L), -1); // ignored: no object attached anywhere
    EXPECT_EQ(L.Count(), 1);
    EXPECT_EQ(L.Objects(0), nullptr);

    L.Duplicates = dupAccept;
    L.AddAbc(u"b");
    // Only success is asked for; the place among equal entries is left open.
    EXPECT_GE(L.AddAbc(u"a"), 0);
    EXPECT_EQ(Texts(L), (std::vector<std::u16string>{u"a", u"a", u"b"}));

    L.Duplicates = dupError;
    try {
        L.AddAbc(u"b");
        FAIL() << "no error";
    } catch (const EStringListError& E) {
        EXPECT_EQ(E.Message, u"An attempt was made to add a duplicate item to the list");
    }
    // The refused addition has left the list as it was.
    EXPECT_EQ(L.Count(), 3);
}

TEST(AbcStringlist, UpperCaseModes)
{
    TAbcStringlist Compare(true, false);
    Compare.AddAbc(u"Abc");
    EXPECT_EQ(Compare.IndexOfAbc(u"ABC"), 0);
    EXPECT_EQ(Compare.IndexOfAbc(u"abc"), 0);
    EXPECT_EQ(Compare.Strings(0), u"Abc");
    // Differs from "Abc" only in case, so it counts as a duplicate.
    EXPECT_EQ(Compare.AddAbc(u"aBC"), -1);
    // Only a-z are upper-cased.
    Compare.AddAbc(u"ä");
    EXPECT_EQ(Compare.IndexOfAbc(u"Ä"), -1);

    TAbcStringlist Store(true, true);
    EXPECT_EQ(Store.AddAbc(u"mIx"), 0);
    EXPECT_EQ(Store.Strings(0), u"MIX");

    TAbcStringlist Switch(true, false);
    Switch.AddAbc(u"ab");
    Switch.AddAbc(u"Cd");
    // Switching the mode also rewrites the entries already stored.
    Switch.SetStoreUppercase(true);
    EXPECT_EQ(Texts(Switch), (std::vector<std::u16string>{u"AB", u"CD"}));
    EXPECT_EQ(Switch.IndexOfAbc(u"cd"), 1);
}

TEST(SortedObjectList, OwnsItsObjects)
{
    // Declared outside the block, so that it can be read after the list is destroyed.
    int Alive = 0;
    {
        TSortedObjectList L;
        EXPECT_EQ(L.AddNamedObject(u"Beta", new Tracked(Alive)), 0);
        EXPECT_EQ(L.AddNamedObject(u"alpha", new Tracked(Alive)), 0);
        L.AddNamedObject(u"gamma", new Tracked(Alive));
        EXPECT_EQ(L.IndexOfName(u"BETA"), 1);
        EXPECT_EQ(L.Items().Strings(1), u"Beta");
        // Indices just outside either end are ignored, as the count of 3 confirms.
        L.Delete(-1);
        L.Delete(L.Count());
        EXPECT_EQ(L.Count(), 3);
        L.Delete(0);
        EXPECT_EQ(Alive, 2);
        EXPECT_EQ(L.IndexOfName(u"alpha"), -1);

        // With the flag off, Delete drops the entry but not the object: Alive stays 2 until the
        // test deletes "Beta" itself. The flag is set again so that the destructor frees "gamma".
        L.FreeObjectsOnDelete = false;
        Tracked* Kept = static_cast<Tracked*>(L.GetObject(0));
        L.Delete(0);
        EXPECT_EQ(Alive, 2);
        delete Kept;
        L.FreeObjectsOnDelete = true;
    }
    EXPECT_EQ(Alive, 0); // the destructor clears and frees the rest

    TSortedObjectList Exact;
    // Turns off the case folding that let "BETA" find "Beta" above.
    Exact.SetCaseMode(false, false);
    Exact.AddNamedObject(u"Name", nullptr);
    EXPECT_EQ(Exact.IndexOfName(u"NAME"), -1);
    EXPECT_EQ(Exact.IndexOfName(u"Name"), 0);
    Exact.Clear(); // nil objects are skipped
    EXPECT_EQ(Exact.Count(), 0);
}
