#include <gtest/gtest.h>

#include <cstdlib>

#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "testing/OutsideTools.h"

namespace {

class TLoadedDigiWheel : public TVectorDigiWheel {
public:
    TLoadedDigiWheel() : TVectorDigiWheel(nullptr)
    {
        SetMax(100);
        Loaded();
    }
};

} // namespace

// A digit wheel and a picture cell selector in a real window: digits typed with xdotool while
// the wheel is held set it, a click picks a cell, and the server shows what the headless core
// composes.
TEST(SelectorsDesktop, TypedDigitsAndClickedCellsShowAsRendered)
{
    VN_REQUIRE_X11("xdotool");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& Wheel = Kit.Place<TLoadedDigiWheel>({20, 20, 80, 41});
    Wheel.QuickFont().SetName("P_Normal");
    Wheel.QuickFont().SetColor(0x00F0F0F0);
    Wheel.SetColor(TColor(0x00584C40));
    auto& Cells = Kit.Place<TSelector>({120, 20, 160, 60}, nullptr);
    Cells.SetNumCols(4);
    Cells.SetNumRows(1);
    TDIBmp Glyph(200, 40, 32, true);
    Glyph.PPI = 96;
    for (int32_t x = 0; x < 200; ++x)
        Glyph.FillRect({x, 0, x + 1, 40}, 0xFF000000 | uint32_t(x) << 8 | (x >= 100 ? 0xC0u << 16 : 0x30), 256);
    Cells.SetGlyph(Glyph);
    ASSERT_TRUE(Kit.Shown());

    // The host's client area starts at the screen's (0, 100).
    ASSERT_TRUE(Kit.User("mousemove 50 130 mousedown 1", [&] { return Wheel.IsPressed(); }));
    x11test::RunOnDisplay("xdotool type 12");
    EXPECT_TRUE(x11test::WaitUntil([&] { Application->ProcessMessages(); return Wheel.Value() == 12; }, 5000))
        << Wheel.Value();
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return !Wheel.IsPressed(); }));
    EXPECT_EQ(Wheel.Caption(), u"12");

    ASSERT_TRUE(Kit.User("mousemove 180 140 click 1", [&] { return Cells.Value() == 2; })) << Cells.Value();

    const TRect Area = TDesktopKit::HostBounds;
    std::vector<uint32_t> Screen, Composed;
    const auto Agrees = [&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        if (Screen.size() != Composed.size())
            return false;
        for (size_t i = 0; i < Screen.size(); ++i)
            if (!NearColor(Screen[i], Composed[i], 1, 3))
                return false;
        return true;
    };
    EXPECT_TRUE(x11test::PumpUntil(Agrees));
}
