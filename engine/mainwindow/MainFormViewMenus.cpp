// The View menu's window arrangements and tool-bar list, and the ways to them from the arrange
// button and the dock sites.
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/QuickPopup.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/VNHintBar.h"
#include "platform/vcl/Menus.h"

namespace {

struct TArrangement {
    int32_t Mode;
    const char16_t* Caption;
};

const TArrangement Arrangements[] = {{-1, u"&По умолчанию"},
                                     {0, u"Рабочий стол (по умолчанию)"},
                                     {1, u"Рабочий стол (альтернативно)"},
                                     {2, u"Планшет (по умолчанию)"},
                                     {3, u"Планшет (альтернативно)"}};

} // namespace

void TTamborelMainForm::InstallViewMenus()
{
    ArrangeMenu = new TQuickMenuItem(this);
    ArrangeMenu->SetName(u"ArrangeMenu");
    ArrangeMenu->Caption = u"Расположение окон";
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
    ViewTBMenu->OnClick = [this](TObject&) { ViewTBMenuClick(); };
    for (TQuickControlBar* Site : DockSites)
        Site->OnMouseUp = [this, Site](TObject&, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
            if (Button != TMouseButton::mbRight)
                return;
            ViewTBMenuClick();
            const TPoint At = Site->ClientToScreen({X, Y});
            MainMenu->PopupEx(At.X, At.Y, Site, ViewTBMenu);
        };
}

void TTamborelMainForm::ArrangeBtnBeforePopup()
{
    const TPoint At = ArrangeBtn->ClientToScreen({0, ArrangeBtn->Height()});
    MainMenu->PopupEx(At.X, At.Y, ArrangeBtn, ArrangeMenu);
}

void TTamborelMainForm::ViewTBMenuClick()
{
    for (int32_t I = 0; I < ViewTBMenu->Count(); ++I) {
        TMenuItem& Item = *ViewTBMenu->Items(I);
        if (Item.Tag >= 1 && Item.Tag < MainToolbarCount)
            Item.SetChecked(ToolbarPanels[size_t(Item.Tag)]->Visible());
    }
    ViewHintBarMenu->SetChecked(HintBarDemand > 0);
    TBHideMenu->SetChecked(!TopDockSite->Visible());
}
