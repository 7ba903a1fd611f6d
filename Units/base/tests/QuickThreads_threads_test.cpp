/*
 * Checks a bank of worker threads that runs groups of numbered tasks. RunTaskGroup starts a group
 * and returns when its tasks are done; ExecuteTaskGroup and WaitForTaskGroup are the same two
 * steps taken singly. Flags decide in which of these steps the calling thread takes tasks itself.
 * Each task reports to a tally by its tag, which shows how often it ran and where. Later tests
 * cover sharing a bank between callers and acquiring one by number.
 */
#include "Units/base/QuickThreads.h"
#include "Units/base/ProcessorCount.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace {

// Counts the runs of each task and notes the threads that ran them.
struct TTally {
    // Tags index the two arrays directly, so a group that uses a tally must keep its tags below
    // this number.
    static constexpr int MaxTasks = 64;
    std::array<std::atomic<int>, MaxTasks> Runs{};
    // Plain, not atomic: each slot is written by the thread running that task and read only after
    // the group has finished.
    std::array<std::thread::id, MaxTasks> RanOn{};
    std::chrono::microseconds Work{0};

    static void Execute(void* Data, TSTBTask* Task)
    {
        auto* Self = static_cast<TTally*>(Data);
        if (Self->Work.count() > 0)
            std::this_thread::sleep_for(Self->Work);
        Self->RanOn[Task->Tag] = std::this_thread::get_id();
        Self->Runs[Task->Tag].fetch_add(1, std::memory_order_relaxed);
    }
    TSTBTaskProc Proc() { return {Execute, this}; }
    std::set<std::thread::id> Threads(int Count) const { return {RanOn.begin(), RanOn.begin() + Count}; }
};

// Holds one reference to the bank and gives it up at the end of the test. Declared before the
// groups, it outlives them.
struct TBank {
    TSharedThreadBank* Bank;
    explicit TBank(int Workers) : Bank(new TSharedThreadBank(Workers, stbAdaptPriority)) {}
    ~TBank() { Bank->Release(); }
    TSharedThreadBank* operator->() { return Bank; }
};

// Owns a task group whose tags start at 0, so they can index a tally.
struct TGroup {
    TSTBTaskGroup* Group = nullptr;
    TGroup(int Count, TSTBTaskProc Proc, int32_t Flags)
    {
        PrepareTaskGroup(Group, Count, 0, Proc);
        Group->Flags = Flags;
    }
    ~TGroup() { FreeTaskGroup(Group); }
};

} // namespace

TEST(ThreadBank, EveryTaskRunsExactlyOnceWithAndWithoutTheCallerHelping)
{
    TBank Bank(3);
    // The count reported is that of the usable processors, not the three workers asked for.
    EXPECT_EQ(Bank->GetThreadCount(), CountUsableProcessors());
    for (int32_t Flags : {0, stgfHelpInExecute, stgfHelpInWait, stgfHelpInExecute | stgfHelpInWait}) {
        TTally Tally;
        // Some work per task gives the other threads time to take their share.
        Tally.Work = std::chrono::microseconds(200);
        TGroup G(8, Tally.Proc(), Flags);
        for (int Run = 1; Run <= 3; ++Run) {
            Bank->RunTaskGroup(G.Group);
            // The run has returned, so each task must have completed exactly once more, with none
            // left over or repeated.
            for (int I = 0; I < 8; ++I)
                ASSERT_EQ(Tally.Runs[I].load(), Run) << "flags " << Flags << ", task " << I;
        }
        std::set<std::thread::id> Threads = Tally.Threads(8);
        // Three workers and the caller are the most that can take part. With no flags set the
        // caller only waits, which the next check makes sure of.
        EXPECT_LE(Threads.size(), 4u);
        if (Flags == 0) {
            EXPECT_EQ(Threads.count(std::this_thread::get_id()), 0u);
        }
        // An event left set would let the wait of the next run return before its tasks were done.
        EXPECT_FALSE(G.Group->DoneEvent.Event->IsSet()) << "flags " << Flags;
    }
}

TEST(ThreadBank, ASingleTaskRunsOnTheCallerAndAnEmptyGroupReturnsAtOnce)
{
    TBank Bank(2);
    TTally Tally;
    // With help allowed only while waiting, the lone task stays pending after ExecuteTaskGroup and
    // runs inside WaitForTaskGroup.
    TGroup One(1, Tally.Proc(), stgfHelpInWait);
    Bank->ExecuteTaskGroup(One.Group);
    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // no worker was woken to take it
    EXPECT_EQ(Tally.Runs[0].load(), 0);
    Bank->WaitForTaskGroup(One.Group);
    EXPECT_EQ(Tally.Runs[0].load(), 1);
    EXPECT_EQ(Tally.RanOn[0], std::this_thread::get_id());

    TGroup Empty(4, Tally.Proc(), 0);
    Empty.Group->Count = 0;
    Bank->RunTaskGroup(Empty.Group);
    EXPECT_EQ(Tally.Runs[1].load(), 0);
    // Nothing would ever count down an empty group, so it has to be signaled from the start.
    EXPECT_TRUE(Empty.Group->DoneEvent.IsSignaled());
}

