/*
 * Drives two digit wheels on a headless kit with mouse, wheel and key input, and checks the value,
 * caption, timing or pixels that come out. Each test builds its own TControlKit and places on it a
 * probe, a thin subclass that sets the range and can force the pressed look. Painting is read back
 * from a rendered bitmap or from the recorded font's calls, and time from the headless clock.
 * Steps within a test build on one another, so an expected value often rests on the input before
 * it. The last test paints a sheet of looks and compares it with a stored picture.
 */
#include "Units/controls/CommonQuickControls_DigiWheel.h"

#include <gtest/gtest.h>

#include "Units/controls/tests/ControlKit.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlMessages.h"

namespace {

// A wheel as a form leaves it (loaded: increment zones on), whose pressed look tests can set.
template <class TWheel> class TDigiProbe : public TWheel {
public:
    // The value starts at AMin, so a minimum of -1 starts the wheel on its null value. Pass Load
    // as false to keep the increment zones off.
    explicit TDigiProbe(int32_t AMin = 0, int32_t AMax = 100, bool Load = true) : TWheel(nullptr)
    {
        this->SetMin(AMin);
        this->SetMax(AMax);
        this->SetValue(AMin);
        if (Load)
            this->Loaded();
    }
    using TWheel::ChangeScale;
    // Writes the press state and effect step straight into the fields, so a look can be painted
    // with no mouse press and no animation running.
    void Look(bool Pressed, float Step)
    {
        this->FPressed = Pressed;
        this->FX_Step = Step;
    }
};
using TDigiWheelProbe = TDigiProbe<TVectorDigiWheel>;
using TMultiDigiProbe = TDigiProbe<TVectorMultiDigiWheel>;

constexpr TRect WheelBounds{10, 10, 70, 31}; // 60 x 21: zones of 7 above and below
constexpr TPoint Middle{30, 10};

} // namespace

TEST(DigiWheel, NullValueShowsThreeDots)
{
    TControlKit Kit;
    auto& W = Kit.Place<TDigiWheelProbe>({10, 10, 90, 40}, -1, 100); // 80 x 30
    EXPECT_EQ(W.Caption(), u"\u22EF");
    W.SetValue(7);
    EXPECT_EQ(W.Caption(), u"7");
    W.SetValue(-1);
    EXPECT_EQ(W.Caption(), u"\u22EF");
    // The handler gets the default text in Text and may replace it; for other values it hands the
    // default back. It is assigned after the value was set, so UpdateText has to ask for the
    // caption again.
    W.OnGetText = [](TObject&, int32_t V, std::u16string& Text) { Text = V == -1 ? u"none" : Text; };
    W.UpdateText();
    EXPECT_EQ(W.Caption(), u"none");

    // With no box and no arrows, the dots are all that is drawn over the black background. They
    // appear although the handler now calls the null value "none": that changes the caption, not
    // the painting.
    W.SetStyle(VDWS_Transparent);
    W.SetArrowStyle(VDWA_None);
    W.QuickFont().SetSize(40); // u = 1.1: dots of 2.2 pixels, 8 apart
    W.QuickFont().SetColor(0x00FFFFFF);
    auto Shown = TControlKit::Render(W, 0xFF000000);
    // T is (3, 0, 77, 30): the rightmost dot centred at 77 - 2.35, the others 8 and 16 left of it.
    for (int32_t X : {74, 66, 58})
        EXPECT_GT(Shown->ReadPixel(X, 15) & 0xFF, 100u) << X;
    // The gaps between the dots and the column right of the last one must stay pure background.
    for (int32_t X : {70, 62, 54, 78})
        EXPECT_EQ(Shown->ReadPixel(X, 15), 0xFF000000u) << X;
    // Right and bottom are exclusive. The dots' centres run from 58.65 to 74.65 with a radius of
    // 1.1, so they touch columns 57 to 75, and around the middle row 15 they touch rows 13 to 16.
    EXPECT_EQ(DrawnBounds(*Shown, 0xFF000000), (TRect{57, 13, 76, 17}));
}

