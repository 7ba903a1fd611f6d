/*
 * Timer queue callbacks, performance counters and local atoms are checked against a virtual clock
 * that moves when a test advances it or a thread waits for a timer. Callbacks note their name and
 * the tick count in a shared log, so order and due time are compared exactly, with no real
 * waiting. Each expected time is an offset from a tick count read before the timers are created.
 */
#include "platform/win/TimerQueues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Atoms.h"
#include "platform/win/tests/WindowFixture.h"

using namespace wintest;

namespace {

struct TFired {
    std::vector<std::pair<std::string, uint32_t>> At; // name, tick count
};

// Passed to a timer as its raw parameter, so it and the log it points to must outlive the timer's
// last callback.
struct TNamed {
    TFired* Log;
    std::string Name;
};

void Record(void* Parameter, bool)
{
    auto* N = static_cast<TNamed*>(Parameter);
    N->Log->At.emplace_back(N->Name, GetTickCount());
}

} // namespace

TEST(TimerQueues, AdvancingTheClockRunsDueCallbacksInOrderAtTheirTimes)
{
    TFired Fired;
    TNamed Once{&Fired, "once"}, Every{&Fired, "every"}, Same{&Fired, "same"};
    HANDLE Queue = CreateTimerQueue();
    uint32_t Start = GetTickCount();
    HANDLE A, B, C;
    // The last two numbers are the first delay and the period, and a period of 0 makes a one-shot.
    // Here "once" is due at 25 and "every" at 10, 20 and 30.
    ASSERT_TRUE(CreateTimerQueueTimer(A, Queue, Record, &Once, 25, 0, WT_EXECUTEDEFAULT));
    ASSERT_TRUE(CreateTimerQueueTimer(B, Queue, Record, &Every, 10, 10, WT_EXECUTEINTIMERTHREAD));
    ASSERT_TRUE(CreateTimerQueueTimer(C, nullptr, Record, &Same, 20, 0, WT_EXECUTEONLYONCE));
    Headless().AdvanceClock(35);
    EXPECT_EQ(Fired.At, (std::vector<std::pair<std::string, uint32_t>>{
                            {"every", Start + 10}, {"every", Start + 20}, {"same", Start + 20},
                            {"once", Start + 25}, {"every", Start + 30}}));
    // The clock goes on to the full 35 although the last callback ran at 30.
    EXPECT_EQ(GetTickCount(), Start + 35);

    Fired.At.clear();
    EXPECT_TRUE(ChangeTimerQueueTimer(Queue, A, 5, 0)); // a fired one-shot timer can be armed again
    // Without this delete the repeating timer would fill the log during the next 100 ticks.
    EXPECT_TRUE(DeleteTimerQueueTimer(Queue, B, INVALID_HANDLE_VALUE));
    EXPECT_FALSE(DeleteTimerQueueTimer(Queue, B, nullptr));
    EXPECT_FALSE(ChangeTimerQueueTimer(nullptr, A, 5, 0)); // not its queue
    Headless().AdvanceClock(100);
    // Re-armed at Start + 35 with a delay of 5, it fires at 40 and, with period 0, does not
    // repeat.
    EXPECT_EQ(Fired.At, (std::vector<std::pair<std::string, uint32_t>>{{"once", Start + 40}}));
    EXPECT_TRUE(DeleteTimerQueueEx(Queue, INVALID_HANDLE_VALUE));
    EXPECT_FALSE(ChangeTimerQueueTimer(Queue, A, 5, 0));
    // C was created on the default queue, so deleting Queue left its handle valid even though it
    // has fired.
    EXPECT_TRUE(DeleteTimerQueueTimer(nullptr, C, nullptr));
    EXPECT_FALSE(CreateTimerQueueTimer(A, Queue, Record, &Once, 1, 0, 0)); // the queue is gone
}

TEST(TimerQueues, ACallbackHandsItsWorkToAWindowThroughItsQueue)
{
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP});
    HANDLE Timer;
    ASSERT_TRUE(CreateTimerQueueTimer(Timer, nullptr, [](void* P, bool) {
        PostMessage(static_cast<HWND>(P), WM_USER + 7, 0, 0);
    }, W.Wnd, 16, 16, 0));
    // A thread that waits for its own timer moves the virtual clock, and the queue's callback
    // comes first.
    SetTimer(W.Wnd, 1, 40);
    TMsg Msg;
    // The callback is due at 16 and the window timer at 40, so the posted message is the first one
    // found.
    ASSERT_TRUE(GetMessage(Msg, nullptr, 0, 0));
    EXPECT_EQ(Msg.message, WM_USER + 7);
    DeleteTimerQueueTimer(nullptr, Timer, INVALID_HANDLE_VALUE);
    KillTimer(W.Wnd, 1);
    PumpReady();
}

TEST(TimerQueues, CountersFollowTheVirtualClock)
{
    int64_t Before, After, Frequency;
    QueryPerformanceCounter(Before);
    DWORD Media = timeGetTime();
    Headless().AdvanceClock(250);
    QueryPerformanceCounter(After);
    ASSERT_TRUE(QueryPerformanceFrequency(Frequency));
    // Counter units become milliseconds by multiplying before dividing, which keeps the integer
    // division exact.
    EXPECT_EQ((After - Before) * 1000 / Frequency, 250);
    EXPECT_EQ(timeGetTime() - Media, 250u);
}

TEST(LocalAtoms, NamesAreCountedAndIntegerAtomsAreNumbers)
{
    ATOM A = AddAtom(u"Quorvane waiting cursor animation");
    ASSERT_GE(A, 0xC000);
    // Lookup ignores case, so this adds a second reference to the same atom, and the name keeps
    // its first spelling.
    EXPECT_EQ(AddAtom(u"QUORVANE waiting cursor animation"), A);
    EXPECT_EQ(FindAtom(u"quorvane Waiting cursor animation"), A);
    EXPECT_EQ(GetAtomName(A), u"Quorvane waiting cursor animation");
    EXPECT_EQ(DeleteAtom(A), 0);
    EXPECT_EQ(FindAtom(u"Quorvane waiting cursor animation"), A); // one reference left
    DeleteAtom(A);
    EXPECT_EQ(FindAtom(u"Quorvane waiting cursor animation"), 0);
    EXPECT_EQ(AddAtom(u"#123"), 123);
    EXPECT_EQ(GetAtomName(123), u"#123");
    // 49152 is 0xC000, where string atoms begin, so it is refused as an integer atom.
    EXPECT_EQ(AddAtom(u"#49152"), 0);
    EXPECT_EQ(AddAtom(u""), 0);
}
