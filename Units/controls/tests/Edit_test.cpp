/*
 * Drives an edit control on the test host with clicks, keys and clipboard calls, and checks its
 * text, selection, change count, look and scaling. The fixture places the control and counts its
 * change events, so a test can tell one notification from several. Steps within a test build on
 * each other: the caret and text left by one are where the next begins. Two tests add push buttons
 * beside the edit, to see where Enter and Escape go and what window classes the program reports.
 */
#include "Units/controls/Edit.h"

#include <gtest/gtest.h>

#include <string>

#include "Units/base/ClipboardTools.h"
#include "Units/controls/tests/MemoKit.h"
#include "platform/vcl/Button.h"
#include "platform/win/Focus.h"
#include "platform/win/WindowTree.h"

namespace {

class Edits : public ::testing::Test {
protected:
    // The handler reads the Edit member when it runs, not when it is installed, so Edit must be
    // set before the text first changes. Placing a second edit would make the sender check fail
    // for the first one.
    TEdit& PlaceEdit()
    {
        TEdit& E = Kit.Place<TEdit>({10, 10, 210, 31}, nullptr);
        E.OnChange = [this](TObject& Sender) {
            EXPECT_EQ(&Sender, static_cast<TObject*>(Edit));
            ++Changes;
        };
        Edit = &E;
        return E;
    }
    TMemoKit Kit;
    TEdit* Edit = nullptr;
    int32_t Changes = 0;
};

std::u16string ClipboardNow()
{
    std::u16string S;
    GetClipboardText(S);
    return S;
}

} // namespace

TEST_F(Edits, TypingSelectingCuttingAndPastingChangeTheTextOnceEach)
{
    TEdit& E = PlaceEdit();
    Kit.Click(E, {1, 1});
    EXPECT_TRUE(E.Focused()) << "a click on the frame gives the field the focus";
    Kit.Type(u"hello");
    EXPECT_EQ(E.Text(), u"hello");
    EXPECT_EQ(Changes, 5);

    // Selects "ell" in "hello". Cutting it leaves "ho" with the caret at 1, and the removal counts
    // as a single change.
    E.SetSelStart(1);
    E.SetSelLength(3);
    EXPECT_EQ(E.SelStart(), 1);
    EXPECT_EQ(E.SelLength(), 3);
    E.CutToClipboard();
    EXPECT_EQ(E.Text(), u"ho");
    EXPECT_EQ(ClipboardNow(), u"ell");
    EXPECT_EQ(Changes, 6);
    EXPECT_EQ(E.SelStart(), 1);
    EXPECT_EQ(E.SelLength(), 0);

    E.PasteFromClipboard();
    EXPECT_EQ(E.Text(), u"hello");
    EXPECT_EQ(Changes, 7);
    // The caret ends behind the pasted text: 1 plus the 3 pasted characters.
    EXPECT_EQ(E.SelStart(), 4);

    // Shift with the arrows selects; typing replaces the selection.
    Kit.Chord({VK_SHIFT}, VK_LEFT);
    // From 4 the two steps left select positions 2 and 3, the "ll", which the typed letter then
    // replaces in one go.
    Kit.Chord({VK_SHIFT}, VK_LEFT);
    EXPECT_EQ(E.SelStart(), 2);
    EXPECT_EQ(E.SelLength(), 2);
    Kit.Type(u"L");
    EXPECT_EQ(E.Text(), u"heLo");
    SetClipboardText(u"");
}

TEST_F(Edits, SettingTextPutsTheCaretAtTheEndAndSelStartMovesIt)
{
    TEdit& E = PlaceEdit();
    E.SetText(u"plugin");
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(E.SelStart(), 6);
    EXPECT_EQ(E.SelLength(), 0);
    E.SetFocus();
    Kit.Type(u"s");
    EXPECT_EQ(E.Text(), u"plugins");

    E.SetSelStart(0);
    Kit.Type(u">");
    EXPECT_EQ(E.Text(), u">plugins");
    // A position past the end is held at the text's length, here the 8 characters of ">plugins".
    E.SetSelStart(99);
    EXPECT_EQ(E.SelStart(), 8);
}

TEST_F(Edits, EnterAndEscapeInTheEditReachTheFormsDefaultAndCancelButtons)
{
    TEdit& E = PlaceEdit();
    std::u16string Clicked;
    TButton& Ok = Kit.Place<TButton>({10, 50, 85, 75}, nullptr);
    Ok.SetDefault(true);
    Ok.OnClick = [&](TObject&) { Clicked += u"ok "; };
    TButton& Cancel = Kit.Place<TButton>({100, 50, 175, 75}, nullptr);
    Cancel.Cancel = true;
    Cancel.OnClick = [&](TObject&) { Clicked += u"cancel "; };
    E.SetFocus();
    Kit.Type(u"x");
    Kit.Press(VK_RETURN);
    Kit.Press(VK_ESCAPE);
    // Each button fires once and in the order of the keys; the checks below show that neither key
    // moved the focus or left a character in the text.
    EXPECT_EQ(Clicked, u"ok cancel ");
    EXPECT_TRUE(E.Focused());
    EXPECT_EQ(E.Text(), u"x");
}

// A plugin's editor in our window leaves keys to windows it knows by their class names.
TEST_F(Edits, TheFocusedFieldAndPushButtonsHaveTheClassNamesOfEditsAndButtons)
{
    TEdit& E = PlaceEdit();
    TButton& Ok = Kit.Place<TButton>({10, 50, 85, 75}, nullptr);
    E.SetFocus();
    EXPECT_EQ(GetClassName(GetFocus()), "TQuickEdit");
    EXPECT_EQ(GetClassName(Ok.Handle()), "Button");
}

TEST_F(Edits, TheEditShowsTheWindowColourInsideItsFrame)
{
    TEdit& E = PlaceEdit();
    auto Shown = Kit.Shown(E);
    ASSERT_TRUE(Shown);
    // Forces alpha to opaque, so that only the colour is compared.
    auto Pixel = [&](int32_t X, int32_t Y) { return Shown->ReadPixel(X, Y) | 0xFF000000u; };
    EXPECT_EQ(Pixel(0, 10), 0xFFA0A0A0u);
    EXPECT_EQ(Pixel(100, 10), 0xFFFFFFFFu);
}

TEST_F(Edits, TheFrameAndTheFieldScaleWithTheForm)
{
    TEdit& E = PlaceEdit();
    // A factor of 1.5: the right side goes from 210 to 315, and the bottom from 31 to 46.5, which
    // becomes 46. The field then sits 3 pixels inside the 300 x 31 frame on every side.
    E.ChangeScale(144, 96);
    EXPECT_EQ(E.BoundsRect(), (TRect{15, 15, 315, 46}));
    EXPECT_EQ(E.Field().BoundsRect(), (TRect{3, 3, 297, 28}));
}
