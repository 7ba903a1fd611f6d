// An open vector menu waits for messages without holding up the calls other threads hand to
// the GUI thread.
#include <atomic>
#include <chrono>
#include <thread>

#include "Units/gui/tests/QuickPopupRunFixture.h"
#include "platform/vcl/Synchronize.h"

namespace {

class QuickPopupRunThreads : public QuickPopupRunTest {};

} // namespace

TEST_F(QuickPopupRunThreads, AWorkersCallRunsWhileTheMenuWaits)
{
    Build(Menu->Items(), {u"A", u"B"});
    std::atomic<bool> Ran{false}, TimedOut{false};
    std::thread Worker;
    // Nothing to do when idle: the loop waits, and the handed-over call must wake it.
    Application->OnIdle = [&](TObject&, bool&) {
        if (Worker.joinable())
            return;
        Worker = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QueueCall([&] {
                Ran = true;
                CloseActivePopupMenu();
            });
            const auto Give = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!Ran && std::chrono::steady_clock::now() < Give)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!Ran) {
                TimedOut = true;
                PostMessage(Main->Handle(), WM_CLOSE, 0, 0);
            }
        });
    };
    Show();
    Worker.join();
    Application->OnIdle = nullptr;
    EXPECT_TRUE(Ran);
    EXPECT_FALSE(TimedOut);
    EXPECT_FALSE(IsPopupMenuOpen());
}
