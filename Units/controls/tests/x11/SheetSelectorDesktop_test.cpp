#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls_Bevel.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/controls/tests/x11/RealAnimClock.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickWindowPaint.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "testing/OutsideTools.h"

// A sheet selector with three pages in a real window: xdotool clicks on the tabs switch pages,
// a click on a slanted tab's cut corner reaches its neighbour, and the page at rest shows on the
// server as it paints headless.
TEST(SheetSelectorDesktop, ClicksOnTheTabsSwitchPages)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    TFontUnitScope Fonts;
    TRealAnimClock Clock;
    TDesktopKit Kit(*X11);
    auto& S = Kit.Place<TQuickSheetSelector>({20, 20, 380, 44}, nullptr);
    S.SetStyle(tsItalic);
    S.SetBtnStyle(FS_Sober);
    S.SetOptions(tsShowPressed | tsStayDown | tsFadeAnim);
    S.QuickFont().SetName("P_Normal");
    std::vector<TVectorSheet*> Pages;
    std::vector<TVectorBevel*> Marks;
    for (int32_t I = 0; I < 3; ++I) {
        auto& P = Kit.Place<TVectorSheet>({20, 44, 300, 200}, nullptr);
        P.SetColor(TColor(0x00503010 + 0x200000 * I));
        auto* Mark = new TVectorBevel(&P);
        Mark->SetParent(&P);
        Mark->SetBounds(20 + 50 * I, 20, 40, 30);
        Mark->SetColor(TColor(0x00E0E0E0));
        P.SetCaption(I == 0 ? u"General" : I == 1 ? u"Audio" : u"MIDI");
        P.SetSheetIndex(I);
        P.SetSelector(&S);
        Pages.push_back(&P);
        Marks.push_back(Mark);
    }
    ASSERT_TRUE(Kit.Shown());
    ASSERT_EQ(S.ActiveSheet(), Pages[0]);

    // The host's client area starts at the screen's (0, 100).
    const auto Middle = [&](int32_t Tab) {
        const TQuickBtn& B = *S.GetTabBtn(Tab);
        return std::to_string(S.Left() + B.Left() + B.Width() / 2) + " " + std::to_string(100 + S.Top() + B.Height() / 2);
    };
    ASSERT_TRUE(Kit.User("mousemove " + Middle(2) + " click 1", [&] { return S.ActiveSheet() == Pages[2]; }));
    EXPECT_TRUE(Marks[2]->Showing());
    EXPECT_FALSE(Pages[0]->Visible());

    // The top of the overlap of the first two tabs is the first tab's cut corner.
    const int32_t X = S.Left() + S.GetTabBtn(1)->Left() + 2, Y = 100 + S.Top() + 2;
    ASSERT_TRUE(Kit.User("mousemove " + std::to_string(X) + " " + std::to_string(Y) + " click 1",
                         [&] { return S.ActiveSheet() != Pages[2]; }));
    EXPECT_EQ(S.ActiveSheet(), Pages[1]);

    TVectorSheet& Shown = *Pages[1];
    ASSERT_TRUE(x11test::PumpUntil([&] { return Shown.AnimStep == 0 && !Shown.AnimSheetDIB; }));
    TDIB Headless(Shown.Width(), Shown.Height(), 32, true);
    PaintControlIntoDIB(Shown, Headless, 0, 0);
    const TPoint Origin = Shown.ClientToScreen({0, 0});
    EXPECT_TRUE(ShownAsHeadless({Origin.X, Origin.Y, Origin.X + Shown.Width(), Origin.Y + Shown.Height()}, Headless));
}
