/*
 * Drives a quick button with mouse, touch, accelerator keys and direct messages, and reads back
 * its down flag, click count, effect step and measures. The fixtures place one button in a control
 * kit and count clicks through OnClick; the effect fixture also gives it a blend effect and
 * advances the kit's clock in 16-ms ticks, so an animation's length is counted and not waited for.
 * The sizing tests set options before the glyph, because the glyph's arrival is what resizes the
 * button.
 */
#include "Units/controls/MyTransBtn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/TouchScreen.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/Application.h"
#include "platform/win/Touch.h"

namespace {

// A 32 x 32 button at (10, 10) of the kit's host, counting its clicks.
class QuickBtn : public ::testing::Test {
protected:
    void SetUp() override
    {
        B.OnClick = [this](TObject&) { ++Clicks; };
    }
    char Look() const { return B.Down() ? 'D' : 'u'; }
    // Kit must stay declared before B: members are initialised in declaration order, and B's
    // initialiser already calls Kit.Place.
    TControlKit Kit;
    TCustomQuickBtn& B = Kit.Place<TCustomQuickBtn>({10, 10, 42, 42}, nullptr);
    int32_t Clicks = 0;
};

// Points are in the button's own coordinates, so {16, 16} is the centre of its 32 x 32 area and
// {120, 90} lies beyond it on both axes.
constexpr TPoint Inside{16, 16};
constexpr TPoint Outside{120, 90};

} // namespace

