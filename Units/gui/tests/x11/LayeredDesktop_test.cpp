#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/FontCacheLibrary.h"
#include "Units/gui/ThreadedLayeredControl.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"

namespace layered_desktop_test {

constexpr std::array<uint32_t, 3> Colours{0xFFD02020, 0xFF20D020, 0xFF2020D0};

// Paints itself the next opaque colour at every tick of its thread.
struct TCyclingControl : TThreadedLayeredControl {
    TCyclingControl() : TThreadedLayeredControl(nullptr)
    {
        FPos = {200, 200, 240, 240};
        SetThreaded(true);
    }
    ~TCyclingControl() override { EndThread(); }
    void PaintDIB() override
    {
        std::fill_n(reinterpret_cast<uint32_t*>(FDIB->PBits()), FDIB->Width() * FDIB->Height(),
                    Colours[Frame % Colours.size()]);
    }
    void AnimTick() override
    {
        ++Frame;
        Repaint();
    }
    size_t Frame = 0; // the control's thread only
};

TEST(LayeredDesktop, AThreadedControlKeepsPaintingWhileTheGuiThreadIsBlocked)
{
    VN_REQUIRE_X11("xwininfo");
    vntest::TScopedOverride<TSharedAnimTimer* (*)()> Clock(FontCacheEntries().AcquireSharedAnimTimer,
                                                          &AcquireSharedAnimTimer);
    auto Control = std::make_unique<TCyclingControl>();
    Control->Start();
    Control->WaitForWindow();
    ASSERT_NE(Control->Handle(), nullptr);
    // Made by the display thread in its own time: wait until the server shows it.
    const unsigned long Id = x11test::AwaitXWindow(Control->Handle());
    ASSERT_NE(Id, 0u);
    std::string Info;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        Info = x11test::RunOnWindow("xwininfo -id", Id);
        return Info.find("Map State: IsViewable") != std::string::npos;
    })) << Info;
    EXPECT_NE(Info.find("Override Redirect State: yes"), std::string::npos) << Info;

    // From here this thread handles no message: the frames come from the control's thread
    // through the display thread alone.
    std::array<bool, Colours.size()> Seen{};
    const auto Give = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::all_of(Seen.begin(), Seen.end(), [](bool S) { return S; }) && std::chrono::steady_clock::now() < Give) {
        const std::vector<uint32_t> Shot = x11test::BlendedScreenshot({220, 220, 221, 221});
        for (size_t I = 0; I < Colours.size(); ++I)
            Seen[I] = Seen[I] || (Shot.size() == 1 && Shot[0] == (Colours[I] & 0xFFFFFF));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_EQ(Seen, (std::array<bool, Colours.size()>{true, true, true}));
    Control.reset();
    DoneAnimClockConnection();
}

} // namespace layered_desktop_test
