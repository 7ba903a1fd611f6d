/*
 * Puts the rings and the stack under load from several threads and checks that nothing is lost,
 * doubled or reordered. Each test gives its items a known number or address, so the receiving side
 * can tell exactly what should come next or what should be left. Workers are joined before the
 * final state is examined.
 */
#include "Units/base/QuickLFLists.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(LFMsgHandlerThreads, FourWritersArriveCompleteAndInOrderPerWriter)
{
    constexpr int Writers = 4, PerWriter = 20000;
    TLFMsgHandler_MW Handler(8); // small, so that writers grow it while the reader drains
    std::vector<std::thread> Threads;
    for (int W = 0; W < Writers; ++W)
        Threads.emplace_back([&, W] {
            // Value repeats writer and index in one number, so writer 3 at index 5 sends 3000005.
            // A message mixed from two writes would not match its own ID and Index.
            for (int I = 0; I < PerWriter; ++I)
                Handler.PushMsg(W, I, W * 1000000 + I);
        });
    // Holds the next index due from each writer. Order is promised per writer only, as the writers
    // interleave freely.
    std::vector<intptr_t> Expected(Writers, 0);
    int Received = 0;
    // A pass ends when it has nothing more to read, not when the writers are done, so passes
    // repeat until the total is reached.
    while (Received < Writers * PerWriter) {
        for (TLFFIFOMsg* M = Handler.PopFirst(); M; M = Handler.PopNext()) {
            ASSERT_EQ(M->Index, Expected[M->ID]);
            ASSERT_EQ(M->Value, M->ID * 1000000 + M->Index);
            ++Expected[M->ID];
            ++Received;
        }
        std::this_thread::yield();
    }
    for (std::thread& T : Threads)
        T.join();
    EXPECT_EQ(Handler.PopFirst(), nullptr);
}

TEST(LFFIFOThreads, OneWriterOneReader)
{
    struct TItem : TLFFIFOItem { int Value = 0; };
    constexpr int Items = 100000;
    TLFFIFO Fifo(NewLFFIFOItem<TItem>, 4);
    std::thread Writer([&] {
        for (int I = 0; I < Items; ++I) {
            // Push hands out the item and PushNext publishes it, so the value has to be written
            // between the two.
            auto* Item = static_cast<TItem*>(Fifo.Push());
            Item->Value = I;
            Fifo.PushNext();
        }
    });
    // Next moves on only when an item arrived, so an empty ring just leads to another try.
    for (int Next = 0; Next < Items;) {
        if (auto* Item = static_cast<TItem*>(Fifo.Pop())) {
            ASSERT_EQ(Item->Value, Next++);
        }
    }
    Writer.join();
}

TEST(LFStackThreads, EveryEntryIsPoppedExactlyOnce)
{
    struct alignas(16) TEntry { uintptr_t Link; std::atomic<int> Popped; };
    constexpr int Threads = 4, Rounds = 20000, PerThread = 8;
    // Sized once and never resized, because the stack holds the addresses of these entries.
    std::vector<TEntry> Entries(Threads * PerThread);
    TLFStack Stack;
    std::vector<std::thread> Workers;
    for (int T = 0; T < Threads; ++T)
        Workers.emplace_back([&, T] {
            // Each thread keeps pushing its own entries back and popping whatever is on top.
            for (int R = 0; R < Rounds; ++R) {
                TEntry& Mine = Entries[T * PerThread + R % PerThread];
                // Each entry is first pushed once, in the first 8 rounds. After that a thread
                // pushes only what it has just popped, so no entry can be linked twice.
                if (R < PerThread)
                    Stack.Push(&Mine);
                if (auto* E = static_cast<TEntry*>(Stack.Pop())) {
                    E->Popped.fetch_add(1, std::memory_order_relaxed);
                    Stack.Push(E);
                }
            }
        });
    for (std::thread& W : Workers)
        W.join();
    int Left = 0;
    std::vector<bool> Seen(Entries.size());
    // All 4 * 8 = 32 entries should remain; a lost one shows in the count, a doubled one in Seen.
    while (auto* E = static_cast<TEntry*>(Stack.Pop())) {
        size_t I = size_t(E - Entries.data());
        ASSERT_FALSE(Seen[I]) << "entry on the stack twice";
        Seen[I] = true;
        ++Left;
    }
    EXPECT_EQ(Left, int(Entries.size()));
}
