// The View menu's window arrangements and tool-bar list, and the ways to them from the arrange
// button and the dock sites; the view buttons that run the menu's window items.
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/QuickPopup.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/VNHintBar.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace {

// Mode travels in the menu item's Tag to ArrangeWindows.
struct TArrangement {
    int32_t Mode;
    const char16_t* Caption;
};

// The default has to stay first: InstallViewMenus gives the item at index 0 the Ctrl+Shift+H
// shortcut.
const TArrangement Arrangements[] = {{-1, u"&По умолчанию"},
                                     {0, u"Рабочий стол (по умолчанию)"},
                                     {1, u"Рабочий стол (альтернативно)"},
                                     {2, u"Планшет (по умолчанию)"},
                                     {3, u"Планшет (альтернативно)"}};

// The window a view button stands for: 0 the playlist, 1 the piano roll, 2 the channel rack,
// 4 the browser.
TCustomForm* ViewWindow(int32_t View)
{
    // Tags without a window give null, which ViewPRBtnMouseDown answers with an ordinary click.
    switch (View) {
    case 0: return AppForm(TAppForm::EventEdit);
    case 1: return MainWindowLinks().Editors->PianoRollWindow();
    case 2: return AppForm(TAppForm::StepSeq);
    case 4: return AppForm(TAppForm::SampleList);
    default: return nullptr;
    }
}

} // namespace

void TTamborelMainForm::InstallViewMenus()
{
    ArrangeMenu = new TQuickMenuItem(this);
    ArrangeMenu->SetName(u"ArrangeMenu");
    ArrangeMenu->Caption = u"Расположение окон";
    // The submenu goes to the end of the View menu. ViewPLBtnClick finds the window items by their
    // index, which an item put in before them would shift.
    ViewMenu->Add(ArrangeMenu);
    for (const TArrangement& A : Arrangements) {
        auto* Item = new TQuickMenuItem(this);
        Item->Caption = A.Caption;
        Item->Tag = A.Mode;
        // The arrangement chosen is the layout kept for this screen.
        Item->OnClick = [this](TObject& Sender) { ArrangeWindows(int32_t(static_cast<TComponent&>(Sender).Tag), 3); };
        ArrangeMenu->Add(Item);
    }
    ArrangeMenu->Items(0)->ShortCut = ShortCut(uint16_t('H'), TShiftState(ssCtrl | ssShift));

    ArrangeBtn->OnClick = [this](TObject&) { ArrangeBtnBeforePopup(); };
    // The lambdas hold the button's pointer by value, as the loop variable is gone by the time a
    // click comes.
    for (TQuickBtn* Btn : {ViewPLBtn, ViewPRBtn, ViewSSBtn, ViewFXBtn, ViewSBBtn, ViewTTBtn})
        Btn->OnClick = [this, Btn](TObject&) { ViewPLBtnClick(*Btn); };
    for (TQuickBtn* Btn : {ViewPLBtn, ViewPRBtn})
        Btn->OnMouseDown = [this, Btn](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
            ViewPRBtnMouseDown(*Btn, Button);
        };
    ViewTBMenu->OnClick = [this](TObject&) { ViewTBMenuClick(); };
    for (TQuickControlBar* Site : DockSites)
        Site->OnMouseUp = [this, Site](TObject&, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
            if (Button != TMouseButton::mbRight)
                return;
            // The check marks are refreshed by hand before the tool-bar list opens at the mouse.
            // The event's coordinates belong to the dock site, while PopupEx is given screen
            // positions.
            ViewTBMenuClick();
            const TPoint At = Site->ClientToScreen({X, Y});
            MainMenu->PopupEx(At.X, At.Y, Site, ViewTBMenu);
        };
}

void TTamborelMainForm::ArrangeBtnBeforePopup()
{
    // The menu opens at the button's bottom left corner: a button 24 pixels high at screen
    // position 200, 50 opens it at 200, 74.
    const TPoint At = ArrangeBtn->ClientToScreen({0, ArrangeBtn->Height()});
    MainMenu->PopupEx(At.X, At.Y, ArrangeBtn, ArrangeMenu);
}

void TTamborelMainForm::ViewTBMenuClick()
{
    for (int32_t I = 0; I < ViewTBMenu->Count(); ++I) {
        TMenuItem& Item = *ViewTBMenu->Items(I);
        // Tags from 1 up to MainToolbarCount - 1 are indexes into ToolbarPanels. Entries with
        // other tags are left alone here; two of the menu's marks, the hint bar's and the hiding
        // entry's, are set after the loop from their own states.
        if (Item.Tag >= 1 && Item.Tag < MainToolbarCount)
            Item.SetChecked(ToolbarPanels[size_t(Item.Tag)]->Visible());
    }
    ViewHintBarMenu->SetChecked(HintBarDemand > 0);
    TBHideMenu->SetChecked(!TopDockSite->Visible());
}

void TTamborelMainForm::ViewPLBtnClick(TQuickBtn& Button)
{
    // The menu is brought up to date first, because the click below runs one of its items.
    MainWindowLinks().Settings->UpdateViewMenu();
    // The window items start at index 1, so the button with tag 0 clicks item 1 and the one with
    // tag 4 clicks item 5. An index past the end does nothing.
    const int32_t Index = int32_t(Button.Tag) + 1;
    if (Index < ViewMenu->Count())
        ViewMenu->Items(Index)->Click();
}

void TTamborelMainForm::ViewPRBtnMouseDown(TQuickBtn& Button, TMouseButton MouseButton)
{
    if (MouseButton != TMouseButton::mbRight)
        return;
    TCustomForm* Window = ViewWindow(int32_t(Button.Tag));
    // With no visible window to resize, the right button acts as a plain click on the view button.
    if (!Window || !Window->Visible()) {
        Button.Click();
        return;
    }
    // Each further right click switches between maximized and normal; the focus moves to the
    // window only when it is being maximized.
    const bool Maximize = Window->WindowState() != TWindowState::wsMaximized;
    Window->SetWindowState(Maximize ? TWindowState::wsMaximized : TWindowState::wsNormal);
    if (Maximize && Window->CanFocus())
        Window->SetFocus();
}
