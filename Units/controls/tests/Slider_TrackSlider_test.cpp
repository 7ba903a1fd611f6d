#include "Units/controls/Slider_TrackSlider.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/KnobStrip.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "platform/vcl/Menus.h"
#include "testing/TempVelvonaHome.h"

namespace {

using TLog = std::vector<THeadlessBackend::TCursorEvent>;
using TEv = THeadlessBackend::TCursorEvent;

uint32_t Pixel(uint32_t C) { return OpaqueFromTColor(C); }

// A vertical 29 x 200 slider with a 15 x 9 knob at host (20, 20): its rail centre lies at x 15,
// the knob's centre travels 181 pixels from y 9, ticks run left from x 6 and right from x 23.
class TrackSlider : public ::testing::Test {
protected:
    void SetUp() override
    {
        S.SetColor(TColor(0x00607080));
        S.SetBmpList(List.get());
        S.OnChange = [this](TObject&) { Changes.push_back(S.Position()); };
        S.OnRelease = [this](TObject&) { ++Releases; };
        Kit.Pump();
    }
    // The knob's centre along the axis.
    int32_t KnobCentre() const { return S.Knob->Top() + 4; }
    TBevelCol Shade() const
    {
        TBevelCol B;
        InitColorShade(B, 0x00607080, 86);
        return B;
    }

    // Lets go of the mouse where it is, without a move first.
    static void LetGo()
    {
        FeedMouseButton(VK_LBUTTON, false, TPointerKind::Mouse);
        TControlKit::Pump();
    }

    TControlKit Kit;
    std::unique_ptr<TDIBmpList> List = KnobStrip(15, 9);
    TTrackSlider& S = Kit.Place<TTrackSlider>({20, 20, 49, 220}, nullptr);
    TTrackSlider& Elsewhere = Kit.Place<TTrackSlider>({300, 20, 329, 220}, nullptr); // takes the focus away
    std::vector<int32_t> Changes;
    int32_t Releases = 0;
};

} // namespace

TEST_F(TrackSlider, StartsWithTheDefaultsAndLaysTheKnobOnTheRail)
{
    TTrackSlider Loose(nullptr);
    EXPECT_EQ(Loose.Min(), 0);
    EXPECT_EQ(Loose.Max(), 1000);
    EXPECT_EQ(Loose.Position(), 0);
    EXPECT_EQ(Loose.DefaultPosition(), 2147483647);
    EXPECT_EQ(Loose.LineSize(), 10);
    EXPECT_EQ(Loose.PageSize(), 100);
    EXPECT_EQ(Loose.Frequency(), 50);
    EXPECT_EQ(Loose.nBigTicks(), 3);
    EXPECT_EQ(Loose.Orientation(), trVertical);
    EXPECT_EQ(Loose.TickMarks(), tmBoth);
    EXPECT_EQ(Loose.RepeatFreq(), 60);
    EXPECT_EQ(Loose.UpdateFreq(), 0);
    EXPECT_EQ(Loose.SideGap(), 5);
    EXPECT_TRUE(Loose.CanGetFocus());
    EXPECT_TRUE(Loose.FocusOnClick());
    EXPECT_FALSE(Loose.KnobPressed());
    EXPECT_EQ(Loose.Knob->Cursor(), crHandPoint);

    EXPECT_EQ(S.MoveRange, 181);
    EXPECT_EQ(S.RailYGap, 9);
    EXPECT_EQ(S.KnobSize, 9);
    EXPECT_EQ(S.Knob->BoundsRect(), (TRect{7, 5, 22, 14}));
    S.SetPosition(1000);
    EXPECT_EQ(S.Knob->Top(), 186);
    S.SetPosition(333); // 333 x 181 / 1000 = 60.27
    EXPECT_EQ(KnobCentre(), 9 + 60);

    // The rail keeps away from the side with ticks; a new orientation drops the images.
    for (auto [Marks, Left] : {std::pair{tmTopLeft, 18 - 8}, std::pair{tmBottomRight, 11 - 8}, std::pair{tmBoth, 7}}) {
        S.SetTickMarks(Marks);
        EXPECT_EQ(S.Knob->Left(), Left) << int(Marks);
    }
    S.SetOrientation(trHorizontal);
    EXPECT_EQ(S.BmpList(), nullptr);
}

