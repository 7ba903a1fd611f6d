/*
 * Checks how quick controls and windows behave when their properties change or input reaches them:
 * style flags, paint alpha, hit tests, fonts, scaling, scrolling, cursors and forwarded messages.
 * Most tests put boxes and child windows on the fixture's Host, change something, and read the
 * result from the control, from the paint list's Valid flag or from what Paint() drew. Fades run
 * on a clock that the test ticks by hand, so it must be in scope before the fade starts. The
 * dropped files test needs no Host and builds and deletes its own control.
 */
#include <gtest/gtest.h>

#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/QuickPaintFixture.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/vcl/Screen.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Monitors.h"

TEST_F(QuickPaintTest, TransparentAndOpaqueStylesGoTogether)
{
    auto* Box = new TPaintCountBox(*Host, {0, 0, 10, 10}, 0);
    auto* Window = new TPaintCountWindow(Host, {20, 0, 30, 10}, 0, false);
    // The second case undoes the first, so each flag is seen both set and cleared. csOpaque must
    // be the opposite of the two transparent flags, for the windowless box and the window alike.
    const struct {
        bool Transparent;
        bool QuickTransparent;
        bool Opaque;
    } Cases[] = {{true, true, false}, {false, false, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Transparent);
        Box->SetTransparent(C.Transparent);
        Window->SetTransparent(C.Transparent);
        for (TControl* Control : {static_cast<TControl*>(Box), static_cast<TControl*>(Window)}) {
            EXPECT_EQ(bool(Control->ControlStyle & csQuickTransparent), C.QuickTransparent);
            EXPECT_EQ(bool(Control->ControlStyle & csOpaque), C.Opaque);
            EXPECT_EQ(bool(GetQuickControlStyle(*Control) & csTransparent), C.Transparent);
        }
    }
}

TEST_F(QuickPaintTest, OpacityRectangleOnlyAtFullAlpha)
{
    auto* Box = new TPaintCountBox(*Host, {5, 5, 25, 15}, 0);
    const struct {
        bool Transparent;
        int32_t Alpha;
        TRect Want;
    } Cases[] = {{false, 256, {0, 0, 20, 10}}, {false, 255, {}}, {false, 0, {}}, {true, 256, {}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Alpha);
        Box->SetTransparent(C.Transparent);
        SetControlPaintAlpha(*Box, C.Alpha);
        // Starts as a rectangle that no case expects, so an empty result shows that the call wrote
        // it and did not just leave R alone. The opaque answer is in the box's own coordinates:
        // {5, 5, 25, 15} gives {0, 0, 20, 10}.
        TRect R{1, 1, 1, 1};
        Box->GetRect_Opacity(R);
        EXPECT_EQ(R, C.Want);
    }
}

TEST_F(QuickPaintTest, PaintAlphaCrossingOpaqueRebuildsTheList)
{
    auto* Under = new TPaintCountBox(*Host, {20, 20, 40, 40}, 0xFF00FF00);
    // Covers Under completely, so while it is opaque Under is left out of painting and its count
    // stays 0. Once Over turns translucent, Under shows through and the list has to be built again
    // to include it.
    auto* Over = new TPaintCountBox(*Host, {10, 10, 50, 50}, 0xFFFF0000);
    Paint();
    EXPECT_EQ(Under->Paints, 0);
    SetControlPaintAlpha(*Over, 200);
    EXPECT_EQ(List().Valid, 0);
    Paint();
    EXPECT_EQ(Under->Paints, 1);
    SetControlPaintAlpha(*Over, 150); // still translucent: the list stands
    EXPECT_EQ(List().Valid, 1);
}

TEST_F(QuickPaintTest, HotMarginsWidenTheClientRectangle)
{
    auto* Box = new TPaintCountBox(*Host, {10, 10, 40, 30}, 0);
    // Margins alone change nothing; they count only once hot margins are on. The 30 x 20 box then
    // grows by 4 on each side, to {-4, -4, 34, 24}.
    Box->Margins().SetBounds(4, 4, 4, 4);
    EXPECT_EQ(Box->GetClientRect(), (TRect{0, 0, 30, 20}));
    Box->SetHotMargins(true);
    EXPECT_EQ(Box->GetClientRect(), (TRect{-4, -4, 34, 24}));
    // SetBounds takes a width and a height, unlike the corner rectangles used elsewhere: the box
    // becomes 50 x 30, and with its margins {-4, -4, 54, 34}.
    Box->SetBounds(10, 10, 50, 30);
    EXPECT_EQ(Box->GetClientRect(), (TRect{-4, -4, 54, 34}));
    Box->SetHotMargins(false);
    EXPECT_EQ(Box->GetClientRect(), (TRect{0, 0, 50, 30}));
}

