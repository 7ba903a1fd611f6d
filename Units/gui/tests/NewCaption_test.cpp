/*
 * Tests a caption bar placed on a form: it links itself to the form and shows its caption, moves
 * it when dragged, maximizes it on a double click, and changes its look as its state runs from 0,
 * inactive, to 1, active. The fixture shows a form with the bar along its top. Tests then either
 * feed mouse input at screen points, pumping the messages after each step, or set the state and
 * read back the colours, the opacity and the place of the recorded text.
 */
#include "Units/gui/NewCaption.h"

#include <gtest/gtest.h>

#include <memory>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorForm.h"
#include "Units/gui/WPForm.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/gui/tests/RecordingCachedFont.h"
#include "platform/vcl/Application.h"
#include "platform/win/InputFeed.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

namespace {

void MouseAt(TPoint At)
{
    // Each point is handled before the next is fed, so a drag sees the moves one by one.
    FeedMouseMove(At);
    PumpWindowMessages();
}

void Button(bool Down)
{
    FeedMouseButton(VK_LBUTTON, Down);
    PumpWindowMessages();
}

class NewCaption : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
    }
    void TearDown() override { delete App; }
    // At design size, whatever scaling a test before set up.
    vntest::TScopedOverride<int32_t> Threshold{MoveThreshold, 2};
    // Shown at (100, 100), 400 x 300, with a caption bar along its top.
    template <class TFormClass> TNewCaption* CaptionOn(TFormClass*& Form)
    {
        // App owns the form and the form owns the bar, so a test has to delete neither. The form
        // goes back through the reference, the bar as the result.
        Form = new TFormClass(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBounds(100, 100, 400, 300);
        auto* Caption = new TNewCaption(Form);
        Caption->SetParent(Form);
        Form->Show();
        PumpWindowMessages();
        return Caption;
    }
    // The left end of the caption text as painted now.
    double TextLeftPainted(TNewCaption& Caption)
    {
        // Forgets earlier paintings, so the last call recorded belongs to this one.
        Fonts.Font.Calls.clear();
        TDIB DIB(Caption.Width(), Caption.Height(), 32, true);
        Caption.QuickCanvas().FDIB = &DIB;
        Caption.Paint();
        // The canvas only borrows the local bitmap and must let go of it before it is destroyed.
        Caption.QuickCanvas().FDIB = nullptr;
        // A value far off the bar stands for "no text was drawn".
        return Fonts.Font.Calls.empty() ? -1000 : Fonts.Font.Calls.back().Left;
    }
    TGuiServicesScope Services;
    TRecordingFontScope Fonts;
    TApplication* App = nullptr;
};

} // namespace

TEST_F(NewCaption, LinksToItsFormAndShowsItsCaption)
{
    TVectorForm* Form;
    TNewCaption* Caption = CaptionOn(Form);
    EXPECT_EQ(Form->LinkedCaption(), Caption);
    EXPECT_EQ(Caption->Align(), alTop);
    EXPECT_EQ(Caption->Height(), 20);
    EXPECT_FALSE(Caption->CanFocus());
    Form->SetCaption(u"Mixer");
    EXPECT_EQ(Caption->Caption(), u"Mixer");
    delete Caption;
    // Deleting the bar must also clear the form's link, which would otherwise point at a destroyed
    // object.
    EXPECT_EQ(Form->LinkedCaption(), nullptr);
}

// A plain form is moved by its bar too; only the framework's forms snap.
TEST_F(NewCaption, DraggingMovesAnyOwnerFormSnappingOnlyFrameworkForms)
{
    struct TCase {
        bool Framework;
        // The mouse goes from (150, 110) to (55, 120), that is by -95 and 10, so the form lands at
        // (5, 110). A framework form is then drawn to the screen edge at 0.
        int32_t Left;
    } Cases[] = {{false, 5}, {true, 0}};
    for (const TCase& C : Cases) {
        TForm* Form = nullptr;
        if (C.Framework) {
            TWPForm* WPForm;
            CaptionOn(WPForm);
            Form = WPForm;
        } else {
            CaptionOn(Form);
        }
        Form->ScreenSnap = true;
        MouseAt({150, 110});
        Button(true);
        MouseAt({151, 110}); // within the threshold
        EXPECT_EQ(Form->Left(), 100);
        // Two pixels from the press reach MoveThreshold, so the drag begins here.
        MouseAt({152, 110});
        MouseAt({55, 120});
        Button(false);
        EXPECT_EQ(Form->Left(), C.Left) << C.Framework;
        EXPECT_EQ(Form->Top(), 110) << C.Framework;
        delete Form;
    }
}

