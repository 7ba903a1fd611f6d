#include "platform/win/PublicWindows.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/LastError.h"
#include "platform/win/WindowProxies.h"
#include "platform/win/WindowTree.h"
#include "platform/win/tests/PublicWindowFixture.h"

using namespace wintest;

// Eight senders reach the published window at once through proxies, as eight other processes
// would, while its thread pumps: each gets the answer to its own block.
TEST(PublicWindowsThreads, EverySenderGetsItsOwnResult)
{
    TSocketFolder Folder;
    TPublicWindow Owner("BusyForm", [](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        if (M != WM_COPYDATA)
            return DefWindowProc(W, M, WP, LP);
        const auto& Data = *reinterpret_cast<const COPYDATASTRUCT*>(LP);
        const auto* Bytes = static_cast<const uint8_t*>(Data.lpData);
        LRESULT Sum = 0;
        for (DWORD I = 0; I < Data.cbData; ++I)
            Sum += Bytes[I];
        return LRESULT(Data.dwData) * 1000000 + Sum;
    });
    ASSERT_TRUE(RegisterPublicClass("BusyForm"));
    ASSERT_TRUE(PublishWindow(Owner.Wnd));

    constexpr int Senders = 8, Rounds = 20;
    std::atomic<int> Finished{0}, Wrong{0};
    std::vector<std::thread> Threads;
    for (int S = 0; S < Senders; ++S)
        Threads.emplace_back([&, S] {
            // Not FindWindow: in this process it would find the window itself.
            const HWND Proxy = wincore::FindPublishedWindow("BusyForm");
            std::vector<uint8_t> Bytes(1000 + S, uint8_t(S + 1));
            for (int R = 0; R < Rounds; ++R) {
                COPYDATASTRUCT Data{uintptr_t(S * Rounds + R), DWORD(Bytes.size()), Bytes.data()};
                const LRESULT Expected = LRESULT(S * Rounds + R) * 1000000 + LRESULT(Bytes.size()) * (S + 1);
                if (!Proxy || SendMessage(Proxy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Data)) != Expected ||
                    GetLastError() != ERROR_SUCCESS)
                    ++Wrong;
            }
            ++Finished;
        });
    PumpUntil([&] { return Finished == Senders; });
    for (std::thread& T : Threads)
        T.join();
    EXPECT_EQ(Wrong, 0);
    UnpublishWindow(Owner.Wnd);
}

// Unpublishing while a sender waits for the window's thread neither blocks nor loses the window.
TEST(PublicWindowsThreads, UnpublishingWhileARequestWaitsReturns)
{
    TSocketFolder Folder;
    TPublicWindow Owner("LeavingForm", nullptr);
    ASSERT_TRUE(RegisterPublicClass("LeavingForm"));
    ASSERT_TRUE(PublishWindow(Owner.Wnd));
    std::atomic<bool> Sent{false};
    std::thread Sender([&] {
        const HWND Proxy = wincore::FindPublishedWindow("LeavingForm");
        char Byte = 'x';
        COPYDATASTRUCT Data{10, 1, &Byte};
        Sent = true;
        SendMessage(Proxy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Data)); // not pumped: no answer
    });
    while (!Sent)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    UnpublishWindow(Owner.Wnd);
    Sender.join();
    EXPECT_TRUE(IsWindow(Owner.Wnd));
}