TEST(DigiWheel, TextFormatAndPressedBoxColour)
{
    TControlKit Kit;
    auto& W = Kit.Place<TDigiWheelProbe>(WheelBounds, 0, 1000);
    W.SetValue(128);
    W.QuickFont().SetColor(0x00102030);
    struct TCase {
        TTextAlign Align;
        TVectorDigiOptions Options;
        uint32_t Format;
    } Cases[] = {{ttaRight, vdVCenterUpper, 0x8121}, {ttaCenter, vdVCenterUpper, 0x8122},
                 {ttaLeft, vdVCenterUpper, 0x8120},  {ttaRight, 0, 0x8119},
                 {ttaCenter, 0, 0x811A},             {ttaTopLeft, 0, 0x8118}};
    for (const TCase& C : Cases) {
        W.SetTextAlign(C.Align);
        W.SetVectorOptions(C.Options);
        // The recorder keeps adding calls, so it is emptied before each render for the count of
        // one to hold.
        Kit.RecordedFont().Calls.clear();
        Kit.RecordedFont().Texts.clear();
        TControlKit::Render(W);
        ASSERT_EQ(Kit.RecordedFont().Calls.size(), 1u) << C.Format;
        const TRecordedTextCall& Call = Kit.RecordedFont().Calls[0];
        EXPECT_EQ(Call.Format & 0xFFFF, C.Format);
        EXPECT_EQ(Call.Alpha, 272);
        // A TColor keeps red in its low byte, while the drawn colour has it in the third:
        // 0x00102030 becomes 0x302010, with full alpha on top.
        EXPECT_EQ(Call.Color, 0xFF302010u);
        EXPECT_EQ(Kit.RecordedFont().Texts[0], u"128");
    }

    // Held, the box turns lighter when it is the brighter of box and text, else darker.
    W.SetStyle(VDWS_Simple);
    W.SetArrowStyle(VDWA_None);
    // The empty handler takes the place of the text painting, so pixel (30, 10) shows the box
    // alone.
    W.OnPaint = [](TObject&, const TRectA<double>&) {};
    struct TBox {
        TColor Box, Text;
        int32_t Change;
    } Boxes[] = {{TColor(0x00A0A0A0), TColor(0x00000000), 20}, {TColor(0x00505050), TColor(0x00FFFFFF), -16}};
    // Rest and Held differ only in the forced press. Both boxes are grey, so blue, green and red
    // must shift by the same amount; the bytes are made signed first because the darker case gives
    // a negative difference.
    for (const TBox& B : Boxes) {
        W.SetColor(B.Box);
        W.QuickFont().SetColor(B.Text);
        W.Look(false, 0);
        const uint32_t Rest = TControlKit::Render(W)->ReadPixel(30, 10);
        W.Look(true, 0);
        const uint32_t Held = TControlKit::Render(W)->ReadPixel(30, 10);
        for (int32_t k = 0; k < 24; k += 8)
            EXPECT_NEAR(int32_t((Held >> k) & 0xFF) - int32_t((Rest >> k) & 0xFF), B.Change, 1) << B.Change;
    }
    W.Look(false, 0);
}

