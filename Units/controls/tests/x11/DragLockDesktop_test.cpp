#include <gtest/gtest.h>

#include "Units/controls/tests/DragProbe.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

// Pressed on the control, the pointer vanishes; driven to the screen's left edge it comes back
// in from the right; brought back and let go, it shows again where the press was. The host
// lies at the screen's left edge, so every step but the wrapped one happens over it.
TEST(DragLockDesktop, TheHiddenPointerWrapsAndReturnsToThePress)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    auto& Probe = Kit.Place<TDragProbe>({0, 0, 300, 300});
    ASSERT_TRUE(Kit.Shown());
    ASSERT_FALSE(Kit.PointerHidden());

    ASSERT_TRUE(Kit.User("mousemove 150 150 mousedown 1", [&] { return !Probe.Downs.empty(); }));
    EXPECT_TRUE(x11test::PumpUntil([&] { return Kit.PointerHidden(); }));
    ASSERT_TRUE(CursorDragLock().Locked());

    ASSERT_TRUE(Kit.User("mousemove 10 150", [&] { return TDesktopKit::Pointer().X > 1800; }))
        << TDesktopKit::Pointer().X;
    EXPECT_EQ(TDesktopKit::Pointer(), (TPoint{10 + 1856, 150}));
    EXPECT_EQ(Probe.Moved.X, 140);

    ASSERT_TRUE(Kit.User("mousemove 200 220", [&] { return Probe.Moved.Y == -70; })) << Probe.Moved.Y;
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return !Probe.Ups.empty() && !CursorDragLock().Locked(); }));
    EXPECT_TRUE(x11test::PumpUntil([] { return TDesktopKit::Pointer() == TPoint{150, 150}; }))
        << TDesktopKit::Pointer().X;
    EXPECT_TRUE(x11test::PumpUntil([&] { return !Kit.PointerHidden(); }));
}
