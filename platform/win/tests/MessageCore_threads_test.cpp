#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A thread of its own with one window, pumping its messages until it is destroyed.
class TPumpingThread {
public:
    explicit TPumpingThread(TWndProc Proc)
        : FThread([this, Proc] {
              HWND Mine = AllocateHWnd(Proc);
              Id = std::this_thread::get_id();
              Wnd = Mine;
              TMsg Msg;
              while (!FStop) {
                  while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
                      DispatchMessage(Msg);
                  std::this_thread::yield();
              }
              DeallocateHWnd(Mine);
          })
    {
        while (!Wnd)
            std::this_thread::yield();
    }
    ~TPumpingThread()
    {
        FStop = true;
        FThread.join();
    }

    std::atomic<HWND> Wnd{nullptr};
    std::thread::id Id; // set before Wnd

private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

} // namespace

TEST(MessageCoreThreads, PostsFromFourThreadsArriveInOrderPerThread)
{
    constexpr int Threads = 4, PerThread = 2000;
    std::vector<int> Next(Threads, 0);
    int Received = 0;
    bool InOrder = true;
    HWND Wnd = AllocateHWnd([&](HWND, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        if (M == WM_USER) {
            InOrder = InOrder && LP == Next[WP];
            ++Next[WP];
            if (++Received == Threads * PerThread)
                PostQuitMessage(0);
        }
        return 0;
    });
    std::vector<std::thread> Posters;
    for (int T = 0; T < Threads; ++T)
        Posters.emplace_back([=] {
            for (int I = 0; I < PerThread; ++I)
                PostMessage(Wnd, WM_USER, WPARAM(T), I);
        });
    TMsg Msg;
    while (GetMessage(Msg, nullptr, 0, 0))
        DispatchMessage(Msg);
    for (std::thread& P : Posters)
        P.join();
    EXPECT_TRUE(InOrder);
    EXPECT_EQ(Received, Threads * PerThread);
    DeallocateHWnd(Wnd);
}

TEST(MessageCoreThreads, SendWaitsForTheOwnerAndAnswersSendsMeanwhile)
{
    HWND Gui = AllocateHWnd([](HWND, UINT M, WPARAM WP, LPARAM) -> LRESULT {
        return M == WM_USER ? LRESULT(WP * 2) : 0;
    });
    {
        // The worker answers with a send back to the GUI window while the GUI waits on it.
        TPumpingThread Worker([Gui](HWND, UINT M, WPARAM WP, LPARAM) -> LRESULT {
            return M == WM_USER + 1 ? SendMessage(Gui, WM_USER, WP + 1, 0) : 0;
        });
        for (WPARAM I = 0; I < 100; ++I)
            ASSERT_EQ(SendMessage(Worker.Wnd, WM_USER + 1, I, 0), LRESULT((I + 1) * 2));
    }
    DeallocateHWnd(Gui);
}

// A thread that ends, or ends its messages and waits for the sender (as the program's main
// thread does for the desktop's threads), answers 0 to a send waiting on it and to later ones.
TEST(MessageCoreThreads, SendToAThreadThatEndsReturnsZero)
{
    for (const bool EndsMessagesOnly : {false, true}) {
        std::atomic<HWND> Wnd{nullptr};
        std::atomic<bool> Leave{false}, Sent{false};
        std::thread Owner([&] {
            Wnd = AllocateHWnd([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
            while (!Leave)
                std::this_thread::yield();
            if (EndsMessagesOnly) {
                EndThreadMessages();
                while (!Sent)
                    std::this_thread::yield();
            }
            // ends without pumping: its windows go with it
        });
        while (!Wnd)
            std::this_thread::yield();
        std::thread Sender([&] {
            EXPECT_EQ(SendMessage(Wnd, WM_USER, 0, 0), 0) << EndsMessagesOnly;
            EXPECT_EQ(SendMessage(Wnd, WM_USER, 0, 0), 0) << EndsMessagesOnly;
            Sent = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Leave = true;
        Owner.join();
        Sender.join();
        EXPECT_FALSE(IsWindow(Wnd));
    }
}

TEST(MessageCoreThreads, WorkRunsOnTheWindowsThreadWhileTheCallerWaits)
{
    auto Owner = std::make_unique<TPumpingThread>([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    const HWND Wnd = Owner->Wnd;
    std::thread::id RanOn;
    EXPECT_TRUE(RunOnWindowThread(Wnd, [&] { RanOn = std::this_thread::get_id(); }));
    EXPECT_EQ(RanOn, Owner->Id);
    Owner.reset();
    EXPECT_FALSE(RunOnWindowThread(Wnd, [] { ADD_FAILURE() << "ran for a window gone"; }));

    // On the window's own thread it runs at once.
    HWND Here = AllocateHWnd([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    bool Ran = false;
    EXPECT_TRUE(RunOnWindowThread(Here, [&] { Ran = true; }));
    EXPECT_TRUE(Ran);
    DeallocateHWnd(Here);
}

TEST(MessageCoreThreads, AWindowsProcedureGoesOnItsOwnThreadThoughASenderOutlivesTheWindow)
{
    // A procedure may come from a plugin's library, unloaded once its windows are gone.
    struct TProbe {
        explicit TProbe(std::atomic<std::thread::id>& FreedOn) : FreedOn(FreedOn) {}
        ~TProbe() { FreedOn = std::this_thread::get_id(); }
        std::atomic<std::thread::id>& FreedOn;
    };
    std::atomic<std::thread::id> FreedOn{};
    const HWND Wnd = AllocateHWnd([Probe = std::make_shared<TProbe>(FreedOn)](HWND W, UINT M, WPARAM, LPARAM) -> LRESULT {
        if (M == WM_USER)
            DeallocateHWnd(W);
        return 0;
    });
    std::thread Sender([Wnd] { SendMessage(Wnd, WM_USER, 0, 0); });
    TMsg Msg;
    while (IsWindow(Wnd))
        if (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
    Sender.join();
    EXPECT_EQ(FreedOn.load(), std::this_thread::get_id());
}
