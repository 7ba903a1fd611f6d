#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Units/controls/tests/QuickScrollerProbe.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

// A scroller in a real window: a click on its track puts the knob's centre under the pointer,
// and a click on its right arrow moves one line, as headless.
TEST(ScrollerDesktop, TrackAndArrowClicksMoveThePosition)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    // 200 x 20 at the host's (20, 20): the screen's (20, 120). Arrows of 23, a knob of 22, and
    // 134 pixels for the positions 0..100 from x 23 of the bar.
    auto& S = Kit.Place<TScrollerProbe>({20, 20, 220, 40});
    ASSERT_TRUE(Kit.Shown());
    ASSERT_EQ(S.KnobZoneLeft, 23);
    ASSERT_EQ(S.KnobWidthGap, 20);

    // At x 100 of the bar the knob's start goes to x 90: position 50.
    ASSERT_TRUE(Kit.User("mousemove 120 130 click 1", [&] { return S.Releases == 1; }));
    EXPECT_EQ(S.Position(), 50);
    EXPECT_EQ(S.Knob->Left() + 11, 100);
    EXPECT_EQ(S.HitKind, -1);

    S.Changes.clear();
    ASSERT_TRUE(Kit.User("mousemove 210 130 click 1", [&] { return S.Releases == 2 && !S.RightBtn()->Down(); }));
    ASSERT_FALSE(S.Changes.empty());
    EXPECT_EQ(S.Changes.front(), 51);
    EXPECT_EQ(S.BtnTimerSpeed, 0);
}

namespace {

// The server's pixels over Area against what the headless core composes there, within One per
// channel; false until they agree or the deadline passes.
bool ShowsAsComposed(x11test::TSession& Session, const TRect& Area, int32_t One = 1)
{
    return x11test::PumpUntil([&] {
        const std::vector<uint32_t> Screen = x11test::Screenshot(Area);
        const std::vector<uint32_t> Composed = Session.Reference->ComposeScreen(Area);
        if (Screen.empty() || Screen.size() != Composed.size())
            return false;
        for (size_t i = 0; i < Screen.size(); ++i)
            for (int32_t k = 0; k < 24; k += 8)
                if (std::abs(int32_t((Screen[i] >> k) & 0xFF) - int32_t((Composed[i] >> k) & 0xFF)) > One)
                    return false;
        return true;
    });
}

} // namespace

// A row of looks in a real window shows as the headless core composes it.
TEST(ScrollerDesktop, ARowOfStylesShowsAsRendered)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    TDesktopKit Kit(*X11);
    // The host paints its background: the transparent bar shows it.
    TCustomWPForm& Form = Kit.Host();
    Form.OnPaint = [&Form](TObject&) {
        if (TDIB* D = Form.QuickCanvas().FDIB)
            D->FillRect(D->GetRect(), 0xFFE0E0E0, 256);
    };
    const TQuickScrollerStyle Styles[] = {ssDefault, ssSimpleOpaque, ssSober, ssSoberOpaque};
    for (int32_t i = 0; i < 4; ++i) {
        auto& S = Kit.Place<TScrollerProbe>({20, 20 + i * 30, 220, 40 + i * 30});
        S.SetColor(TColor(0x00A08070));
        S.SetStyle(Styles[i]);
        S.SetBtnStyle(i == 0 ? FS_RuvFlat2 : FS_Sober);
        S.SetPosition(40);
    }
    ASSERT_TRUE(Kit.Shown());
    const TRect Area{20, 120, 220, 230};
    EXPECT_TRUE(ShowsAsComposed(*X11, Area));
}