// Each sequence runs twice from an up button; the down flag is read after every step.
TEST_F(QuickBtn, PressTable)
{
    // In presses and releases inside, Out releases after leaving, OutBack leaves and returns
    // before the release.
    enum TSeq { In, Out, OutBack };
    struct TCase {
        const char* What;
        TTransBtnOptions Options;
        TTransBtnOptions2 Options2;
        TSeq Seq;
        // One letter per step, D for down and u for up. A round of In gives two letters, Out three
        // and OutBack four, so the two rounds make strings of 4, 6 and 8.
        const char* Trace;
        // The total of both rounds. "direct click, out" still counts 2 although neither release is
        // inside, so there the click does not wait for the release.
        int32_t Clicks;
    } Cases[] = {
        {"momentary, inside", 0, 0, In, "DuDu", 2},
        {"momentary, out", 0, 0, Out, "DuuDuu", 0},
        {"momentary, out and back", 0, 0, OutBack, "DuDuDuDu", 2},
        {"stay down, inside", 0, tbStayDown, In, "DDuu", 2},
        {"stay down, out", 0, tbStayDown, Out, "DuuDuu", 0},
        {"stay down, out and back", 0, tbStayDown, OutBack, "DuDDuDuu", 2},
        {"on over, inside", tbOnOver, 0, In, "DDuu", 2},
        {"on over, out", tbOnOver, 0, Out, "DuuDuu", 0},
        {"no lost focus, out", tbNoLostFocus, 0, Out, "DDuDDu", 2},
        {"no release, inside", tbNoRelease, 0, In, "DuDu", 2},
        {"direct click, inside", tbDirectClick, 0, In, "DuDu", 2},
        {"direct click, out", tbDirectClick, 0, Out, "DuuDuu", 2},
        {"direct click stay down, inside", tbDirectClick, tbStayDown, In, "DDuu", 2},
        {"direct click stay down, out", tbDirectClick, tbStayDown, Out, "DDDuuu", 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // The cases share one button, so the state left by the previous case is cleared first.
        B.SetDown_NoAnim(false);
        B.SetOptions(C.Options);
        B.SetOptions2(C.Options2);
        Clicks = 0;
        std::string Trace;
        // The second round starts from the state the first one left, which is what shows a toggle:
        // "stay down, inside" reads DD in round one, then uu in round two as the next press lifts
        // the button.
        for (int Round = 0; Round < 2; ++Round) {
            Kit.MouseDown(B, Inside);
            Trace += Look();
            if (C.Seq != In) {
                Kit.MouseMove(B, Outside);
                Trace += Look();
            }
            if (C.Seq == OutBack) {
                Kit.MouseMove(B, Inside);
                Trace += Look();
            }
            Kit.MouseUp(B, C.Seq == Out ? Outside : Inside);
            Trace += Look();
            // This move adds no letter. It takes the pointer off the button, so that the next
            // round or case does not begin with a hover, which matters for tbOnOver.
            Kit.MouseMove(B, Outside);
        }
        EXPECT_EQ(Trace, C.Trace);
        EXPECT_EQ(Clicks, C.Clicks);
    }
}

// A button already down that the mouse may not release: presses change nothing, fire nothing.
TEST_F(QuickBtn, NoReleaseKeepsADownButton)
{
    B.SetOptions(tbNoRelease);
    B.SetDown_NoAnim(true);
    Kit.Click(B, Inside);
    Kit.Drag(B, Inside, Outside);
    EXPECT_TRUE(B.Down());
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

namespace {

// Each 16-ms tick moves a press by 16 x 85 = 1360 and a release by 16 x 64 = 1024.
class QuickBtnFX : public QuickBtn {
protected:
    // The override hides the base SetUp, so it is called by hand to keep the click counter
    // attached.
    void SetUp() override
    {
        QuickBtn::SetUp();
        B.SetFXType(FX_Blend);
    }
    void Ticks(int32_t N) { Kit.Step(uint32_t(N) * 16); }
    // Looks at the whole clock, not at one button, so it is meaningful only while nothing else in
    // the kit animates.
    bool Connected() { return !Kit.Clock().Connected.empty(); }
};

} // namespace

TEST_F(QuickBtnFX, PressAndReleaseRunTheirCourseThenLetTheClockGo)
{
    Kit.MouseDown(B, Inside);
    // Nine ticks give 9 x 1360 = 12240, still short of FXFull; the tenth would make 13600 and the
    // step stops at FXFull.
    Ticks(9);
    EXPECT_LT(B.FXStep(), FXFull);
    Ticks(1);
    EXPECT_EQ(B.FXStep(), FXFull);
    // The press gets one spare tick before the clock is checked; the release below is checked
    // right after the tick that reaches 0.
    Ticks(1);
    EXPECT_FALSE(Connected());
    Kit.MouseUp(B, Inside);
    // Eleven ticks take off 11 x 1024 = 11264, which leaves a rest; the twelfth brings it to 12288
    // and the step to 0.
    Ticks(11);
    EXPECT_GT(B.FXStep(), 0);
    Ticks(1);
    EXPECT_EQ(B.FXStep(), 0);
    EXPECT_FALSE(Connected());
}

TEST_F(QuickBtnFX, BlinkOnPressStopsAtTheNextExtremeAfterTheRelease)
{
    B.SetFXBlink(FX_BlinkOnPress);
    B.SetOptions2(tbStayDown);
    B.SetDown(true);
    bool SawTop = false, SawBottom = false;
    // 60 ticks are 960 ms, time enough to meet both ends. The flags collect them over the whole
    // run because the test does not fix the tick at which either comes.
    for (int I = 0; I < 60; ++I) {
        Ticks(1);
        SawTop |= B.FXStep() == FXFull;
        SawBottom |= B.FXStep() == 0;
    }
    EXPECT_TRUE(SawTop && SawBottom);
    EXPECT_TRUE(Connected());
    B.SetDown(false);
    // Twelve ticks are the length of a full release, so they suffice from whatever height the
    // blink had when the button went up.
    Ticks(12);
    EXPECT_EQ(B.FXStep(), 0);
    EXPECT_FALSE(Connected());
    // The further ticks prove that the blink has ended and does not climb again from 0.
    Ticks(30);
    EXPECT_EQ(B.FXStep(), 0);
}

TEST_F(QuickBtnFX, OnOverFollowsTheHover)
{
    // With FX_OnOver the hover alone drives the effect. It takes the same ten ticks in and twelve
    // out as a press and release, while the button itself stays up.
    B.SetFXWhen(FX_OnOver);
    Kit.MouseMove(B, Inside);
    EXPECT_TRUE(B.MouseInside());
    Ticks(10);
    EXPECT_EQ(B.FXStep(), FXFull);
    EXPECT_FALSE(B.Down());
    Kit.MouseMove(B, Outside);
    EXPECT_FALSE(B.MouseInside());
    Ticks(12);
    EXPECT_EQ(B.FXStep(), 0);
    EXPECT_FALSE(Connected());
}

TEST_F(QuickBtnFX, WithoutAnimationTheEndLookComesAtOnce)
{
    TCustomQuickBtn Loose(nullptr); // no parent window
    Loose.SetFXType(FX_Blend);
    // Without a parent window the flash is dropped: the step stays 0 and no pressed effect is left
    // pending.
    Loose.Flash(true);
    EXPECT_EQ(Loose.FXStep(), 0);
    EXPECT_FALSE(Loose.FXPressed());

    FancyAnimationsLevel = 0;
    Kit.MouseDown(B, Inside);
    EXPECT_EQ(B.FXStep(), FXFull);
    EXPECT_FALSE(Connected());
    Kit.MouseUp(B, Inside);
    EXPECT_EQ(B.FXStep(), 0);
    // The level is a global that later tests read too, so it goes back to 2. The EXPECT checks
    // above do not leave the test early, so this line is reached even when one fails.
    FancyAnimationsLevel = 2;
}

TEST_F(QuickBtnFX, TheArrowFlashFadesOut)
{
    // With the blend switched off, the arrow's own flash is the only thing that can hold the
    // clock. It runs downwards, from 1 at the press to 0.
    B.SetFXType(FX_None);
    B.SetOptions(tbDownArrow);
    B.SetDown(true);
    EXPECT_EQ(B.ArrowFXStep(), 1.0f);
    Ticks(10);
    EXPECT_GT(B.ArrowFXStep(), 0.0f);
    EXPECT_LT(B.ArrowFXStep(), 1.0f);
    Kit.Step(2000);
    EXPECT_EQ(B.ArrowFXStep(), 0.0f);
    EXPECT_FALSE(Connected());
}

TEST_F(QuickBtnFX, ButtonFreedMidEffectLeavesNothingOnTheClock)
{
    // Made with new and not by the kit, because the test itself has to delete it in the middle of
    // the effect.
    auto* Doomed = new TCustomQuickBtn(nullptr);
    Doomed->SetBounds(50, 50, 32, 32);
    Doomed->SetParent(&Kit.Host());
    Doomed->SetFXType(FX_Blend);
    Doomed->SetDown(true);
    // Three ticks are 3 x 1360 = 4080, well short of the end, so the effect is surely still
    // running when the button goes.
    Ticks(3);
    ASSERT_TRUE(Connected());
    delete Doomed;
    EXPECT_FALSE(Connected());
    // Running the clock on would call into the freed button if it were still connected.
    Ticks(20);
}

namespace {

// In a key message's lParam, bit 30 says that the key was already down before the message.
LPARAM RepeatBit = LPARAM(1) << 30;

} // namespace

TEST_F(QuickBtn, Accelerators)
{
    struct TCase {
        const char* What;
        // 255 switches accelerators off, the caption's included. With another value the letter
        // after a single & in the caption answers too, in either case: 'g' fits &Go.
        uint8_t AccelKey;
        const char16_t* Caption;
        char16_t Key;
        LPARAM KeyData;
        bool Enabled;
        // Serves as the message's answer and as the expected click count: one handled key is one
        // click.
        LRESULT Handled;
    } Cases[] = {
        {"the key", 'K', u"", 'K', 0, true, 1},
        {"the caption's", 'K', u"&Go", 'g', 0, true, 1},
        {"255: no key", 255, u"", 255, 0, true, 0},
        {"255: no caption", 255, u"&Go", 'g', 0, true, 0},
        {"&& is none", 'K', u"A&&B", 'b', 0, true, 0},
        {"a repeat", 'K', u"", 'K', RepeatBit, true, 0},
        {"disabled", 'K', u"", 'K', 0, false, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Clicks = 0;
        B.SetAccelKey(C.AccelKey);
        B.SetCaption(C.Caption);
        B.SetEnabled(C.Enabled);
        EXPECT_EQ(B.Perform(CM_DIALOGCHAR, C.Key, C.KeyData), C.Handled);
        EXPECT_EQ(Clicks, int32_t(C.Handled));
        EXPECT_FALSE(B.Down());
    }
}

TEST_F(QuickBtn, AcceleratorIgnoredUnderACaptureAndTogglingAStayDownButton)
{
    B.SetAccelKey('K');
    // The held press keeps the mouse capture, and during it the key is left unhandled.
    Kit.MouseDown(B, Inside);
    EXPECT_EQ(B.Perform(CM_DIALOGCHAR, 'K', 0), 0);
    Kit.MouseUp(B, Outside);
    Clicks = 0;
    B.SetOptions2(tbStayDown);
    EXPECT_EQ(B.Perform(CM_DIALOGCHAR, 'K', 0), 1);
    EXPECT_TRUE(B.Down());
    EXPECT_EQ(B.Perform(CM_DIALOGCHAR, 'K', 0), 1);
    EXPECT_FALSE(B.Down());
    EXPECT_EQ(Clicks, 2);
    B.SetAccelKey('k');
    // Typed: the application's loop hands the character to the form, which asks its controls.
    FeedKey('K', true);
    FeedKey('K', false);
    Application->ProcessMessages();
    EXPECT_TRUE(B.Down());
    EXPECT_EQ(Clicks, 3);
}

TEST_F(QuickBtn, AMenuOnTheLeftButtonRefusesDirectTouch)
{
    TPopupMenu Menu(nullptr);
    EXPECT_EQ(B.Perform(WM_REFUSETOUCH), 0);
    // Menu is a local and dies before the fixture's button, so the test detaches it again at its
    // end.
    B.SetPopupMenu(&Menu);
    EXPECT_EQ(B.Perform(WM_REFUSETOUCH), 0); // the right button opens it
    B.SetPopupButton(TMouseButton::mbLeft);
    EXPECT_EQ(B.Perform(WM_REFUSETOUCH), 1);
    B.SetPopupMenu(nullptr);
}

TEST_F(QuickBtn, GlyphOffsets)
{
    struct TCase {
        TTransBtnOptions Options;
        // Each value is an image's index in the strip, with 0 the normal image. The others follow
        // in the order down, disabled, hover, skipping those not present. With disabled and hover
        // only, disabled is 1, hover is 2, and down borrows the 2.
        int32_t Down, Disabled, OnOver;
    } Cases[] = {
        {0, 0, 0, 0},
        {tbHasDownGlyph, 1, 0, 0},
        {tbHasDisabledGlyph, 0, 1, 0},
        {tbHasOnOverGlyph, 1, 0, 1}, // the hover image serves as the down image
        {tbHasDownGlyph | tbHasDisabledGlyph, 1, 2, 0},
        {tbHasDownGlyph | tbHasOnOverGlyph, 1, 0, 2},
        {tbHasDisabledGlyph | tbHasOnOverGlyph, 2, 1, 2},
        {tbHasDownGlyph | tbHasDisabledGlyph | tbHasOnOverGlyph, 1, 2, 3},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Options);
        B.SetOptions(C.Options);
        B.SetExternalGlyph(nullptr);
        EXPECT_EQ(B.DownOffset(), C.Down);
        EXPECT_EQ(B.DisabledOffset(), C.Disabled);
        EXPECT_EQ(B.OnOverOffset(), C.OnOver);
    }
}

namespace {

// A strip of Count square images of Side pixels, made at Ppi.
std::unique_ptr<TDIBmp> Strip(int32_t Side, int32_t Count, int32_t Ppi)
{
    auto S = std::make_unique<TDIBmp>(Side * Count, Side, 32, true);
    S->SetILCount(Count);
    S->PPI = Ppi;
    return S;
}

} // namespace

TEST_F(QuickBtn, AutoSizeTakesOneImage)
{
    B.SetGlyph(*Strip(20, 2, 96)); // default options: a down image, auto size
    EXPECT_EQ(B.GlyphWidth(), 20);
    EXPECT_EQ(B.NumGlyphs(), 2);
    EXPECT_EQ(B.BoundsRect(), (TRect{10, 10, 30, 30}));
    // Without tbAutoSize the larger 24-pixel image leaves the bounds at 20 x 20.
    B.SetOptions(tbHasDownGlyph);
    B.SetGlyph(*Strip(24, 2, 96));
    EXPECT_EQ(B.BoundsRect(), (TRect{10, 10, 30, 30}));
}

TEST_F(QuickBtn, TransparentCaptionlessButtonShrinksToItsGlyphAndKeepsItsArea)
{
    B.SetOptions(tbTransparent);
    B.SetGlyph(*Strip(16, 1, 96));
    // The 16-pixel glyph is centred in the 32-pixel button: (32 - 16) / 2 = 8 on each side, so 10
    // becomes 18. The hot rectangle, in the new coordinates, reaches 8 out again and so still
    // covers the old 32 x 32.
    EXPECT_EQ(B.BoundsRect(), (TRect{18, 18, 34, 34}));
    EXPECT_EQ(B.HotRect(), (TRect{-8, -8, 24, 24}));
    EXPECT_FALSE(B.Options() & tbTransparent);
    EXPECT_EQ(B.Style(), FS_Bitmap);
    // A press on the glyph goes on over the former area: the release at its corner clicks.
    Kit.MouseDown(B, {8, 8});
    Kit.MouseMove(B, {-7, -7});
    EXPECT_TRUE(B.Down());
    Kit.MouseUp(B, {-7, -7});
    EXPECT_EQ(Clicks, 1);
}

TEST(QuickBtnScaled, GlyphsMeasureAtTheControlsPpi)
{
    TControlKit Kit(TKitFonts::Recording, 144);
    TCustomQuickBtn& B = Kit.Place<TCustomQuickBtn>({10, 10, 42, 42}, nullptr);
    InitDispMetrics();
    SetMainDispMetrics(Kit.Host());
    ASSERT_EQ(GetDispMetrics(B)->PPI, 144);
    B.SetOptions(tbHasDownGlyph);
    B.SetGlyph(*Strip(16, 2, 96));
    // An image made at 96 PPI grows to 16 x 144 / 96 = 24, while one made at 144 is taken as it
    // is.
    EXPECT_EQ(B.GlyphWidth(), 24);
    EXPECT_EQ(B.GlyphHeight(), 24);
    B.SetGlyph(*Strip(24, 2, 144));
    EXPECT_EQ(B.GlyphWidth(), 24);
}

TEST_F(QuickBtn, ChangeScaleScalesSpacingAndTheOwnGlyph)
{
    B.SetOptions(tbHasDownGlyph);
    B.SetGlyph(*Strip(16, 2, 96));
    // Auto size is not among the options, so the width is still 32 here and becomes 32 x 3 / 2 =
    // 48.
    B.ChangeScale(3, 2);
    EXPECT_EQ(B.Spacing(), 3);
    EXPECT_EQ(B.Width(), 48);
    EXPECT_EQ(B.GlyphWidth(), 16); // the strip stays at the control's PPI
}

TEST_F(QuickBtn, FormBuiltAndCodeBuilt)
{
    EXPECT_EQ(B.Options(), TTransBtnOptions(tbHasDownGlyph | tbAutoSize));
    EXPECT_EQ(B.Width(), 32);
    EXPECT_EQ(B.FXType(), FX_None);
    EXPECT_EQ(B.Max(), 1);

    auto* F = new TCustomQuickBtn(&Kit.Host());
    {
        // The conversion belongs to the end of loading, so the checks must come after this block
        // has closed the bracket.
        TLoadingBracket Loading(*F);
        F->SetOptions(tbDownArrow | tbOnOver);
        F->SetParent(&Kit.Host());
    }
    // A drop-down arrow without an effect gets the hover colour effect.
    EXPECT_EQ(F->FXType(), FX_Color);
    EXPECT_EQ(F->FXWhen(), FX_OnOver);
    // The old hover option is traded for FX_OnOver and does not stay set beside it.
    EXPECT_FALSE(F->Options() & tbOnOver);
    delete F;
}

namespace {

class QuickBtnTouch : public ::testing::Test {
protected:
    void SetUp() override
    {
        B.OnClick = [this](TObject&) { ++Clicks; };
        TouchEngine->RegisterTouch(B, rtfTakeTouch);
        Kit.Pump();
    }
    void Contact(TPoint At, DWORD Event)
    {
        Kit.Touch(B, {{1, At, Event}});
        Kit.Step(16);
    }
    // Declared first, so the touch screen stands before the kit makes its windows and is taken
    // down after them.
    TTouchScreen Screen;
    TControlKit Kit;
    TCustomQuickBtn& B = Kit.Place<TCustomQuickBtn>({10, 10, 42, 42}, nullptr);
    int32_t Clicks = 0;
};

} // namespace

TEST_F(QuickBtnTouch, ATapClicksAndADragOutDoesNot)
{
    Contact(Inside, TOUCHEVENTF_DOWN);
    EXPECT_TRUE(B.Down());
    Contact(Inside, TOUCHEVENTF_UP);
    EXPECT_FALSE(B.Down());
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(B.MouseInside()); // a lifted finger hovers nowhere

    // Clicks is not reset, so the 1 at the end is still the tap's and the drag added none.
    Contact(Inside, TOUCHEVENTF_DOWN);
    Contact(Outside, TOUCHEVENTF_MOVE);
    EXPECT_FALSE(B.Down());
    Contact(Outside, TOUCHEVENTF_UP);
    EXPECT_FALSE(B.Down());
    EXPECT_EQ(Clicks, 1);
}

TEST_F(QuickBtn, AutoWidthMakesRoomForTheArrow)
{
    B.SetCaption(u"Play");
    const int32_t Plain = B.GetAutoWidth();
    EXPECT_EQ(Plain, B.GetCaptionWidth() + 4);
    EXPECT_GT(B.GetCaptionWidth(), 0);
    B.SetOptions(tbDownArrow);
    EXPECT_GT(B.GetAutoWidth(), Plain + 2); // two arrow halves besides the spacing
}
