/*
 * Checks panels, labels, buttons and list views by their bounds, by the pixels the form shows and
 * by the clicks they report. The painting tests change a property, pump messages so the form
 * repaints, then read colours from the back end's picture of the window. The button tests log
 * captions in click order and drive the buttons by mouse and keyboard. The modal test queues its
 * keys in advance, because showing the dialog blocks until a button ends it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Button.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Synchronize.h"
#include "platform/vcl/tests/ControlFixture.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"

using namespace vcltest;

namespace {

// Turns a control colour into the opaque ARGB value of a shown pixel. ColorToRGB resolves system
// colours first and gives red in the lowest byte, so red and blue swap places: 0x0000FF becomes
// 0xFFFF0000.
uint32_t ShownArgb(TColor Color)
{
    const uint32_t Rgb = ColorToRGB(Color);
    return 0xFF000000u | (Rgb & 0xFF) << 16 | (Rgb & 0xFF00) | (Rgb >> 16 & 0xFF);
}

// Reads the form's last shown picture, row by row from the top left; X and Y must lie inside it.
// Without a picture it returns a value whose alpha is not FF, so it equals no opaque colour.
uint32_t PixelOf(TWinControl& Form, int32_t X, int32_t Y)
{
    auto Shown = HeadlessBackend()->Shown(Form.Handle());
    return Shown ? Shown->Pixels[size_t(Y * Shown->Width + X)] : 0xDEADBEEF;
}

// The columns of R on the form where some pixel differs from Background.
std::vector<int32_t> InkColumns(TWinControl& Form, const TRect& R, uint32_t Background)
{
    std::vector<int32_t> Columns;
    for (int32_t X = R.Left; X < R.Right; ++X)
        for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
            if (PixelOf(Form, X, Y) != Background) {
                Columns.push_back(X);
                // One differing pixel is enough, so each column is listed once. The list ascends,
                // which makes its front and back the left and right edges of the ink.
                break;
            }
    return Columns;
}

class StandardControls : public ControlTest {};

TEST_F(StandardControls, APanelAlignsItsChildrenInsideItsBevelAndPaintsIt)
{
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetAlign(alClient);
    Panel->SetBevelOuter(bvLowered);
    auto* Top = new TPanel(Form);
    Top->SetParent(Panel);
    // Top alignment keeps this height and takes the width from the parent.
    Top->SetHeight(30);
    Top->SetAlign(alTop);
    Top->SetColor(0x00FF00);
    Form->Show();
    PumpControls();

    EXPECT_EQ(Panel->BoundsRect(), (TRect{0, 0, 300, 200}));
    // The bevel takes one pixel on each side: 300 wide leaves 1 to 299, and the height of 30 runs
    // from 1 to 31.
    EXPECT_EQ(Top->BoundsRect(), (TRect{1, 1, 299, 31}));
    // A lowered bevel is dark on the left and light on the right.
    EXPECT_EQ(PixelOf(*Form, 0, 100), ShownArgb(clBtnShadow));
    EXPECT_EQ(PixelOf(*Form, 299, 100), ShownArgb(clBtnHighlight));
    EXPECT_EQ(PixelOf(*Form, 150, 100), ShownArgb(clBtnFace));
    EXPECT_EQ(PixelOf(*Form, 150, 10), 0xFF00FF00u);

    Panel->SetBevelOuter(bvNone);
    PumpControls();
    // Removing the bevel must realign the children too, not just repaint the panel.
    EXPECT_EQ(Top->BoundsRect(), (TRect{0, 0, 300, 30}));
    EXPECT_EQ(PixelOf(*Form, 0, 100), ShownArgb(clBtnFace));
}

TEST_F(StandardControls, ALabelPlacesItsCaptionByItsAlignmentOverItsColourUnlessTransparent)
{
    Form->SetColor(0x202020);
    const uint32_t FormInk = 0xFF202020;
    const TRect Area{10, 10, 210, 30};
    auto* Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetBoundsRect(Area);
    Label->SetCaption(u"Word");
    Form->Show();
    PumpControls();
    EXPECT_EQ(PixelOf(*Form, 205, 12), FormInk) << "it takes the parent's colour";

    struct TCase {
        TAlignment Alignment;
        // Bounds for the leftmost inked column, loose because the glyph widths depend on the font.
        // The area spans 10 to 210 and the word is under 60 wide, so centred it starts after 110 -
        // 30 = 80 and right-aligned no earlier than about 150.
        int32_t FirstFrom, FirstTo;
    };
    for (TCase C : {TCase{taLeftJustify, 10, 20}, TCase{taCenter, 80, 120}, TCase{taRightJustify, 150, 205}}) {
        Label->SetAlignment(C.Alignment);
        PumpControls();
        const std::vector<int32_t> Ink = InkColumns(*Form, Area, FormInk);
        ASSERT_FALSE(Ink.empty());
        EXPECT_GE(Ink.front(), C.FirstFrom) << int(C.Alignment);
        EXPECT_LE(Ink.front(), C.FirstTo) << int(C.Alignment);
        EXPECT_LT(Ink.back() - Ink.front(), 60);
    }

    Label->SetColor(0x0000FF);
    PumpControls();
    // The loop left the caption at the right, so 12,12 is clear of text and shows the label's own
    // background.
    EXPECT_EQ(PixelOf(*Form, 12, 12), 0xFFFF0000u);
    // The label's own colour stays set, but the form must show through it.
    Label->SetTransparent(true);
    PumpControls();
    EXPECT_EQ(PixelOf(*Form, 12, 12), FormInk);
}

class Buttons : public ControlTest {
protected:
    TButton& AddButton(const std::u16string& Caption, TRect Bounds)
    {
        auto* B = new TButton(Form);
        B->SetParent(Form);
        B->SetBoundsRect(Bounds);
        B->SetCaption(Caption);
        // The caption is captured by value, as the parameter is gone by the time a click comes.
        B->OnClick = [this, Caption](TObject&) { Clicks.push_back(Caption); };
        return *B;
    }
    std::vector<std::u16string> Clicks;
};

TEST_F(Buttons, TheMouseSpaceAndEnterClickAFocusedButton)
{
    TButton& Ok = AddButton(u"ok", {10, 10, 85, 35});
    Form->Show();
    PumpControls();
    Click(OnForm(20, 20));
    // The click also moves the focus to the button, which is what lets the two keys below reach
    // it.
    EXPECT_TRUE(Ok.Focused());
    Key(VK_SPACE);
    Key(VK_RETURN);
    EXPECT_EQ(Clicks, (std::vector<std::u16string>{u"ok", u"ok", u"ok"}));

    // Let go outside: no click.
    FeedMouseMove(OnForm(20, 20));
    // Pressed inside the button but let go at 200,150, beyond its right edge at 85, so the count
    // stays at 3.
    FeedMouseButton(VK_LBUTTON, true);
    FeedMouseMove(OnForm(200, 150));
    FeedMouseButton(VK_LBUTTON, false);
    PumpControls();
    EXPECT_EQ(Clicks.size(), 3u);
}

TEST_F(Buttons, TheDefaultAnswersEnterAndTheCancelEscapeWhereverTheFocusIs)
{
    TButton& Ok = AddButton(u"ok", {10, 10, 85, 35});
    TButton& Cancel = AddButton(u"cancel", {100, 10, 175, 35});
    Ok.SetDefault(true);
    Cancel.Cancel = true;
    auto* List = new TListView(Form);
    List->SetParent(Form);
    List->SetBounds(10, 50, 200, 100);
    Form->Show();
    // The list holds the focus, so both buttons have to answer without having it.
    List->SetFocus();
    PumpControls();
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    EXPECT_EQ(Clicks, (std::vector<std::u16string>{u"ok", u"cancel"}));

    // A focused button takes Enter from the default one.
    Clicks.clear();
    Cancel.SetFocus();
    PumpControls();
    Key(VK_RETURN);
    EXPECT_EQ(Clicks, (std::vector<std::u16string>{u"cancel"}));

    // A disabled button answers nothing.
    Clicks.clear();
    List->SetFocus();
    // The disabled button is still the default one, and Enter must not pass to the other button
    // instead.
    Ok.SetEnabled(false);
    Key(VK_RETURN);
    EXPECT_TRUE(Clicks.empty());
}

class ModalButtons : public ApplicationTest {};

TEST_F(ModalButtons, AButtonsModalResultEndsTheModalTurnWithIt)
{
    for (TModalResult Result : {mrOk, mrCancel}) {
        auto* Dialog = new TForm(App);
        Dialog->SetBounds(100, 100, 300, 200);
        auto* Ok = new TButton(Dialog);
        Ok->SetParent(Dialog);
        Ok->SetBounds(10, 10, 75, 25);
        Ok->ModalResult = mrOk;
        Ok->SetDefault(true);
        auto* Cancel = new TButton(Dialog);
        Cancel->SetParent(Dialog);
        Cancel->SetBounds(100, 10, 75, 25);
        Cancel->ModalResult = mrCancel;
        Cancel->Cancel = true;
        // ShowModal does not return until the dialog ends, so the keys are queued beforehand and
        // fed from inside its loop.
        QueueCall([Result] {
            const uint16_t Key = Result == mrOk ? VK_RETURN : VK_ESCAPE;
            FeedKey(Key, true);
            FeedKey(Key, false);
        });
        EXPECT_EQ(Dialog->ShowModal(), Result);
        // Frees each turn's dialog before the next one is made; its result has been read by then.
        delete Dialog;
    }
}

TEST_F(StandardControls, EveryControlScalesWithItsForm)
{
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(10, 10, 200, 100);
    auto* Label = new TLabel(Form);
    Label->SetParent(Panel);
    Label->SetBounds(4, 4, 60, 16);
    auto* Button = new TButton(Form);
    Button->SetParent(Panel);
    Button->SetBounds(100, 60, 75, 25);
    auto* List = new TListView(Form);
    List->SetParent(Form);
    List->SetBounds(10, 120, 200, 60);
    TListColumn& Column = List->Columns().Add();
    Column.SetMinWidth(50);
    Column.SetMaxWidth(250);
    Column.SetWidth(150);
    // Sets a known font before scaling, so the heights checked below start from a fixed value.
    Form->SetFont(TFont());
    const int32_t RowAt96 = List->RowHeight();
    Form->ChangeScale(144, 96);

    // The factor is 144 / 96 = 1.5, so 10,10,210,110 becomes 15,15,315,165.
    EXPECT_EQ(Panel->BoundsRect(), (TRect{15, 15, 315, 165}));
    EXPECT_EQ(Label->BoundsRect(), (TRect{6, 6, 96, 30}));
    // Halves go to the even number: the right edge 175 * 1.5 = 262.5 gives 262, the bottom 85 *
    // 1.5 = 127.5 gives 128.
    EXPECT_EQ(Button->BoundsRect(), (TRect{150, 90, 262, 128}));
    EXPECT_EQ(Column.Width(), 225);
    // The column's limits grow by the same factor as its width.
    EXPECT_EQ(Column.MinWidth(), 75);
    EXPECT_EQ(Column.MaxWidth(), 375);
    EXPECT_EQ(Form->Font().Height, -16); // -16.5, half to even
    // The label was given no font itself; it follows the form's through the panel.
    EXPECT_EQ(Label->Font().Height, -16);
    EXPECT_GT(List->RowHeight(), RowAt96);
}

} // namespace
