/*
 * Checks the text form of menu shortcuts and which menu items answer a pressed key. The test form
 * offers key messages to DispatchMenuShortCut and counts the ones taken, while each item's click
 * handler adds its name to Log. Press turns a shortcut into fed key events, so Log tells what ran
 * and the counter tells whether the key was consumed. The form owns the menus and items.
 */
#include "platform/vcl/MenuShortCuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Menus.h"
#include "platform/vcl/tests/ControlFixture.h"
#include "platform/win/Input.h"

using namespace vcltest;

namespace {

// A form that offers its keys to the menus it owns before the dialog keys and the window
// see them, as the key chain's first step.
class TShortCutForm : public TCustomFormBase {
public:
    using TCustomFormBase::TCustomFormBase;
    void WndProc(TMessage& Message) override
    {
        // Keys held with Alt arrive as the SYS message, so both kinds are tested. A taken key
        // never reaches the base class, and Result 1 reports it as handled.
        if ((Message.Msg == CN_KEYDOWN || Message.Msg == CN_SYSKEYDOWN) && DispatchMenuShortCut(*this, Message)) {
            ++Taken;
            Message.Result = 1;
            return;
        }
        TCustomFormBase::WndProc(Message);
    }
    int32_t Taken = 0;
};

// Shows that a derived item can reach hidden items, as a menu's own flag may ask.
class TAlwaysReachableItem : public TMenuItem {
public:
    using TMenuItem::TMenuItem;
    bool ShortCutReachable() const override { return true; }
};

class MenuShortCuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetControlInput();
        Form = new TShortCutForm(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        Form->Show();
        Form->SetFocus();
        PumpControls();
    }
    void TearDown() override
    {
        // The menus and items were created with the form as owner, so they are freed with it and
        // tests must not delete them.
        delete Form;
        ResetControlInput();
    }
    // Appends an item that logs Name when clicked. Made lets a caller supply a derived item;
    // otherwise a plain one owned by the form is created. The item is returned so that its
    // visibility or enabled state can be set in the same statement.
    TMenuItem* Item(TMenuItem& Parent, const std::string& Name, TShortCut Keys, TMenuItem* Made = nullptr)
    {
        if (!Made)
            Made = new TMenuItem(Form);
        Made->ShortCut = Keys;
        Made->OnClick = [this, Name](TObject&) { Log.push_back(Name); };
        Parent.Add(Made);
        return Made;
    }
    // Presses the modifiers, the key, and lets them go.
    void Press(TShortCut Keys)
    {
        uint16_t Key;
        TShiftState Shift;
        ShortCutToKey(Keys, Key, Shift);
        // Modifiers go down before the key and come up after it, so the key message finds them
        // held. Without the release they would carry over into the next press.
        const std::pair<TShiftFlag, uint16_t> Modifiers[] = {{ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}};
        for (auto [Flag, VK] : Modifiers)
            if (Shift & Flag)
                FeedKey(VK, true);
        FeedKey(Key, true);
        FeedKey(Key, false);
        for (auto [Flag, VK] : Modifiers)
            if (Shift & Flag)
                FeedKey(VK, false);
        PumpControls();
    }
    TShortCutForm* Form = nullptr;
    std::vector<std::string> Log;
};

} // namespace

