#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/MusicControls_VectorKeyboard.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

// Pressed on C 60 and dragged over D and E, a keyboard in a real window plays the three keys
// one after another; while the button is held the pressed key shows on the server as the
// keyboard paints headless.
TEST(VectorKeyboardDesktop, ADragAcrossThreeKeysPlaysThemAndShowsThePressedKey)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    Kit.PaintBackground(0xFF000000);
    auto& K = Kit.Place<TQuickVectorMIDIKb>({10, 20, 300, 84}, nullptr);
    K.SetGutterSize(18);
    K.SetMinKey(48);
    K.MaxKey = 84;
    K.UpdateKeyColors();
    K.UpdateMetrics();
    std::vector<std::string> Events;
    K.OnNoteOn = [&](TObject&, int32_t N, int32_t V) {
        Events.push_back("on" + std::to_string(N) + "@" + std::to_string(V));
    };
    K.OnNoteOff = [&](TObject&, int32_t N, int32_t V) {
        Events.push_back("off" + std::to_string(N) + "@" + std::to_string(V));
    };
    ASSERT_TRUE(Kit.Shown());
    const auto At = [&](int32_t x) {
        const TPoint P = K.ClientToScreen({x, 55}); // 37 deep into the 46-pixel keys
        return std::to_string(P.X) + " " + std::to_string(P.Y);
    };
    ASSERT_TRUE(Kit.User("mousemove " + At(95) + " mousedown 1", [&] { return Events.size() == 1; }));
    ASSERT_TRUE(Kit.User("mousemove " + At(110), [&] { return Events.size() == 3; }));
    ASSERT_TRUE(Kit.User("mousemove " + At(122), [&] { return Events.size() == 5; }));
    EXPECT_TRUE(K.IsKeyPressed(64));
    TDIB Headless(K.Width(), K.Height(), 32, true);
    Headless.FillRect(Headless.GetRect(), 0xFF000000, 256);
    K.SetPaintDIB(Headless, 0, 0);
    const TPoint Origin = K.ClientToScreen({0, 0});
    EXPECT_TRUE(ShownAsHeadless({Origin.X, Origin.Y, Origin.X + K.Width(), Origin.Y + K.Height()}, Headless));
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return Events.size() == 6; }));
    const std::string v = std::to_string(37 * 128 / 45);
    EXPECT_EQ(Events, (std::vector<std::string>{"on60@" + v, "off60@64", "on62@" + v, "off62@64", "on64@" + v,
                                                "off64@64"}));
}