TEST_F(TrackSlider, LiesAlongXWhenHorizontal)
{
    auto Strip = KnobStrip(9, 15);
    auto& H = Kit.Place<TTrackSlider>({60, 240, 260, 269}, nullptr);
    H.SetColor(TColor(0x00607080));
    H.SetOrientation(trHorizontal);
    H.SetBmpList(Strip.get());
    H.SetPosition(500);
    EXPECT_EQ(H.Knob->BoundsRect(), (TRect{96, 7, 105, 22}));
    const TBevelCol B = Shade();
    const auto Shown = Kit.Shown(H);
    EXPECT_EQ(Shown->ReadPixel(9, 0), Pixel(B.BRColor)); // the long tick at Min, above
    EXPECT_EQ(Shown->ReadPixel(8, 0), Pixel(B.TLColor));
    EXPECT_EQ(Shown->ReadPixel(9, 28), Pixel(B.BRColor)); // and below
    EXPECT_EQ(Shown->ReadPixel(50, 14), 0xFF000000u);     // the rail

    std::vector<int32_t> Seen;
    H.OnChange = [&](TObject&) { Seen.push_back(H.Position()); };
    Kit.MouseDown(*H.Knob, {4, 7});
    Kit.MouseMove(H, {100, 14});
    Kit.MouseMove(H, {150, 20}); // across the axis nothing counts
    LetGo();
    Kit.Press(VK_RIGHT);
    Kit.Click(H, {195, 3});
    EXPECT_EQ(Seen, (std::vector<int32_t>{503, 779, 789, 889}));
}

TEST_F(TrackSlider, PaintsTwentyOneTwoToneTicksASideAndASunkenBlackRail)
{
    const TBevelCol B = Shade();
    const auto Shown = Kit.Shown(S);
    ASSERT_EQ(Shown->Width(), 29);
    // Rows with a tick: the short ones reach x 3 on the left and x 26 on the right, the long
    // ones x 0 and x 28; the dark line lies one pixel up and one pixel inward.
    std::vector<int32_t> Short, Long, ShortRight, LongRight;
    for (int32_t y = 0; y < 200; ++y) {
        if (Shown->ReadPixel(3, y) == Pixel(B.BRColor)) {
            Short.push_back(y);
            EXPECT_EQ(Shown->ReadPixel(2, y - 1), Pixel(B.TLColor)) << y;
            EXPECT_EQ(Shown->ReadPixel(6, y), Pixel(B.BRColor)) << y;
        }
        if (Shown->ReadPixel(0, y) == Pixel(B.BRColor))
            Long.push_back(y);
        if (Shown->ReadPixel(26, y) == Pixel(B.BRColor))
            ShortRight.push_back(y);
        if (Shown->ReadPixel(28, y) == Pixel(B.BRColor))
            LongRight.push_back(y);
    }
    ASSERT_EQ(Short.size(), 21u);
    EXPECT_EQ(Short.front(), 9);
    EXPECT_EQ(Short[1], 18);
    EXPECT_EQ(Short.back(), 190);
    EXPECT_EQ(Long, (std::vector<int32_t>{9, 54, 99, 144, 190}));
    EXPECT_EQ(ShortRight, Short);
    EXPECT_EQ(LongRight, Long);

    // The rail: x 13..15 from y 6 (under the knob) to 192, dark top-left, light bottom-right,
    // black inside.
    EXPECT_EQ(Shown->ReadPixel(13, 100), Pixel(B.TLColor));
    EXPECT_EQ(Shown->ReadPixel(13, 192), Pixel(B.BRColor));
    EXPECT_EQ(Shown->ReadPixel(14, 100), 0xFF000000u);
    EXPECT_EQ(Shown->ReadPixel(15, 100), Pixel(B.BRColor));
    EXPECT_EQ(Shown->ReadPixel(14, 192), Pixel(B.BRColor));
    EXPECT_EQ(Shown->ReadPixel(14, 193), Pixel(B.Color));

    // Ticks on one side only, the rail moved away from them: at x 18 the long ticks run left
    // from x 9 to 3, at x 11 right from x 19 to 25.
    S.SetTickMarks(tmTopLeft);
    auto Left = Kit.Shown(S);
    S.SetTickMarks(tmBottomRight);
    auto Right = Kit.Shown(S);
    for (int32_t y : Long) {
        EXPECT_EQ(Left->ReadPixel(3, y), Pixel(B.BRColor)) << y;
        EXPECT_EQ(Left->ReadPixel(2, y), Pixel(B.Color)) << y;
        EXPECT_EQ(Left->ReadPixel(25, y), Pixel(B.Color)) << y;
        EXPECT_EQ(Right->ReadPixel(25, y), Pixel(B.BRColor)) << y;
        EXPECT_EQ(Right->ReadPixel(26, y), Pixel(B.Color)) << y;
        EXPECT_EQ(Right->ReadPixel(2, y), Pixel(B.Color)) << y;
    }
}