TEST(ShortCutText, NamesModifiersInOrderAndKeysByName)
{
    // Modifiers are written as Shift, Ctrl, Alt. A key without a name empties the whole text
    // rather than leaving a bare "Ctrl+".
    struct TCase {
        TShortCut ShortCut;
        std::u16string Text;
    } Cases[] = {
        {ShortCut('S', ssCtrl), u"Ctrl+S"},
        {ShortCut(0x2D, ssShift | ssCtrl), u"Shift+Ctrl+Ins"},
        {ShortCut('V', ssCtrl | ssAlt), u"Ctrl+Alt+V"},
        {ShortCut(0x27, ssAlt), u"Alt+Right"},
        {ShortCut(0x71, 0), u"F2"},
        {ShortCut(0x7B, ssShift), u"Shift+F12"},
        {ShortCut(0x2E, 0), u"Del"},
        {ShortCut('1', ssCtrl), u"Ctrl+1"},
        {ShortCut(0x61, 0), u"Num 1"},
        {ShortCut(0xBC, 0), u","},
        {scNone, u""},
        {ShortCut(0xFF, ssCtrl), u""}, // a key without a name
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ShortCutToText(C.ShortCut), C.Text) << C.ShortCut;
    uint16_t Key;
    TShiftState Shift;
    ShortCutToKey(ShortCut('L', ssCtrl | ssShift), Key, Shift);
    EXPECT_EQ(Key, 'L');
    EXPECT_EQ(Shift, ssCtrl | ssShift);
}

TEST_F(MenuShortCuts, TheFormsMenusTakeTheKeysOfTheirReachableItems)
{
    auto* Main = new TMainMenu(Form);
    auto* Popup = new TPopupMenu(Form);
    // This item has no shortcut of its own, yet it is clicked when the key of its child is
    // pressed.
    TMenuItem* File = Item(Main->Items(), "file", scNone);
    Item(*File, "save", ShortCut('S', ssCtrl));
    Item(Main->Items(), "hidden", ShortCut('H', ssCtrl))->SetVisible(false);
    TMenuItem* HiddenParent = Item(Main->Items(), "hidden parent", scNone);
    HiddenParent->SetVisible(false);
    // The item itself is visible and enabled; its hidden parent alone puts it out of reach. The
    // one under the disabled parent works the same way.
    Item(*HiddenParent, "under hidden", ShortCut('D', ssCtrl));
    TMenuItem* DisabledParent = Item(Main->Items(), "disabled parent", scNone);
    DisabledParent->Enabled = false;
    Item(*DisabledParent, "under disabled", ShortCut('E', ssCtrl));
    Item(Main->Items(), "disabled", ShortCut('X', ssCtrl))->Enabled = false;
    // The main menu holds an unreachable match for Ctrl+T, so the search has to go on to the popup
    // menu's twin.
    Item(Main->Items(), "hidden twin", ShortCut('T', ssCtrl))->SetVisible(false);
    Item(Popup->Items(), "shown twin", ShortCut('T', ssCtrl));
    Item(Popup->Items(), "alt", ShortCut('L', ssAlt));
    Item(Popup->Items(), "shift ctrl", ShortCut(0x26, ssShift | ssCtrl));
    Item(Popup->Items(), "forced", ShortCut('F', ssCtrl), new TAlwaysReachableItem(Form))->SetVisible(false);

    struct TCase {
        TShortCut Keys;
        std::vector<std::string> Clicked;
    } Cases[] = {
        {ShortCut('S', ssCtrl), {"file", "save"}}, // the parent first: it may fill its items in
        {ShortCut('S', 0), {}},
        {ShortCut('H', ssCtrl), {}},
        {ShortCut('D', ssCtrl), {}},
        {ShortCut('E', ssCtrl), {}},
        {ShortCut('X', ssCtrl), {}},
        {ShortCut('T', ssCtrl), {"shown twin"}},
        {ShortCut('L', ssAlt), {"alt"}},
        {ShortCut(0x26, ssShift | ssCtrl), {"shift ctrl"}},
        {ShortCut(0x26, ssCtrl), {}},
        {ShortCut('F', ssCtrl), {"forced"}},
    };
    for (const TCase& C : Cases) {
        Log.clear();
        const int32_t TakenBefore = Form->Taken;
        Press(C.Keys);
        EXPECT_EQ(Log, C.Clicked) << C.Keys;
        // The counter runs on across cases, so the difference is compared. Ctrl+S clicks two items
        // but is still one key message, hence 1 and not 2.
        EXPECT_EQ(Form->Taken - TakenBefore, C.Clicked.empty() ? 0 : 1);
    }
}