TEST(DigiWheel, DigitsTypedWhileHeld)
{
    TControlKit Kit;
    auto& W = Kit.Place<TDigiWheelProbe>(WheelBounds, 0, 100);
    EXPECT_EQ(W.Perform(CM_DIALOGCHAR, '5', 0), 0); // not held: not ours
    Kit.MouseDown(W, Middle);
    ASSERT_TRUE(W.IsPressed());
    // A result of 1 means the wheel took the character. Digits are collected as text and the whole
    // text is read again each time, so 1 and then 2 give 12.
    EXPECT_EQ(W.Perform(CM_DIALOGCHAR, '1', 0), 1);
    EXPECT_EQ(W.Value(), 1);
    EXPECT_EQ(W.Perform(CM_DIALOGCHAR, '2', 0), 1);
    EXPECT_EQ(W.Value(), 12);
    // A refused character leaves the collected digits alone: the 9 that follows still joins 12 to
    // make 129.
    EXPECT_EQ(W.Perform(CM_DIALOGCHAR, 'x', 0), 0);
    EXPECT_EQ(W.Perform(CM_DIALOGCHAR, '9', 0), 1);
    EXPECT_EQ(W.Value(), 100); // 129, clamped
    Kit.MouseUp(W, Middle);
    // Through the application's key chain, as the user types them into the focused form.
    Kit.Focus(Kit.Host());
    Kit.MouseDown(W, Middle);
    FeedText(u"12");
    Application->ProcessMessages();
    EXPECT_EQ(W.Value(), 12);
    Kit.MouseUp(W, Middle);
    // Releasing the button dropped the digits typed before, so a new press starts afresh: 3 gives
    // 3 and not 123, which would clamp to 100.
    Kit.MouseDown(W, Middle);
    EXPECT_EQ(W.Perform(CM_DIALOGCHAR, '3', 0), 1);
    EXPECT_EQ(W.Value(), 3);
    EXPECT_EQ(W.TypeInS(), u"3");
    // Too many digits for a number: the default.
    W.SetDefaultValue(42);
    // The nines join the "3" already typed, ending at 39999999999, far past the int32 limit of
    // 2147483647. The result is then the default of 42, not the clamped maximum of 100.
    for (int i = 0; i < 10; ++i)
        W.Perform(CM_DIALOGCHAR, '9', 0);
    EXPECT_EQ(W.Value(), 42);
    Kit.MouseUp(W, Middle);
    EXPECT_EQ(W.TypeInS(), u"");
}

TEST(DigiWheel, NotchesStepOneValue)
{
    TControlKit Kit;
    auto& W = Kit.Place<TDigiWheelProbe>(WheelBounds, 0, 100);
    for (int i = 0; i < 3; ++i)
        Kit.Wheel(W, Middle, 120);
    EXPECT_EQ(W.Value(), 3);
    // 120 is one wheel notch. Shift makes each notch count two, so three of them lead from 3 to 9;
    // with Ctrl a notch still counts one on this wheel, from 9 to 8.
    Kit.Key(VK_SHIFT, true);
    for (int i = 0; i < 3; ++i)
        Kit.Wheel(W, Middle, 120);
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(W.Value(), 9);
    Kit.Key(VK_CONTROL, true);
    Kit.Wheel(W, Middle, -120);
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(W.Value(), 8);
}

TEST(DigiWheel, UpperZoneRepeatsAfter240ThenEvery60)
{
    TControlKit Kit;
    auto& W = Kit.Place<TDigiWheelProbe>(WheelBounds, 0, 1000);
    std::vector<uint32_t> At;
    const uint32_t Start = HeadlessBackend()->TickCount();
    W.OnChange = [&](TObject&) { At.push_back(HeadlessBackend()->TickCount() - Start); };
    Kit.MouseMove(W, {30, 3}); // one pixel into the zone
    Kit.MouseDown(W, {30, 3});
    ASSERT_EQ(W.CurrentAction(), waZoneRepeat);
    // Stepping 400 ms leaves room for repeats at 240, 300 and 360; the next would come at 420,
    // after the release.
    Kit.Step(400, 1);
    Kit.MouseUp(W, {30, 3});
    EXPECT_EQ(At, (std::vector<uint32_t>{0, 240, 300, 360}));
    EXPECT_GT(W.Value(), 0);
}