TEST_F(TrackSlider, FramesItselfBrighterOrDarkerWhileFocused)
{
    const TBevelCol B = Shade();
    EXPECT_EQ(Kit.Shown(S)->ReadPixel(10, 0), Pixel(B.Color));
    Kit.Focus(S);
    // Luminance weight of 0x607080: (0x80 x 19595 + 0x70 x 38470 + 0x60 x 7471) x -60 / 2^24,
    // -26.9 truncated.
    const uint32_t Focused = BrightenColor(B.Color, -26);
    EXPECT_EQ(Kit.Shown(S, false)->ReadPixel(10, 0), Pixel(Focused)); // drawn at once
    EXPECT_EQ(Kit.Shown(S)->ReadPixel(0, 150), Pixel(Focused));
    EXPECT_EQ(Kit.Shown(S)->ReadPixel(1, 150), Pixel(B.Color));
    Kit.Focus(Elsewhere);
    EXPECT_EQ(Kit.Shown(S, false)->ReadPixel(10, 0), Pixel(B.Color));
    EXPECT_EQ(Releases, 0); // no key had moved it
}

TEST_F(TrackSlider, LooksAsReviewedAtRestPressedAndDisabled)
{
    TDIB Picture(3 * 29, 200, 32, true);
    auto Take = [&](int32_t X) { Kit.Shown(S)->DrawPart(Picture, X, 0, {0, 0, 29, 200}); };
    S.SetPosition(400);
    Take(0);
    Kit.MouseDown(*S.Knob, {7, 4});
    ASSERT_TRUE(S.KnobPressed());
    Take(29);
    Kit.MouseUp(*S.Knob, {7, 4});
    Kit.Focus(Elsewhere);
    S.SetEnabled(false);
    Kit.Pump();
    Take(58);
    ExpectDIBGolden(Picture, VN_TEST_DATA "/TrackSlider.png", 0);
}

