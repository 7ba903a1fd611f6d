#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Units/controls/tests/QuickScrollerProbe.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/controls/tests/x11/RealAnimClock.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/FontCacheLibrary.h"
#include "Units/gui/QuickWindowPaint.h"
#include "platform/fontcache/FontCache.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "platform/win/TimerQueues.h"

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

// The pointer over the knob runs its hover effect to the end, and the server shows that look as
// painted headless; the pointer moved on over the host, the effect runs back and the resting look
// shows.
TEST(ScrollerDesktop, TheHoveredKnobShowsAsHeadless)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    TRealAnimClock Clock;
    TDesktopKit Kit(*X11);
    constexpr uint32_t Background = 0xFFE0E0E0;
    Kit.PaintBackground(Background);
    auto& S = Kit.Place<TScrollerProbe>({20, 20, 220, 40});
    S.SetColor(TColor(0x00A08070));
    S.SetStyle(ssSober);
    S.SetBtnStyle(FS_Sober);
    S.SetPosition(40);
    ASSERT_TRUE(Kit.Shown());
    const TPoint Origin = S.ClientToScreen({0, 0});
    const TRect Area{Origin.X, Origin.Y, Origin.X + S.Width(), Origin.Y + S.Height()};
    // The bar is transparent: beneath it, what the host paints.
    const auto Headless = [&] {
        auto Picture = std::make_unique<TDIB>(S.Width(), S.Height(), 32, true);
        Picture->FillRect(Picture->GetRect(), Background, 256);
        PaintControlIntoDIB(S, *Picture, 0, 0);
        return Picture;
    };
    const auto Resting = Headless();
    ASSERT_TRUE(ShownAsHeadless(Area, *Resting));

    const TPoint Knob = S.Knob->ClientToScreen({S.Knob->Width() / 2, S.Knob->Height() / 2});
    ASSERT_TRUE(Kit.User("mousemove " + std::to_string(Knob.X) + " " + std::to_string(Knob.Y),
                         [&] { return S.Knob->FXStep() == FXFull; }))
        << S.Knob->FXStep();
    const auto Hovered = Headless();
    EXPECT_FALSE(SamePixels(*Hovered, *Resting)) << "the hover shows";
    EXPECT_TRUE(ShownAsHeadless(Area, *Hovered));

    ASSERT_TRUE(Kit.User("mousemove 300 350", [&] { return S.Knob->FXStep() == 0; })) << S.Knob->FXStep();
    EXPECT_TRUE(ShownAsHeadless(Area, *Resting));
}

// A knob dragged by the user follows the pointer; thrown fast it coasts on after the release
// and settles.
TEST(ScrollerDesktop, AKnobFollowsTheDragAndAFastThrowCoasts)
{
    VN_REQUIRE_X11("xdotool");
    TRealAnimClock Clock;
    TDesktopKit Kit(*X11);
    auto& S = Kit.Place<TScrollerProbe>({20, 20, 220, 40});
    S.SetMinMax(0, 1000);
    S.SetInertiaTime(400);
    double LetGo = -1;
    S.OnRelease = [&](TObject&) { LetGo = S.Position(); };
    ASSERT_TRUE(Kit.Shown());
    // The knob at 0 starts at x 22 of the bar: its middle is the screen's x 53.
    const int32_t Left = S.Knob->Left();
    ASSERT_TRUE(Kit.User("mousemove 53 130 mousedown 1 mousemove 83 130", [&] { return S.Knob->Left() == Left + 30; }))
        << S.Knob->Left();
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return LetGo >= 0; }));
    EXPECT_EQ(S.Knob->Left(), Left + 30);
    const double Dragged = S.Position();

    // The events of one xdotool call are handled at once: the second sample waits its turn. On a
    // loaded machine the release can come too late for any speed: a throw is tried up to three
    // times, from the same place.
    bool Coasted = false;
    for (int32_t Try = 0; Try < 3 && !Coasted; ++Try) {
        S.SetPosition(Dragged);
        ASSERT_TRUE(x11test::PumpUntil([&] { return S.Knob->Left() == Left + 30; })) << S.Knob->Left();
        LetGo = -1;
        ASSERT_TRUE(Kit.User("mousemove 83 130 mousedown 1 mousemove 93 130", [&] { return S.InertiaMem.Sampled; }));
        ASSERT_TRUE(x11test::PumpUntil([&] { return timeGetTime() - S.InertiaMem.LastTime >= 30; }));
        ASSERT_TRUE(Kit.User("mousemove 123 130 mouseup 1", [&] { return LetGo >= 0; }));
        const double Released = LetGo;
        Coasted = x11test::PumpUntil([&] { return S.Position() > Released + 10; }, 1000);
        double Before = -1;
        EXPECT_TRUE(x11test::PumpUntil([&] {
            const bool Still = S.Position() == Before && !S.InertiaMem.Sampled;
            Before = S.Position();
            return Still;
        }));
    }
    EXPECT_TRUE(Coasted) << S.Position();
    EXPECT_LT(S.Position(), 1000);
}

// A wheel click glides three lines on; a middle-button pan hides the pointer, moves the
// content with the hand and puts the pointer back where it was pressed.
TEST(ScrollerDesktop, TheWheelGlidesAndTheMiddleButtonPans)
{
    VN_REQUIRE_X11("xdotool");
    TRealAnimClock Clock;
    TDesktopKit Kit(*X11);
    auto& S = Kit.Place<TScrollerProbe>({20, 20, 220, 40});
    // Long enough for several frames of the real clock on a loaded machine too.
    S.SetSmoothingTime(500);
    S.SetPosition(50);
    ASSERT_TRUE(Kit.Shown());
    ASSERT_TRUE(Kit.User("mousemove 120 130 click 5", [&] { return S.Position() == 53 && S.IsSmoothing() == 0; }));
    EXPECT_GT(S.Changes.size(), 2u) << "it glides over several ticks";
    EXPECT_EQ(S.Changes.back(), 53);

    S.SetSmoothingTime(0);
    ASSERT_TRUE(Kit.User("mousedown 2", [&] { return S.HitKind == 2; }));
    EXPECT_TRUE(x11test::PumpUntil([&] { return Kit.PointerHidden(); }));
    ASSERT_TRUE(Kit.User("mousemove 100 130", [&] { return S.Position() == 73; })) << S.Position();
    ASSERT_TRUE(Kit.User("mouseup 2", [&] { return S.HitKind == -1; }));
    EXPECT_TRUE(x11test::PumpUntil([] { return TDesktopKit::Pointer() == TPoint{120, 130}; }));
    EXPECT_TRUE(x11test::PumpUntil([&] { return !Kit.PointerHidden(); }));
}