TEST(DigiWheel, ArrowsSideAndHollowTurn)
{
    TControlKit Kit;
    auto& W = Kit.Place<TDigiWheelProbe>(WheelBounds, 0, 100);
    W.SetStyle(VDWS_Transparent);
    W.SetColor(TColor(0x00A0A0A0));
    W.OnPaint = [](TObject&, const TRectA<double>&) {}; // arrows alone
    // Right-aligned text has its arrows on the right, in a gutter 9 wide inside a 1 pixel edge:
    // from 60 - 1 - 9 = 50 on. Left alignment moves them to the other side, within the first 10
    // columns.
    const TRect Right = DrawnBounds(*TControlKit::Render(W));
    EXPECT_GE(Right.Left, 60 - 1 - 9);
    W.SetTextAlign(ttaLeft);
    const TRect Left = DrawnBounds(*TControlKit::Render(W));
    EXPECT_LE(Left.Right, 1 + 9);
    EXPECT_GT(Left.Bottom - Left.Top, 8);

    TRectA<double> Text{};
    W.OnPaint = [&](TObject&, const TRectA<double>& R) { Text = R; };
    TControlKit::Render(W);
    // The text gets what the arrows leave: from 1 + 9 = 10 to 60 - 1 = 59.
    EXPECT_EQ(Text.Left, 10);
    EXPECT_EQ(Text.Right, 59);

    // Hollow chevrons turn from sideways to up and down as the press effect rises.
    W.SetArrowStyle(VDWA_Hollow);
    W.OnPaint = [](TObject&, const TRectA<double>&) {};
    auto Rest = TControlKit::Render(W);
    W.Look(true, 1);
    auto Held = TControlKit::Render(W);
    // The first 12 columns hold the whole left gutter, so the pixels counted belong to the
    // chevrons.
    int32_t Differ = 0;
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 12; ++x)
            Differ += Rest->ReadPixel(x, y) != Held->ReadPixel(x, y);
    EXPECT_GT(Differ, 4);

    // The gutter scales with the control: 9 * 2 / 1 = 18.
    W.ChangeScale(2, 1);
    EXPECT_EQ(W.ArrowGutter(), 18);
}

TEST(MultiDigiWheel, OwnerChosenIncrementsForDragsAndNotches)
{
    TControlKit Kit;
    // Not loaded, so the increment zones are off. With zones 7 high, the press at y = 20 further
    // down would land in the lower one instead of starting a drag.
    auto& W = Kit.Place<TMultiDigiProbe>(WheelBounds, 0, 1000000, false);
    std::vector<int32_t> Asked;
    W.OnGetIncrement = [&](TObject&, int32_t X, int32_t& Increment, int32_t& Speed) {
        Asked.push_back(X);
        Increment = 1000;
        Speed = 4;
    };
    // -1 means that no press is under way. The owner is asked once, at the press, and the answer
    // is kept until the release.
    EXPECT_EQ(W.GetPressedIncrement(), -1);
    W.SetValue(100000);
    Kit.MouseDown(W, {30, 12});
    EXPECT_EQ(W.GetPressedIncrement(), 1000);
    Kit.MouseUp(W, {30, 12});
    EXPECT_EQ(W.GetPressedIncrement(), -1);
    // From the text's right end: 60 - 30 - (1 + 1 + 9) - 1.
    EXPECT_EQ(Asked, (std::vector<int32_t>{18}));

    // At Speed 4 a step takes 4 pixels, so 8 pixels make two steps of 1000.
    Kit.Drag(W, {30, 12}, {30, 4}); // 8 pixels up
    EXPECT_EQ(W.Value(), 102000);
    Kit.Key(VK_CONTROL, true);
    Kit.Drag(W, {30, 20}, {30, 4}); // slow motion: 16 pixels a step
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(W.Value(), 103000);
    EXPECT_EQ(W.MoveSpeed(), 16);

    Kit.Wheel(W, {30, 12}, 120);
    EXPECT_EQ(W.Value(), 104000);
    // Notches use the owner's increment too, and Shift doubles it: 104000 - 2 * 1000 = 102000.
    Kit.Key(VK_SHIFT, true);
    Kit.Wheel(W, {30, 12}, -120);
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(W.Value(), 102000);
    Kit.Key(VK_CONTROL, true);
    Kit.Wheel(W, {30, 12}, 120); // half a notch of one: nothing
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(W.Value(), 102000);
    EXPECT_EQ(W.MoveSpeed(), 16);
}