TEST_F(TrackSlider, KeysStepConsumeTheKeyAndReleaseOnKeyUp)
{
    std::vector<uint16_t> SeenDown;
    S.OnKeyDown = [&](TObject&, uint16_t& Key, TShiftState) { SeenDown.push_back(Key); };
    Kit.Focus(S);
    S.SetPosition(500);
    const struct {
        uint16_t Key;
        int32_t Value;
        bool Releases;
    } Keys[] = {
        {VK_NEXT, 600, true}, {VK_PRIOR, 500, true}, {VK_DOWN, 510, true}, {VK_RIGHT, 520, true},
        {VK_UP, 510, true},   {VK_LEFT, 500, true},  {VK_END, 1000, true}, {VK_HOME, 0, true},
        {VK_INSERT, 500, false},
    };
    for (const auto& K : Keys) {
        const int32_t Before = Releases;
        Changes.clear();
        SeenDown.clear();
        Kit.Press(K.Key);
        EXPECT_EQ(S.Position(), K.Value) << K.Key;
        EXPECT_EQ(Changes, (std::vector<int32_t>{K.Value})) << K.Key;
        EXPECT_EQ(SeenDown, (std::vector<uint16_t>{0})) << K.Key;
        EXPECT_EQ(Releases - Before, K.Releases ? 1 : 0) << K.Key;
    }
    // Insert's key-up releases nothing, so the focus leaving does.
    EXPECT_TRUE(S.KeyMoved);
    Kit.Focus(Elsewhere);
    EXPECT_EQ(Releases, 9);
    // Clamped at the ends: no change, no event.
    Kit.Focus(S);
    S.SetPosition(1000);
    Changes.clear();
    Kit.Press(VK_NEXT);
    EXPECT_TRUE(Changes.empty());
    // Other keys pass; the dialog code asks for arrows and characters.
    SeenDown.clear();
    Kit.Press('A');
    EXPECT_EQ(SeenDown, (std::vector<uint16_t>{'A'}));
    EXPECT_EQ(SendMessage(S.Handle(), WM_GETDLGCODE, 0, 0), 129);
    // Without focus keys the keys are left alone.
    S.SetCanGetFocus(false);
    SeenDown.clear();
    Kit.Press(VK_HOME);
    EXPECT_EQ(S.Position(), 1000);
    EXPECT_EQ(SeenDown, (std::vector<uint16_t>{VK_HOME}));
}

TEST_F(TrackSlider, ATrackPressPagesAtOnceAndEverySixtyMillisecondsThenJumpsUnderThePointer)
{
    // The knob's centre at y 9; a page is 18 pixels. Held at y 100 (value 503 under it).
    Kit.MouseDown(S, {3, 100});
    EXPECT_EQ(Changes, (std::vector<int32_t>{100}));
    EXPECT_TRUE(S.Focused());
    Kit.Step(59, 1);
    EXPECT_EQ(Changes.size(), 1u);
    Kit.Step(1, 1);
    EXPECT_EQ(Changes, (std::vector<int32_t>{100, 200}));
    Kit.Step(180, 1);
    EXPECT_EQ(Changes, (std::vector<int32_t>{100, 200, 300, 400, 500}));
    Kit.Step(60, 1); // within a page: under the pointer, (100 - 9) x 1000 / 181 rounded
    EXPECT_EQ(Changes.back(), 503);
    EXPECT_EQ(KnobCentre(), 100);
    Kit.Step(600, 1);
    EXPECT_EQ(Changes.back(), 503);
    EXPECT_EQ(Releases, 0);
    Kit.MouseUp(S, {3, 100});
    EXPECT_EQ(Releases, 1); // the capture went
    const size_t Held = Changes.size();
    Kit.Step(600, 1);
    EXPECT_EQ(Changes.size(), Held); // the repeat stopped

    // Upward from the other end; a capture taken away stops it at once.
    S.SetPosition(1000);
    Changes.clear();
    Kit.MouseDown(S, {3, 20});
    Kit.Step(60, 1);
    EXPECT_EQ(Changes, (std::vector<int32_t>{900, 800}));
    ReleaseCapture();
    Kit.Pump();
    EXPECT_EQ(Releases, 2);
    Kit.Step(600, 1);
    EXPECT_EQ(Changes.size(), 2u);
    Kit.MouseUp(S, {3, 20});
}