TEST_F(QuickPaintTest, DesignClicksGoBelowTheTopQuarter)
{
    auto* Box = new TPaintCountBox(*Host, {0, 0, 20, 41}, 0); // 41 div 4 = 10
    // The limit itself still misses: with a quarter of 10, Y = 10 gives 0 and Y = 11 gives 1.
    // Without csDesignClick the same Y = 11 is refused.
    const struct {
        bool DesignClick;
        int32_t Y;
        LRESULT Want;
    } Cases[] = {{true, 10, 0}, {true, 11, 1}, {true, 0, 0}, {false, 11, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Y);
        SetQuickControlStyleOf(*Box, C.DesignClick ? Box->QuickControlStyle() | csDesignClick
                                                   : Box->QuickControlStyle() & ~TQuickControlStyle(csDesignClick));
        EXPECT_EQ(Box->Perform(CM_DESIGNHITTEST, 0, PointToLParam({5, C.Y})), C.Want);
    }
}

TEST_F(QuickPaintTest, SolidDecidesTheMouseHit)
{
    auto* Box = new TPaintCountBox(*Host, {0, 0, 20, 20}, 0);
    EXPECT_EQ(Box->Perform(CM_HITTEST), 1);
    // Clearing Solid does more than fail the hit test: it also sets csNoStdEvents and stops the
    // box from being a touch target.
    Box->SetSolid(false);
    EXPECT_EQ(Box->Perform(CM_HITTEST), 0);
    EXPECT_TRUE(Box->ControlStyle & csNoStdEvents);
    EXPECT_FALSE(IsTouchTarget(*Box));
}

TEST_F(QuickPaintTest, ShowDisabledFadesToAlpha100OnTheClock)
{
    TAnimClockScope Clock;
    auto* Box = new TPaintCountBox(*Host, {0, 0, 20, 20}, 0);
    Paint();
    Box->SetShowDisabled(true);
    // The property answers true at once, while the alpha only follows as the clock ticks.
    EXPECT_TRUE(Box->ShowDisabled());
    int32_t Last = Box->FPaintAlpha, Ms = 0;
    EXPECT_LE(Last, 256);
    // The 2000 ms cap ends the loop if the fade stalls. Each step may only lower the alpha, and
    // never below its goal. Ticks of 16 ms mean the accepted 400 to 700 ms is 25 to 43 ticks.
    while (Box->FPaintAlpha != ShowDisabledAlpha && Ms < 2000) {
        Clock.Clock.Tick(16);
        Ms += 16;
        EXPECT_LE(Box->FPaintAlpha, Last);
        EXPECT_GE(Box->FPaintAlpha, ShowDisabledAlpha);
        Last = Box->FPaintAlpha;
    }
    EXPECT_EQ(Box->FPaintAlpha, ShowDisabledAlpha);
    EXPECT_GE(Ms, 400); // about 600 ms to 1 % of the way
    EXPECT_LE(Ms, 700);
    // A finished fade must leave the clock; one still connected would go on being ticked for
    // nothing.
    EXPECT_TRUE(Clock.Clock.Connected.empty());

    Box->SetShowDisabled(false);
    // 40 ticks of 16 ms are 640 ms, long enough for the alpha to get back to 256.
    for (int I = 0; I < 40; ++I)
        Clock.Clock.Tick(16);
    EXPECT_EQ(Box->FPaintAlpha, 256);
    EXPECT_FALSE(Box->ShowDisabled());
    EXPECT_TRUE(Clock.Clock.Connected.empty());
}