TEST(ThreadBank, AWaiterThatSleepsIsWokenByTheLastTask)
{
    TBank Bank(3);
    TTally Tally;
    Tally.Work = std::chrono::milliseconds(20); // far beyond the waiter's spin
    TGroup G(3, Tally.Proc(), 0);
    Bank->RunTaskGroup(G.Group);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Tally.Runs[I].load(), 1);
    // The count keeps the mark set by the waiter when it went to sleep, which proves that this run
    // took the sleeping path and not the spin.
    EXPECT_EQ(G.Group->DoneEvent.Count, TQuickCountDownWait::WaiterAsleep);
    EXPECT_FALSE(G.Group->DoneEvent.Event->IsSet());
    // A smaller run of the same group afterwards.
    G.Group->Count = 2;
    Bank->RunTaskGroup(G.Group);
    // The group was prepared for 3 tasks but now runs 2, so the third stays at one run.
    EXPECT_EQ(Tally.Runs[1].load(), 2);
    EXPECT_EQ(Tally.Runs[2].load(), 1);
}

TEST(ThreadBank, GroupsFromSeveralThreadsShareTheBank)
{
    TBank Bank(3);
    constexpr int Callers = 3, Rounds = 200;
    std::array<TTally, Callers> Tallies;
    std::vector<std::thread> Threads;
    for (int C = 0; C < Callers; ++C)
        Threads.emplace_back([&, C] {
            // Each caller has a group and a tally of its own; only the bank and its workers are
            // shared.
            TGroup G(6, Tallies[C].Proc(), stgfHelpInWait);
            for (int R = 0; R < Rounds; ++R)
                Bank->RunTaskGroup(G.Group);
        });
    for (std::thread& T : Threads)
        T.join();
    for (TTally& T : Tallies)
        for (int I = 0; I < 6; ++I)
            EXPECT_EQ(T.Runs[I].load(), Rounds);
}

TEST(ThreadBank, RunningAGroupNeitherAllocatesNorLocks)
{
    TBank Bank(3);
    TTally Tally;
    TGroup G(8, Tally.Proc(), stgfHelpInWait);
    // Done outside the trap, as starting threads may allocate. This run is the one added to the 50
    // below to make 51.
    Bank->RunTaskGroup(G.Group); // workers have started
    {
        vntest::AudioThreadScope Audio;
        for (int R = 0; R < 50; ++R)
            Bank->RunTaskGroup(G.Group);
    }
    EXPECT_EQ(Tally.Runs[7].load(), 51);
}

TEST(ThreadBank, BanksAreAcquiredByNumberAndGroupsPreparedForThem)
{
    TTally Tally;
    TSTBTaskGroup* Group = nullptr;
    // A count of -1 asks for one task per processor of the bank, and the tags start at 100.
    TSharedThreadBank* Bank = AcquireThreadBankGroup(0, Group, -1, 100, Tally.Proc());
    ASSERT_NE(Bank, nullptr);
    ASSERT_NE(Group, nullptr);
    EXPECT_EQ(Group->Count, Bank->GetThreadCount());
    EXPECT_EQ(Group->Flags, stgfHelpInWait);
    EXPECT_EQ(Group->Tasks()[1].Tag, 101u);
    EXPECT_EQ(Group->Tasks()[1].Group, Group);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Group) % 16, 0u);
    for (int I = 0; I < Group->Count; ++I)
        Group->Tasks()[I].Tag -= 100; // index the tally from 0
    // The group may be larger than the tally on a machine with many processors, so it is cut to 64
    // tasks.
    Group->Count = std::min(Group->Count, int32_t(TTally::MaxTasks));
    Bank->RunTaskGroup(Group);
    EXPECT_EQ(Tally.Runs[0].load(), 1);

    // The same number gives the same bank with one more reference, which has to be released
    // separately.
    TSharedThreadBank* Same = AcquireSharedThreadBank(0);
    EXPECT_EQ(Same, Bank);
    Same->Release();
    EXPECT_NE(AcquireSharedThreadBank(1), Bank);
    AcquireSharedThreadBank(1)->Release();
    AcquireSharedThreadBank(1)->Release();
    EXPECT_EQ(AcquireSharedThreadBank(2), nullptr);
    // Takes both variables by reference and sets them to null, so a stale pointer cannot be used
    // again.
    ReleaseThreadBankGroup(Bank, Group);
    EXPECT_EQ(Bank, nullptr);
    EXPECT_EQ(Group, nullptr);

    // Without a bank, no group is prepared.
    TAcquireSharedThreadBank Saved = AcquireSharedThreadBank;
    AcquireSharedThreadBank = [](int32_t) -> TSharedThreadBank* { return nullptr; };
    EXPECT_EQ(AcquireThreadBankGroup(0, Group, 4, 0, Tally.Proc()), nullptr);
    EXPECT_EQ(Group, nullptr);
    // Put back because the pointer is global and later tests would otherwise get no bank.
    AcquireSharedThreadBank = Saved;
}
