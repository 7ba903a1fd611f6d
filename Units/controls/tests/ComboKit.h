#pragma once
// A combo box on the kit's host with the menus' unit started, so that its list opens in the
// real menu windows; the windows it opens are recorded, and rows are clicked by caption.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/ControlFactory.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"

inline TStringList MakeList(std::initializer_list<const char16_t*> Texts)
{
    TStringList L;
    for (const char16_t* T : Texts)
        L.Add(T);
    return L;
}

class ComboKit : public ::testing::Test {
protected:
    ComboKit() : Kit(TKitFonts::Real)
    {
        InitDispMetrics();
        InitQuickPopupUnit();
        // The menu windows' scroll bar is not ours to test here.
        TControlFactory Factory = ControlFactory();
        Factory.NumBar = [](TComponent* AOwner) -> INumBar* { return new TFakeNumBar(AOwner); };
        SetControlFactory(std::move(Factory));
        C.BeginLoading();
        C.EndLoading();
        C.OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { Open.push_back(&W); };
        C.OnChange = [this](TObject&) { ++Changes; };
    }
    ~ComboKit() override
    {
        ResetControlsContext(); // the shared list menu goes while its unit still runs
        TControlFactory Factory = ControlFactory();
        Factory.NumBar = nullptr;
        SetControlFactory(std::move(Factory));
        DoneQuickPopupUnit();
        MenuAnimLevel = 0;
    }

    // The captions of the rows the first window shows, while it is open.
    std::vector<std::u16string> ShownRows() const
    {
        std::vector<std::u16string> Rows;
        if (!Open.empty())
            for (int32_t I = 0; I < Open.front()->ParentItem->Count(); ++I)
                Rows.push_back(Open.front()->ParentItem->Items(I)->Caption);
        return Rows;
    }
    // The script moves to the top window's row captioned Caption and clicks it.
    void ClickRow(TMenuScript& Script, std::u16string Caption)
    {
        Script.Then([this, Caption] {
            TQuickPopupMenuWindow& W = *Open.back();
            for (int32_t I = 0; I < W.ParentItem->Count(); ++I)
                if (W.ParentItem->Items(I)->Caption == Caption) {
                    const TRect& R = W.ItemInfos[size_t(I)].Bounds;
                    FeedMouseMove(W.ClientToScreen({(R.Left + R.Right) / 2 - W.XOfs, (R.Top + R.Bottom) / 2}));
                    return;
                }
            ADD_FAILURE() << "no row for the caption";
        });
        Script.Press().Release();
    }
    // A left press opens the list; a script made before plays inside the menu's loop and
    // should let the button go first.
    void PressToOpen() { Kit.MouseDown(C, {10, 10}); }

    TControlKit Kit;
    TQuickCombo& C = Kit.Place<TQuickCombo>({20, 20, 160, 44}, nullptr);
    std::vector<TQuickPopupMenuWindow*> Open;
    int32_t Changes = 0;
};