TEST_F(QuickPaintTest, ShowDisabledOffScreenTakesEffectAtOnce)
{
    TAnimClockScope Clock;
    auto* Box = new TPaintCountBox(*Host, {0, 0, 20, 20}, 0);
    Box->Hide();
    EXPECT_TRUE(IsOffScreen(*Box));
    Box->SetShowDisabled(true);
    EXPECT_EQ(Box->FPaintAlpha, ShowDisabledAlpha);
    EXPECT_TRUE(Clock.Clock.Connected.empty());
    Box->Show();
    EXPECT_FALSE(IsOffScreen(*Box));
    // The box itself is visible again here; its hidden parent alone makes it count as off screen,
    // and the change back is immediate too.
    Host->Hide();
    EXPECT_TRUE(IsOffScreen(*Box));
    Box->SetShowDisabled(false);
    EXPECT_EQ(Box->FPaintAlpha, 256);
}

TEST_F(QuickPaintTest, AnimateToVisibleFadesInFromAlmostNothing)
{
    TAnimClockScope Clock;
    auto* Box = new TPaintCountBox(*Host, {0, 0, 20, 20}, 0);
    Paint();
    Box->AnimateToVisible();
    EXPECT_LT(Box->FPaintAlpha, 30); // the immediate first step from alpha 5
    for (int I = 0; I < 40; ++I)
        Clock.Clock.Tick(16);
    EXPECT_EQ(Box->FPaintAlpha, 256);
}

TEST(QuickDroppedFiles, NamesArriveWholeInUTF16)
{
    // Mixes Cyrillic, accented letters and a character that takes two UTF-16 units, and grows past
    // 300 units, so a name that is cut short or converted through a narrow code page would not
    // compare equal.
    std::u16string Long = u"/home/musician/Сэмплы/";
    while (Long.size() < 300)
        Long += u"Ω音𝄞ü-";
    auto* Target = new TExtraQuickCustomControl(nullptr);
    Target->SetBounds(0, 0, 100, 100);
    std::vector<std::u16string> Names;
    TPoint At;
    Target->SetOnDropFiles([&](TObject&, TStringList& Files, TPoint P) {
        for (int32_t I = 0; I < Files.Count(); ++I)
            Names.push_back(Files.Strings(I));
        At = P;
    });
    Target->Show();
    UpdateWindow(Target->Handle());
    const TDragData Data{{Long, u"/b.wav"}, std::nullopt, {}};
    // The release step carries no position of its own. The {30, 40} expected below is the point of
    // the move before it.
    const std::vector<TDragStep> Steps{{TDragStep::Move, {30, 40}, MK_LBUTTON, 0},
                                       {TDragStep::Release, {}, 0, 0}};
    EXPECT_EQ(FeedIncomingDrag(Data, DROPEFFECT_COPY, Steps), DROPEFFECT_COPY);
    TMsg Msg;
    // Whatever is still queued is dispatched before Names and At are read, so a handler reached
    // through a posted message has run by then.
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
    EXPECT_EQ(Names, (std::vector<std::u16string>{Long, u"/b.wav"}));
    EXPECT_GT(Long.size(), 259u);
    EXPECT_EQ(At, (TPoint{30, 40}));
    delete Target;
}

TEST_F(QuickPaintTest, TouchEventsForControlsThatTakeTouchThemselves)
{
    auto* Box = new TPaintCountBox(*Host, {0, 0, 20, 20}, 0);
    EXPECT_EQ(TouchShiftState() & (ssLeft | ssTouch | ssCommand), TShiftState(ssLeft | ssTouch | ssCommand));
    // Three things must hold together: the control has csTouch, the shift state has ssTouch, and
    // it lacks ssCommand. TouchShiftState() itself includes ssCommand, so a state like it is
    // refused, as in the second case.
    const struct {
        bool TakesTouch;
        TShiftState Shift;
        bool Want;
    } Cases[] = {{true, ssTouch, true}, {true, TShiftState(ssTouch | ssCommand), false}, {true, 0, false},
                 {false, ssTouch, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Shift);
        Box->ControlStyle = C.TakesTouch ? Box->ControlStyle | csTouch : Box->ControlStyle & ~TControlStyle(csTouch);
        EXPECT_EQ(IsTouchEventForControl(*Box, C.Shift), C.Want);
    }
}