TEST_F(TrackSlider, KnobDragHidesThePointerKeepsTheGrabAndTruncates)
{
    // Grabbed 2 pixels below its centre, the knob's top follows the pointer; the value is
    // Min + ((top + 4 - 9) x 1000 + 90) div 181, truncated toward zero, then clamped.
    const struct {
        int32_t PointerY; // in the slider
        int32_t Value;
    } Moves[] = {{50, 215}, {51, 221}, {120, 602}, {12, 6}, {11, 0}, {-40, 0}, {198, 1000}, {400, 1000}, {101, 497}};
    Kit.MouseDown(*S.Knob, {7, 6});
    EXPECT_EQ(S.Knob->HitPos, 2);
    EXPECT_EQ(TControlKit::TakeCursorLog(), (TLog{{TEv::Hide, Kit.ScreenOf(S, {14, 11})}}));
    for (const auto& M : Moves) {
        Kit.MouseMove(S, {14, M.PointerY});
        EXPECT_EQ(S.Position(), M.Value) << M.PointerY;
        // Placed back by the value it lands under the grab, except past the ends.
        const int32_t Top = M.Value == 0 ? 5 : M.Value == 1000 ? 186 : M.PointerY - 6;
        EXPECT_EQ(S.Knob->Top(), Top) << M.PointerY;
    }
    EXPECT_EQ(Changes.size(), 7u);
    EXPECT_EQ(Releases, 0);
    Kit.MouseUp(S, {14, 101});
    EXPECT_FALSE(S.KnobPressed());
    EXPECT_EQ(Releases, 1);
    EXPECT_EQ(Changes.size(), 7u); // nothing owed
    Kit.MouseMove(S, {3, 150}); // the next cursor update shows it again
    const TLog After = TControlKit::TakeCursorLog();
    ASSERT_FALSE(After.empty());
    EXPECT_EQ(After.back().Kind, TEv::Show);
}

TEST_F(TrackSlider, ADragThatRestsForUpdateFreqReportsOnceMore)
{
    S.SetUpdateFreq(200);
    Kit.MouseDown(*S.Knob, {7, 4});
    Kit.MouseMove(S, {14, 100});
    ASSERT_EQ(Changes.size(), 1u);
    Kit.Step(199, 1);
    EXPECT_EQ(Changes.size(), 1u);
    Kit.Step(1, 1);
    EXPECT_EQ(Changes, (std::vector<int32_t>{Changes[0], Changes[0]}));
    Kit.Step(1000, 1);
    EXPECT_EQ(Changes.size(), 2u); // once
    LetGo();
    EXPECT_EQ(Changes.size(), 2u); // nothing owed

    // A move just before the release leaves one owed: the release pays it.
    Kit.MouseDown(*S.Knob, {7, 4});
    Kit.MouseMove(S, {14, 120});
    Kit.Step(100, 1);
    LetGo();
    EXPECT_EQ(Changes.size(), 4u);
    EXPECT_EQ(Changes[3], Changes[2]);
    Kit.Step(1000, 1);
    EXPECT_EQ(Changes.size(), 4u);
}

TEST_F(TrackSlider, RightClickOrAltClickResets)
{
    S.SetDefaultPosition(250);
    S.SetPosition(800);
    Kit.Click(S, {3, 150}, VK_RBUTTON);
    EXPECT_EQ(S.Position(), 250);
    EXPECT_EQ(Changes, (std::vector<int32_t>{250}));
    // The reset's own release, then the click's capture ending.
    EXPECT_EQ(Releases, 2);

    S.SetPosition(800);
    TControlKit::TakeCursorLog();
    Kit.Key(VK_MENU, true);
    Kit.Click(*S.Knob, {7, 4});
    Kit.Key(VK_MENU, false);
    EXPECT_EQ(S.Position(), 250);
    EXPECT_FALSE(S.KnobPressed());
    for (const TEv& E : TControlKit::TakeCursorLog())
        EXPECT_NE(E.Kind, TEv::Hide); // no drag began

    // Without a default only the release.
    S.SetDefaultPosition(2147483647);
    Changes.clear();
    Releases = 0;
    Kit.Click(*S.Knob, {7, 4}, VK_RBUTTON);
    EXPECT_EQ(S.Position(), 250);
    EXPECT_TRUE(Changes.empty());
    EXPECT_GE(Releases, 1);

    // With a popup menu the right button is the menu's.
    TPopupMenu Menu(nullptr);
    S.SetPopupMenu(&Menu);
    S.SetDefaultPosition(0);
    Releases = 0;
    std::vector<TMouseButton> Downs;
    S.OnMouseDown = [&](TObject& Sender, TMouseButton Button, TShiftState, int32_t, int32_t) {
        EXPECT_EQ(&Sender, &S);
        Downs.push_back(Button);
    };
    Kit.MouseDown(*S.Knob, {7, 4}, VK_RBUTTON);
    Kit.MouseMove(S, {14, 150}); // no drag for the right button
    Kit.MouseUp(S, {14, 150}, VK_RBUTTON);
    Kit.Pump();
    EXPECT_EQ(S.Position(), 250);
    EXPECT_EQ(Downs, (std::vector<TMouseButton>{TMouseButton::mbRight}));
    S.SetPopupMenu(nullptr);
}