TEST(MultiDigiWheel, NoHandlerOrABadSpeedDoesNotDivideByZero)
{
    TControlKit Kit;
    auto& W = Kit.Place<TMultiDigiProbe>(WheelBounds, 0, 1000, false);
    W.SetValue(500);
    Kit.Drag(W, {30, 12}, {30, 4}); // as Increment 1, Speed 16
    EXPECT_EQ(W.Value(), 508);

    // The handler sets only Speed, so the increment stays 1. The results fit 8 pixels * Speed /
    // 16, cut to a whole number: 1 gives 0 and 64 gives 32. Speeds of 0 and -3 end where 1 does,
    // and 1000 ends where 64 does.
    struct TCase {
        int32_t Speed, Value;
    } Cases[] = {{0, 500}, {-3, 500}, {1, 500}, {64, 532}, {1000, 532}};
    for (const TCase& C : Cases) {
        W.SetValue(500);
        W.OnGetIncrement = [&](TObject&, int32_t, int32_t&, int32_t& Speed) { Speed = C.Speed; };
        Kit.Drag(W, {30, 12}, {30, 4});
        EXPECT_EQ(W.Value(), C.Value) << C.Speed;
    }
}

TEST(DigiWheel, GalleryOfStylesArrowsAndAlignments)
{
    TControlKit Kit(TKitFonts::Real);
    constexpr int32_t CellW = 64, CellH = 26;
    const TTextAlign Aligns[] = {ttaRight, ttaLeft, ttaCenter};
    // Rows must match the loops below: three styles, arrow kinds and alignments each. The
    // alignment changes with each row, the arrows every 3 and the style every 9, so a new enum
    // value in between would shift the stored picture.
    constexpr int32_t Rows = 3 * 3 * 3, Columns = 3;
    TDIB Sheet(Columns * CellW, Rows * CellH, 32, true);
    Sheet.FillRect({0, 0, Sheet.Width(), Sheet.Height()}, 0xFF30343A, 256);
    auto& W = Kit.Place<TDigiWheelProbe>({0, 0, 56, 20}, -1, 999);
    W.QuickFont().SetName("P_Normal");
    W.QuickFont().SetColor(0x00F0F0F0);
    W.SetColor(TColor(0x00584C40));
    W.SetBorderStyleEx(bsxSingle);
    int32_t Row = 0;
    for (int32_t Style = VDWS_Default; Style <= VDWS_Transparent; ++Style)
        for (int32_t Arrows = VDWA_None; Arrows <= VDWA_Hollow; ++Arrows)
            for (TTextAlign Align : Aligns) {
                W.SetStyle(TVectorDigiWheelStyle(Style));
                W.SetArrowStyle(TVectorDigiWheelArrowStyle(Arrows));
                W.SetTextAlign(Align);
                // The columns show the value at rest, the value held with the full press effect,
                // and the null value. Each 56 x 20 wheel sits 4 and 3 pixels inside its 64 x 26
                // cell.
                for (int32_t Column = 0; Column < Columns; ++Column) {
                    W.SetValue(Column == 2 ? -1 : 128);
                    W.Look(Column == 1, Column == 1 ? 1.0f : 0.0f);
                    W.SetPaintDIB(Sheet, Column * CellW + 4, Row * CellH + 3);
                }
                ++Row;
            }
    W.Look(false, 0);
    ExpectDIBGolden(Sheet, VN_TEST_DATA "/DigiWheelGallery.png", 1);
}