TEST_F(QuickPaintTest, QuickCaptureIsReleasedOnlyByItsControl)
{
    auto* A = new TPaintCountBox(*Host, {0, 0, 20, 20}, 0);
    auto* B = new TPaintCountBox(*Host, {30, 0, 50, 20}, 0);
    SetQuickCapture(*A);
    EXPECT_EQ(GetCaptureControl(), A);
    // A release by a control that does not hold the capture must leave the holder's capture alone.
    ReleaseQuickCapture(*B);
    EXPECT_EQ(GetCaptureControl(), A);
    ReleaseQuickCapture(*A);
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(QuickPaintTest, SwitchingToTheMainContextRescalesTheSubtreeOnce)
{
    TGuiServicesScope Services;
    InitDispMetrics();
    MainDispMetrics->SetPPI(144);
    auto* Child = new TPaintCountWindow(Host, {10, 10, 50, 30}, 0, false);
    auto* Box = new TPaintCountBox(*Child, {2, 2, 12, 12}, 0);
    // 144 PPI is 1.5 times 96. The window keeps its corner and only its size grows, 40 x 20 to 60
    // x 30, while the box inside scales in position as well: {2, 2, 12, 12} becomes {3, 3, 18,
    // 18}.
    SetMainDispMetrics(*Child);
    EXPECT_EQ(GetDispMetrics(*Box), MainDispMetrics);
    EXPECT_EQ(Child->BoundsRect(), (TRect{10, 10, 70, 40}));
    EXPECT_EQ(Box->BoundsRect(), (TRect{3, 3, 18, 18}));
    SetMainDispMetrics(*Child); // already there: nothing
    EXPECT_EQ(Child->BoundsRect(), (TRect{10, 10, 70, 40}));
}

TEST_F(QuickPaintTest, ScrollingChildrenMovesOnlyThoseThatScroll)
{
    auto* Moves = new TPaintCountBox(*Host, {10, 10, 20, 20}, 0);
    auto* Fixed = new TPaintCountBox(*Host, {30, 10, 40, 20}, 0);
    Fixed->SetNoScroll(true);
    auto* Aligned = new TPaintCountBox(*Host, {0, 0, 200, 5}, 0);
    Aligned->SetAlign(alTop);
    auto* Window = new TPaintCountWindow(Host, {50, 10, 70, 20}, 0, false);
    Window->Show();
    Paint();

    // A scroll by nothing must not cost a rebuild of the paint list; the real one below has to
    // clear Valid.
    ScrollChildControls(*Host, 0, 0, SWP_NOZORDER);
    EXPECT_EQ(List().Valid, 1);
    // Moving by (5, -3) takes {10, 10, 20, 20} to {15, 7, 25, 17}. The box with NoScroll and the
    // one aligned to the top stay where they are.
    ScrollChildControls(*Host, 5, -3, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(Moves->BoundsRect(), (TRect{15, 7, 25, 17}));
    EXPECT_EQ(Fixed->BoundsRect(), (TRect{30, 10, 40, 20}));
    EXPECT_EQ(Aligned->BoundsRect(), (TRect{0, 0, 200, 5}));
    EXPECT_EQ(Window->BoundsRect(), (TRect{55, 7, 75, 17}));
    EXPECT_EQ(List().Valid, 0);
    // The host paints the window where it now is.
    TPoint Origin{};
    ::ClientToScreen(Window->Handle(), Origin);
    // Taking the difference of the two screen origins keeps the check independent of where the
    // host is on the desktop.
    TPoint HostOrigin{};
    ::ClientToScreen(Host->Handle(), HostOrigin);
    EXPECT_EQ(Origin.X - HostOrigin.X, 55);
    EXPECT_EQ(Origin.Y - HostOrigin.Y, 7);
}

TEST_F(QuickPaintTest, FontsFollowAVectorParentUntilChangedThemselves)
{
    const TFontUnitScope Unit;
    auto* Follows = new TPaintCountBox(*Host, {0, 0, 10, 10}, 0);
    auto* Own = new TPaintCountBox(*Host, {20, 0, 30, 10}, 0);
    auto* Window = new TPaintCountWindow(Host, {40, 0, 60, 10}, 0, false);
    // Only reading the font leaves the control following its parent; setting the height on Own is
    // what ends that.
    Follows->QuickFont();
    Window->QuickFont();
    Own->QuickFont().SetHeight(20);
    EXPECT_FALSE(Own->ParentFont());
    EXPECT_TRUE(Follows->ParentFont());

    // The host's change reaches the followers without counting as one of their own, so ParentFont
    // stays true and their font is still not stored.
    Host->QuickFont().SetHeight(30);
    EXPECT_EQ(Follows->QuickFont().Height(), 30);
    EXPECT_EQ(Window->QuickFont().Height(), 30);
    EXPECT_TRUE(Follows->ParentFont());
    EXPECT_EQ(Own->QuickFont().Height(), 20);
    EXPECT_FALSE(IsQuickFontStored(*Follows));
    EXPECT_TRUE(IsQuickFontStored(*Own));

    // While loading a font change of its own keeps the control following.
    Follows->BeginLoading();
    Follows->QuickFont().SetHeight(12);
    EXPECT_TRUE(Follows->ParentFont());
    // Once loaded it takes the parent's font again.
    Follows->EndLoading();
    EXPECT_EQ(Follows->QuickFont().Height(), 30);
}

TEST_F(QuickPaintTest, LoadedFontWithoutParentFontImportsTheVCLFont)
{
    const TFontUnitScope Unit;
    auto* Box = new TPaintCountBox(*Host, {0, 0, 10, 10}, 0);
    TFont Vcl;
    Vcl.Name = u"Tahoma";
    Vcl.Height = -9;
    Vcl.Style = fsBold;
    // The VCL font is set before loading starts, and the quick font is checked after it ends:
    // Tahoma of height -9 in bold comes out as P_SmallBold.
    Box->SetFont(Vcl);
    Box->BeginLoading();
    Box->QuickFont();
    Box->EndLoading();
    EXPECT_EQ(Box->QuickFont().Name(), "P_SmallBold");
    EXPECT_FALSE(Box->ParentFont());
}

TEST_F(QuickPaintTest, ScalingScalesOwnFontsAndHotMargins)
{
    auto* Box = new TPaintCountBox(*Host, {10, 10, 30, 20}, 0);
    Box->Margins().SetBounds(4, 4, 4, 4);
    Box->SetHotMargins(true);
    Box->QuickFont().SetHeight(11);
    auto* Follows = new TPaintCountBox(*Host, {40, 10, 50, 20}, 0);
    Follows->QuickFont();
    Host->QuickFont().SetHeight(10);
    auto* Window = new TPaintCountWindow(Host, {60, 10, 70, 20}, 0, false);
    Window->QuickFont().SetHeight(9);

    // At 2:1 the 20 x 10 box becomes 40 x 20 and its margins go from 4 to 8, giving {-8, -8, 48,
    // 28}. Own fonts double, but Follows keeps the host's 10, because the host was not scaled.
    Box->ChangeScale(2, 1);
    Follows->ChangeScale(2, 1);
    Window->ChangeScale(2, 1);
    EXPECT_EQ(Box->HotRect(), (TRect{-8, -8, 48, 28}));
    EXPECT_EQ(Box->QuickFont().Height(), 22);
    EXPECT_EQ(Follows->QuickFont().Height(), 10);
    EXPECT_EQ(Window->QuickFont().Height(), 18);
}

TEST_F(QuickPaintTest, CursorChangeShowsAtOnceOnlyOverOrCapturingTheControl)
{
    auto* Under = new TPaintCountBox(*Host, {10, 10, 30, 30}, 0);
    auto* Elsewhere = new TPaintCountBox(*Host, {50, 10, 70, 30}, 0);
    // This point lies in Under and outside Elsewhere. The arrow set next gives a known start, so a
    // change that should not show can be told from one that does.
    const TPoint Over = Host->ClientToScreen({15, 15});
    SetCursorPos(Over.X, Over.Y);
    ::SetCursor(Screen->Cursors(crArrow));

    Elsewhere->SetCursor(crHandPoint);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crArrow));
    Under->SetCursor(crSizeNS);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crSizeNS));

    SetCaptureControl(Elsewhere);
    Under->SetCursor(crSizeWE); // the capture decides, not the point
    EXPECT_EQ(GetCursor(), Screen->Cursors(crSizeNS));
    Elsewhere->SetCursor(crIBeam);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crIBeam));
    SetCaptureControl(nullptr);
}

