/*
 * Checks message rings and a linked stack on a single thread, where each result is exact. Messages
 * are posted with PushMsg or PushUniqueMsg and read in passes: PopFirst starts a pass and PopNext
 * continues it until it returns null. A full ring grows unless its maximum capacity forbids it.
 * The stack tests follow entries owned by the test through pushes, pops and a clear.
 */
#include "Units/base/QuickLFLists.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TMsgTriple {
    intptr_t ID, Index, Value;
    bool operator==(const TMsgTriple&) const = default;
};

// Runs one whole pass and copies the fields out, so the result no longer depends on the ring's
// items.
std::vector<TMsgTriple> DrainPass(TLFMsgHandler_MW& Handler)
{
    std::vector<TMsgTriple> Got;
    for (TLFFIFOMsg* M = Handler.PopFirst(); M; M = Handler.PopNext())
        Got.push_back({M->ID, M->Index, M->Value});
    return Got;
}

} // namespace

TEST(LFMsgHandler, FullRingGrowsByOneInsteadOfBlocking)
{
    TLFMsgHandler_MW Handler(64);
    // The ring holds one message fewer than the number it was built with: 64 gives 63.
    EXPECT_EQ(Handler.Capacity(), 63);
    for (int I = 0; I < 63; ++I)
        Handler.PushMsg(1, I, I * 10);
    EXPECT_EQ(Handler.Capacity(), 63);
    // The 64th message finds the ring full and adds a single place, with the order kept across the
    // growth.
    Handler.PushMsg(1, 63, 630);
    EXPECT_EQ(Handler.Capacity(), 64);

    std::vector<TMsgTriple> Got = DrainPass(Handler);
    ASSERT_EQ(Got.size(), 64u);
    for (int I = 0; I < 64; ++I)
        EXPECT_EQ(Got[I], (TMsgTriple{1, I, I * 10}));
    EXPECT_EQ(Handler.Pop(), nullptr);
    EXPECT_EQ(Handler.PopFirst(), nullptr);
}

TEST(LFMsgHandler, PushUniqueMsgComparesIdAndIndexOnly)
{
    TLFMsgHandler_MW Handler(4);
    EXPECT_TRUE(Handler.PushUniqueMsg(6, 12));
    EXPECT_FALSE(Handler.PushUniqueMsg(6, 12));
    EXPECT_TRUE(Handler.PushUniqueMsg(6, 13));
    Handler.PushMsg(5, 1, 9);
    // The queued message carries the value 9, but the value is not compared, so this still counts
    // as a duplicate.
    EXPECT_FALSE(Handler.PushUniqueMsg(5, 1));

    EXPECT_EQ(DrainPass(Handler), (std::vector<TMsgTriple>{{6, 12, 0}, {6, 13, 0}, {5, 1, 9}}));
    EXPECT_TRUE(Handler.PushUniqueMsg(6, 12));
    // The item the reader consumed last is not a queued message.
    EXPECT_TRUE(Handler.PushUniqueMsg(5, 1));
}

TEST(LFMsgHandler, PostsDuringAPassComeFirstInTheNextPass)
{
    TLFMsgHandler_MW Handler(2);
    Handler.PushMsg(1, 0, 0);
    Handler.PushMsg(2, 0, 0);
    std::vector<intptr_t> FirstPass;
    for (TLFFIFOMsg* M = Handler.PopFirst(); M; M = Handler.PopNext()) {
        FirstPass.push_back(M->ID);
        Handler.PushMsg(M->ID + 10, 0, 0); // grows the ring while the pass runs
    }
    // Each message posts another, so if 11 and 12 joined the running pass it would never end.
    EXPECT_EQ(FirstPass, (std::vector<intptr_t>{1, 2}));
    Handler.PushMsg(30, 0, 0);
    std::vector<TMsgTriple> Second = DrainPass(Handler);
    EXPECT_EQ(Second, (std::vector<TMsgTriple>{{11, 0, 0}, {12, 0, 0}, {30, 0, 0}}));
}

TEST(LFMsgHandler, RefusedGrowthDropsAndLeavesTheLockFree)
{
    TLFMsgHandler_MW Handler(3);
    // With the maximum set to the present capacity of 2, a third message has nowhere to go.
    Handler.SetMaxCapacity(Handler.Capacity());
    Handler.PushMsg(1, 0, 0);
    Handler.PushMsg(2, 0, 0);
    EXPECT_EQ(Handler.Push(), nullptr);
    Handler.PushMsg(3, 0, 0);              // dropped, and would hang if the lock stayed held
    EXPECT_FALSE(Handler.PushUniqueMsg(4, 0));
    EXPECT_EQ(Handler.Capacity(), 2);
    EXPECT_EQ(DrainPass(Handler), (std::vector<TMsgTriple>{{1, 0, 0}, {2, 0, 0}}));
    // Draining made room again, so refusal is not a lasting state.
    EXPECT_TRUE(Handler.PushUniqueMsg(4, 0));
}

TEST(LFMsgHandler, PostingOnTheAudioThreadNeitherAllocatesNorLocks)
{
    TLFMsgHandler_MW Handler(16);
    {
        vntest::AudioThreadScope Audio;
        // A ring built with 16 takes exactly 15 messages without growing, and growth would
        // allocate. The duplicate that follows is refused, so it needs no place either.
        for (int I = 0; I < 15; ++I)
            Handler.PushMsg(7, I, 0);
        EXPECT_FALSE(Handler.PushUniqueMsg(7, 3));
    }
    EXPECT_EQ(DrainPass(Handler).size(), 15u);
}

TEST(LFFIFO, NoItemClassBuildsNoRing)
{
    TLFFIFO Fifo(nullptr, 8);
    EXPECT_EQ(Fifo.Push(), nullptr);
    EXPECT_EQ(Fifo.Pop(), nullptr);
    EXPECT_EQ(Fifo.Capacity(), 0);
}

TEST(LFStack, LastInFirstOutAndClear)
{
    // The entry provides the room for the stack's link in its first word, with 16-byte alignment,
    // and the test itself never touches that word.
    struct alignas(16) TEntry { void* Link; int Value; };
    TEntry Entries[3] = {{nullptr, 1}, {nullptr, 2}, {nullptr, 3}};
    TLFStack Stack;
    EXPECT_TRUE(Stack.IsEmpty());
    EXPECT_EQ(Stack.Pop(), nullptr);
    for (TEntry& E : Entries)
        Stack.Push(&E);
    EXPECT_EQ(Stack.Count(), 3);
    EXPECT_EQ(Stack.Pop(), &Entries[2]);
    EXPECT_EQ(Stack.Pop(), &Entries[1]);
    Stack.Push(&Entries[2]);
    // Entries 2 and 0 are still linked here. They are local variables, so clearing may only unlink
    // them, not free them.
    Stack.Clear();
    EXPECT_TRUE(Stack.IsEmpty());
    EXPECT_EQ(Stack.Count(), 0);
    EXPECT_EQ(Stack.Pop(), nullptr);
}