// A double click maximizes only a form whose maximum is not limited; its press starts no drag.
TEST_F(NewCaption, ADoubleClickMaximizesUnlessTheMaximumIsLimited)
{
    TVectorForm* Form;
    CaptionOn(Form);
    Form->SetMinMax({100, 100, 1000, 1000});
    auto DoubleClick = [&] {
        MouseAt({150, 110});
        Button(true);
        Button(false);
        Button(true);
        // Read while the button is still down, since letting go would end a drag and hide it.
        const bool Dragging = Form->IsMoveResizing();
        Button(false);
        // Moves the virtual clock on, so that the first press of the next call does not count as a
        // further click of this one.
        HeadlessBackend()->AdvanceClock(1000);
        return Dragging;
    };
    EXPECT_FALSE(DoubleClick());
    EXPECT_FALSE(Form->GetMaximized());
    Form->SetResize();
    EXPECT_FALSE(DoubleClick());
    EXPECT_TRUE(Form->GetMaximized());
}

// Sober: the inactive bar shows at half opacity with its text 3/22 of the font height to the
// left; without text animation the text stays.
TEST_F(NewCaption, TheSoberLookFadesAndSlidesTheText)
{
    TVectorForm* Form;
    TNewCaption* Caption = CaptionOn(Form);
    Caption->SetStyle(CS_Sober);
    // Makes the slide a whole number: 22 * 3 / 22 = 3 pixels at state 0, and half of that at 0.5.
    Caption->QuickFont().SetHeight(22);
    Caption->UpdateState(1);
    EXPECT_EQ(Caption->FPaintAlpha, 256);
    const double Active = TextLeftPainted(*Caption);
    Caption->UpdateState(0);
    EXPECT_EQ(Caption->FPaintAlpha, 128);
    EXPECT_DOUBLE_EQ(TextLeftPainted(*Caption), Active - 3);
    Caption->UpdateState(0.5f);
    // The opacity runs evenly from 128 to 256, so half-way is 128 + 64 = 192.
    EXPECT_EQ(Caption->FPaintAlpha, 192);
    EXPECT_DOUBLE_EQ(TextLeftPainted(*Caption), Active - 1.5);
    Caption->Options = NC_NoTextAnim;
    EXPECT_DOUBLE_EQ(TextLeftPainted(*Caption), Active);
}

TEST_F(NewCaption, WithoutTextAnimationASoberStepDoesNotRepaint)
{
    TVectorForm* Form;
    TNewCaption* Caption = CaptionOn(Form);
    Caption->SetStyle(CS_Sober);
    int32_t Paints = 0;
    Caption->OnPaint = [&](TObject&) { ++Paints; };
    for (const TNewCaptionOptions Options : {TNewCaptionOptions(0), NC_NoTextAnim}) {
        Caption->Options = Options;
        Caption->UpdateState(1);
        PumpWindowMessages();
        // Drops the paints caused by the new options and the full state; only the small step below
        // is to be counted.
        Paints = 0;
        Caption->UpdateState(0.999f); // the opacity stays 256
        PumpWindowMessages();
        // With text animation the text still slides by a fraction of a pixel and needs a repaint;
        // without it nothing visible has changed.
        EXPECT_EQ(Paints > 0, Options == 0) << int(Options);
    }
}

// Normal: background and text mix between the two looks.
TEST_F(NewCaption, TheNormalLookMixesItsColours)
{
    TVectorForm* Form;
    TNewCaption* Caption = CaptionOn(Form);
    Caption->SetActiveColor(0x00FF0000);
    Caption->SetInactiveColor(0x00000000);
    Caption->SetTextActiveColor(0x0000FF00);
    Caption->SetTextInactiveColor(0x000000FF);
    Caption->UpdateState(0.5f);
    // Each colour channel mixes on its own, and half of 255 is cut down to 127, 0x7F.
    EXPECT_EQ(Caption->Color(), 0x007F0000);
    EXPECT_EQ(Caption->QuickFont().Color(), 0x00007F7F);
    Caption->UpdateState(1);
    EXPECT_EQ(Caption->Color(), 0x00FF0000);
    EXPECT_EQ(Caption->QuickFont().Color(), 0x0000FF00);
    // Sober takes the form's colour for both looks.
    Form->SetColor(0x00313233);
    // The style change alone overwrites both background colours set above and makes the bar
    // transparent.
    Caption->SetStyle(CS_Sober);
    EXPECT_EQ(Caption->ActiveColor(), 0x00313233);
    EXPECT_EQ(Caption->InactiveColor(), 0x00313233);
    EXPECT_TRUE(Caption->Transparent());
}