TEST_F(QuickPaintTest, ForwardedContextMenuReachesTheVCLHandling)
{
    auto* Box = new TPaintCountBox(*Host, {10, 10, 30, 30}, 0);
    TPoint Got{-1, -1};
    Box->OnContextPopup = [&](TObject&, TPoint MousePos, bool& Handled) {
        Got = MousePos;
        Handled = true;
    };
    // The message carries screen coordinates, while the handler must get them in the box's own,
    // {3, 4}. Got starts at {-1, -1} so that a handler that was not called can be recognised.
    const LPARAM At = PointToLParam(Box->ClientToScreen({3, 4}));
    Box->Perform(WM_CONTEXTMENU, 0, At); // no right button on it first: not its menu
    EXPECT_EQ(Got, (TPoint{-1, -1}));
    TMessage Message{WM_CONTEXTMENU, 0, At, 0};
    ForwardContextMenu(*Box, Message);
    EXPECT_EQ(Got, (TPoint{3, 4}));
    EXPECT_EQ(Message.Result, 1);
}

TEST_F(QuickPaintTest, WheelIsForwardedToTheControlUnderThePoint)
{
    auto* Caller = new TPaintCountBox(*Host, {0, 0, 40, 40}, 0);
    auto* Other = new TPaintCountBox(*Host, {50, 0, 90, 40}, 0);
    int32_t Delta = 0;
    TShiftState Shift = 0;
    Other->OnMouseWheel = [&](TObject&, TShiftState S, int32_t D, TPoint, bool& Handled) {
        Delta = D;
        Shift = S;
        Handled = true;
    };
    const struct {
        TPoint At;
        bool AsMessage;
        int32_t WantDelta;
        LRESULT WantResult;
    } Cases[] = {{{60, 10}, false, -120, 1}, {{60, 10}, true, -120, 1}, {{10, 10}, false, 0, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.AsMessage);
        Delta = 0;
        Shift = 0;
        // The wheel delta sits in the high word and the keys in the low one. Going through
        // uint16_t keeps the sign of -120 from spreading into the bits above; the high word is
        // 0xFF88 and reads back as -120.
        TMessage Message{WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16 | MK_SHIFT,
                         PointToLParam(Host->ClientToScreen(C.At)), 0};
        ForwardMouseWheel(*Caller, Message, C.AsMessage);
        EXPECT_EQ(Delta, C.WantDelta);
        EXPECT_EQ(Message.Result, C.WantResult);
        EXPECT_EQ(bool(Shift & ssShift), C.WantDelta != 0);
    }
}

