#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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
    std::atomic<HWND> WorkerWnd{nullptr};
    std::atomic<bool> Stop{false};
    HWND Gui = AllocateHWnd([](HWND, UINT M, WPARAM WP, LPARAM) -> LRESULT {
        return M == WM_USER ? LRESULT(WP * 2) : 0;
    });
    std::thread Worker([&] {
        // The worker answers with a send back to the GUI window while the GUI waits on it.
        HWND Mine = AllocateHWnd([Gui](HWND, UINT M, WPARAM WP, LPARAM) -> LRESULT {
            return M == WM_USER + 1 ? SendMessage(Gui, WM_USER, WP + 1, 0) : 0;
        });
        WorkerWnd = Mine;
        TMsg Msg;
        while (!Stop) {
            while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(Msg);
            std::this_thread::yield();
        }
        DeallocateHWnd(Mine);
    });
    while (!WorkerWnd)
        std::this_thread::yield();
    for (WPARAM I = 0; I < 100; ++I)
        ASSERT_EQ(SendMessage(WorkerWnd, WM_USER + 1, I, 0), LRESULT((I + 1) * 2));
    Stop = true;
    Worker.join();
    DeallocateHWnd(Gui);
}

TEST(MessageCoreThreads, SendToAThreadThatEndsReturnsZero)
{
    std::atomic<HWND> Wnd{nullptr};
    std::atomic<bool> Leave{false};
    std::thread Owner([&] {
        Wnd = AllocateHWnd([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
        while (!Leave)
            std::this_thread::yield();
        // ends without pumping: its windows go with it
    });
    while (!Wnd)
        std::this_thread::yield();
    std::thread Sender([&] { EXPECT_EQ(SendMessage(Wnd, WM_USER, 0, 0), 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Leave = true;
    Owner.join();
    Sender.join();
    EXPECT_FALSE(IsWindow(Wnd));
}