TEST_F(TrackSlider, PositionMovesTheKnobQuietlyPositionNoUpdateMovesNothing)
{
    S.SetPosition(2000);
    EXPECT_EQ(S.Position(), 1000);
    EXPECT_EQ(S.Knob->Top(), 186);
    S.SetPosition_NoUpdate(0);
    EXPECT_EQ(S.Position(), 0);
    EXPECT_EQ(S.Knob->Top(), 186);
    S.SetMin(100); // the range writers move nothing either
    EXPECT_EQ(S.Position(), 0);
    S.SetPosition(-5);
    EXPECT_EQ(S.Position(), 100);
    EXPECT_EQ(S.Knob->Top(), 5);
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(Releases, 0);
}

TEST_F(TrackSlider, AShortSliderWithLimitSettingsDrawsNoTicksAndIgnoresDrags)
{
    auto Big = KnobStrip(15, 15);
    auto& Short = Kit.Place<TTrackSlider>({100, 20, 129, 40}, nullptr);
    Short.SetColor(TColor(0x00607080));
    Short.SetBmpList(Big.get());
    EXPECT_LE(Short.MoveRange, 0);
    Short.SetPosition(300);
    std::vector<int32_t> Changed;
    Short.OnChange = [&](TObject&) { Changed.push_back(Short.Position()); };
    Kit.Drag(*Short.Knob, {7, 7}, {7, 15});
    Kit.Click(Short, {3, 18});
    Kit.Step(200, 1);
    EXPECT_EQ(Short.Position(), 300);
    Short.SetFrequency(0);
    Short.SetnBigTicks(-1);
    Short.SetMin(10);
    Short.SetMax(-10);
    Short.SetPosition(0);
    EXPECT_EQ(Short.Position(), -10); // every value becomes Max
    Kit.Press(VK_HOME);
    EXPECT_EQ(Short.Position(), -10);
    EXPECT_EQ(Changed, (std::vector<int32_t>{}));
    const auto Blank = Kit.Shown(Short);
    // Also no ticks where the range gives fewer than one (b + 1 < 1 with Frequency 1); a range
    // shorter than one interval still ticks both ends.
    for (auto [Frequency, nBig, Ticks] : {std::tuple{0, 3, false}, {50, -1, false}, {1, 0, false}, {50, 3, true}}) {
        Short.SetFrequency(Frequency);
        Short.SetnBigTicks(nBig);
        auto Shown = Kit.Shown(Short);
        bool Any = false;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 7; ++x)
                Any |= Shown->ReadPixel(x, y) != Blank->ReadPixel(x, y);
        EXPECT_EQ(Any, Ticks) << Frequency << " " << nBig;
    }
}

TEST_F(TrackSlider, KeepsItsPositionInTheSettingsStoreWithoutAChangeEvent)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(u"Software\\Quorvane\\Velvona 12");
    S.SetName(u"Pitch");
    S.SetPosition(420);
    TValueControl* const Written[] = {&S};
    ControlsFromToReg(Written, Ini, "Values", true);
    Elsewhere.SetName(u"Pitch");
    bool Changed = false;
    Elsewhere.OnChange = [&](TObject&) { Changed = true; };
    TValueControl* const Read[] = {&Elsewhere};
    ControlsFromToReg(Read, Ini, "Values", false);
    EXPECT_EQ(Elsewhere.Position(), 420);
    EXPECT_FALSE(Changed);
}