TEST_F(QuickPaintTest, TranslatedGesturesArriveInTheTargetsCoordinates)
{
    auto* Source = new TPaintCountBox(*Host, {10, 10, 40, 40}, 0);
    auto* Target = new TPaintCountBox(*Host, {50, 20, 90, 60}, 0);
    TGestureEventInfo Got;
    Target->OnGesture = [&](TObject&, const TGestureEventInfo& Info, bool& Handled) {
        Got = Info;
        Handled = true;
    };
    // The target comes first, then the source. {5, 5} in the source is {15, 15} in the host, and
    // less the target's corner {50, 20} that is {-35, -5}.
    EXPECT_EQ(MapClientPoint(*Target, *Source, {5, 5}), (TPoint{-35, -5}));
    const struct {
        int32_t Id;
        TPoint WantTap;
    } Cases[] = {{igiPressAndTap, {-30, 0}}, {igiPan, {10, 10}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Id);
        TGestureEventInfo Info;
        Info.GestureID = C.Id;
        Info.Location = {5, 5};
        Info.TapLocation = {10, 10};
        bool Handled = false;
        TranslateGestureInfo(*Target, *Source, Info, Handled);
        EXPECT_TRUE(Handled);
        EXPECT_EQ(Got.Location, (TPoint{-35, -5}));
        EXPECT_EQ(Got.TapLocation, C.WantTap);
    }
}
