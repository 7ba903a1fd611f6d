/*
 * Checks the pointer list and the list of fixed-size buffers built on the same ideas of count and
 * capacity. An unordered list fills a gap with its last item, while an ordered one shifts the rest
 * down. The buffer list does not free a deleted buffer but parks it in a slot past the count,
 * where the next add or insert picks it up. Many expected orders below follow from these two
 * rules.
 */
#include "Units/base/QuickLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "testing/RealtimeTrap.h"

namespace {

// Only the addresses matter: they are distinct pointers that can be told apart.
char A, B, C, D;

std::vector<void*> Items(const TCustomQuickList& L)
{
    return std::vector<void*>(L.List(), L.List() + L.Count());
}

} // namespace

TEST(QuickList, GrowthSteps)
{
    struct Case { int Adds; int Capacity; };
    // The first add makes room for 16. From 64 on a quarter is added with the fraction dropped: 64
    // + 16 = 80, 80 + 20 = 100, 100 + 25 = 125, 125 + 31 = 156.
    const Case Cases[] = {{1, 16}, {16, 16}, {17, 32}, {64, 64}, {65, 80}, {81, 100}, {101, 125}, {126, 156}};
    for (const Case& Cs : Cases) {
        TQuickList L;
        for (int I = 0; I < Cs.Adds; ++I)
            L.AddI(I);
        EXPECT_EQ(L.Capacity(), Cs.Capacity) << Cs.Adds << " adds";
        EXPECT_EQ(L.Count(), Cs.Adds);
        EXPECT_EQ(L.GetI(Cs.Adds - 1), Cs.Adds - 1);
    }
}

TEST(QuickList, DeleteKeepsOrderOnlyWhenOrdered)
{
    TQuickList Unordered(false), Ordered(true);
    for (TQuickList* L : {&Unordered, &Ordered}) {
        L->Add(&A); L->Add(&B); L->Add(&C);
    }
    Unordered.Delete(0);
    Ordered.Delete(0);
    // C, the last item, took the place of A, so only one item was moved.
    EXPECT_EQ(Items(Unordered), (std::vector<void*>{&C, &B}));
    EXPECT_EQ(Items(Ordered), (std::vector<void*>{&B, &C}));

    // Deleting the last item only drops the count: the slot keeps its value.
    Unordered.Delete(1);
    EXPECT_EQ(Items(Unordered), (std::vector<void*>{&C}));
    EXPECT_EQ(Unordered.List()[1], &B);
}

TEST(QuickList, InsertMoveAndRemove)
{
    TQuickList L;
    L.Add(&A); L.Add(&C);
    L.Insert(1, &B);
    // An index equal to the count is allowed and appends.
    L.Insert(3, &D);
    EXPECT_EQ(Items(L), (std::vector<void*>{&A, &B, &C, &D}));
    // The second index is the place the item has afterwards, counted with the item already taken
    // out.
    L.Move(0, 3);
    EXPECT_EQ(Items(L), (std::vector<void*>{&B, &C, &D, &A}));
    L.Move(3, 0);
    EXPECT_EQ(Items(L), (std::vector<void*>{&A, &B, &C, &D}));

    EXPECT_EQ(L.Remove(&C), 2);
    EXPECT_EQ(L.Remove(&C), -1);
    EXPECT_EQ(Items(L), (std::vector<void*>{&A, &B, &D}));
    // A is already present, so nothing is added. In AddRemoveUnique the flag chooses between
    // adding if absent and removing.
    L.AddUnique(&A);
    L.AddRemoveUnique(&C, true);
    EXPECT_EQ(Items(L), (std::vector<void*>{&A, &B, &D, &C}));
    L.AddRemoveUnique(&B, false);
    EXPECT_EQ(Items(L), (std::vector<void*>{&A, &D, &C}));
    EXPECT_EQ(L.PopLast(), &C);
    EXPECT_EQ(L.Count(), 2);
}

TEST(QuickList, RemoveAllInBothOrders)
{
    for (bool Ordered : {false, true}) {
        TQuickList L(Ordered);
        // A stands at both ends and twice in a row. In an unordered list a delete can bring
        // another A from the end into the gap, so a removal that moved straight on would miss it.
        for (void* P : {(void*)&A, (void*)&B, (void*)&A, (void*)&A, (void*)&C, (void*)&A})
            L.Add(P);
        L.RemoveAll(&A);
        EXPECT_EQ(L.Count(), 2);
        EXPECT_EQ(L.IndexOf(&A), -1);
        EXPECT_GE(L.IndexOf(&B), 0);
        EXPECT_GE(L.IndexOf(&C), 0);
    }
}

TEST(QuickList, IntegersSlotsAndCopy)
{
    TQuickList L, Copy;
    L.AddI(-5);
    L.AddI(7);
    // The smallest 32-bit integer, written as a difference because 2147483648 does not fit an int.
    // It must survive being stored in a pointer-sized slot.
    L.PutI(1, -2147483647 - 1);
    EXPECT_EQ(L.GetI(0), -5);
    EXPECT_EQ(L.GetI(1), -2147483647 - 1);
    // This earlier item must be gone after the copy, which replaces the content instead of
    // appending.
    Copy.Add(&D);
    L.CopyItemsTo(Copy);
    EXPECT_EQ(Copy.Count(), 2);
    EXPECT_EQ(Copy.GetI(0), -5);
    EXPECT_TRUE(Copy.InRange(1));
    EXPECT_FALSE(Copy.InRange(2));
    EXPECT_FALSE(Copy.InRange(-1));

    // Empty drops the items but keeps the storage, while Clear gives the storage back as well.
    L.Empty();
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(L.Capacity(), 16);
    L.Clear();
    EXPECT_EQ(L.Capacity(), 0);
    EXPECT_EQ(L.List(), nullptr);
    EXPECT_EQ(L.PopLast(), nullptr);
}

TEST(BufList, DeletedBufferIsReusedWithItsContents)
{
    for (bool Ordered : {false, true}) {
        TBufList L(72, Ordered);
        char* R0 = static_cast<char*>(L.AddOne());
        char* R1 = static_cast<char*>(L.AddOne());
        char* R2 = static_cast<char*>(L.AddOne());
        std::strcpy(R0, "zero");
        // Ordered, the slots now hold R1, R2 and the parked R0; unordered, R2, R1 and R0. Either
        // way R0 is the next buffer handed out, with its old text, so callers must not expect
        // zeroed memory.
        L.Delete(0);
        EXPECT_EQ(Items(L), Ordered ? (std::vector<void*>{R1, R2}) : (std::vector<void*>{R2, R1}));
        char* Again = static_cast<char*>(L.AddOne());
        EXPECT_EQ(Again, R0);
        EXPECT_STREQ(Again, "zero");
    }
}

TEST(BufList, InsertOneTakesTheParkedBuffer)
{
    TBufList L(16, true);
    void* R0 = L.AddOne();
    void* R1 = L.AddOne();
    L.Delete(1);              // R1 parked at slot 1
    void* R = L.InsertOne(0);
    EXPECT_EQ(R, R1);
    EXPECT_EQ(Items(L), (std::vector<void*>{R1, R0}));
    // No buffer is parked any more, so this insert has to create one.
    void* Fresh = L.InsertOne(1);
    EXPECT_NE(Fresh, nullptr);
    EXPECT_EQ(Items(L), (std::vector<void*>{R1, Fresh, R0}));
}

TEST(BufList, ShrinkingCountParksAndClearFrees)
{
    TBufList L(8, false);
    std::vector<void*> First;
    for (int I = 0; I < 20; ++I)
        First.push_back(L.AddOne());
    // All 20 buffers stay in their slots, so adding again returns them in the same order.
    L.SetCount(0);
    for (int I = 0; I < 20; ++I)
        EXPECT_EQ(L.AddOne(), First[I]);
    L.SetCount(30); // new slots get buffers: every slot below Count holds one
    for (int I = 0; I < 30; ++I)
        EXPECT_NE(L.Get(I), nullptr);
    // Of 30 buffers 2 stay in use and 28 are parked. A capacity of 10 then leaves 8 of those
    // parked.
    L.SetCount(2);
    L.SetCapacity(10); // frees the parked buffers of slots 10 and up
    EXPECT_EQ(L.Capacity(), 10);
    L.Clear();         // frees the rest, parked ones included (the leak checker watches)
    EXPECT_EQ(L.Capacity(), 0);
    EXPECT_EQ(L.Count(), 0);
}

TEST(BufList, PreparedBuffersServeAddsWithoutAllocating)
{
    TBufList L(72, false);
    L.AllocBuffers(16);
    EXPECT_EQ(L.Count(), 0);
    // Declared after the list, so the scope ends first and the list's destructor is free to
    // release memory.
    vntest::AudioThreadScope NoAllocation;
    for (int Round = 0; Round < 3; ++Round) {
        for (int I = 0; I < 16; ++I)
            static_cast<char*>(L.AddOne())[71] = char(I);
        // The deleted buffer is parked and InsertOne takes it straight back, so the count is 16
        // again and the 16 deletes below end at 0.
        L.Delete(3);
        L.InsertOne(0);
        for (int I = 0; I < 16; ++I)
            L.Delete(L.Count() / 2);
    }
    EXPECT_EQ(L.Count(), 0);
}
