#pragma once
// A running vector menu on the headless window core: fonts, display metrics, a virtual
// animation clock and the menus' unit started, a main form that has the focus, and a menu of that form whose windows are
// followed as they open and close, whose items log their clicks, and whose showing a
// TMenuScript drives.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/gui/CustomWPForm.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/MenuScript.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"

class QuickPopupRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        InitDispMetrics();
        InitQuickPopupUnit();
        App = new TApplication(nullptr);
        Main = new TCustomWPForm(App);
        Main->SetBorderStyle(TFormBorderStyle::bsNone);
        Main->SetBounds(0, 0, 1000, 800);
        Main->Show();
        Pump();
        ASSERT_EQ(GetFocus(), Main->Handle());
        Menu = new TQuickPopupMenu(Main);
        Menu->OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { Open.push_back(&W); };
        Menu->OnCloseWindow = [this](TObject&, TQuickPopupMenuWindow& W) { std::erase(Open, &W); };
    }
    void TearDown() override
    {
        delete App; // the form, its menu and the menu's windows with it
        DoneQuickPopupUnit();
        MenuAnimLevel = 0;
    }

    static void Pump()
    {
        TMsg Msg;
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
    }
    // Appended under Parent; its click is logged by caption.
    TQuickMenuItem* Add(TMenuItem& Parent, const std::u16string& Caption)
    {
        auto* Item = new TQuickMenuItem(nullptr);
        Item->Caption = Caption;
        Item->OnClick = [this, Item](TObject&) { Clicked.push_back(Item->Caption); };
        Parent.Add(Item);
        return Item;
    }
    // Children of Parent by a short form: "-" a line, "!X" disabled, ">X" with one child
    // "X1", "|X" first of a new column.
    void Build(TMenuItem& Parent, const std::vector<std::u16string>& Items)
    {
        for (const std::u16string& S : Items) {
            const char16_t Mark = S.size() > 1 ? S[0] : 0;
            TQuickMenuItem* Item = Add(Parent, Mark == u'!' || Mark == u'>' || Mark == u'|' ? S.substr(1) : S);
            if (Mark == u'!')
                Item->Enabled = false;
            else if (Mark == u'>')
                Add(*Item, Item->Caption + u"1");
            else if (Mark == u'|')
                Item->Break = mbBreak;
        }
    }
    // Shows the menu; the items clicked run after it has closed.
    void Show(TPoint At = {100, 100})
    {
        Menu->PopupEx(At.X, At.Y);
        Pump();
    }

    // While the menu runs: its windows, the first one first.
    TQuickPopupMenuWindow& Top() { return *Open.back(); }
    std::u16string SelectedIn(size_t Level)
    {
        TMenuItem* S = Level < Open.size() ? Open[Level]->SelectedItem : nullptr;
        return S ? S->Caption : u"(none)";
    }
    // The screen point of a row's middle.
    TPoint At(const TMenuItem& Item, int32_t DX = 0, int32_t DY = 0)
    {
        for (TQuickPopupMenuWindow* W : Open)
            if (W->ParentItem == Item.Parent()) {
                const TRect& B = W->ItemInfos[size_t(Item.MenuIndex())].Bounds;
                return W->ClientToScreen({(B.Left + B.Right) / 2 - W->XOfs + DX, (B.Top + B.Bottom) / 2 + DY});
            }
        ADD_FAILURE() << "no window shows the item";
        return {};
    }

    TGuiServicesScope Services;
    TFontUnitScope Fonts;
    TFakeControlsScope Controls;
    TAnimClockScope Clock; // ticks only when a test says so
    TApplication* App = nullptr;
    TCustomWPForm* Main = nullptr;
    TQuickPopupMenu* Menu = nullptr;
    std::vector<TQuickPopupMenuWindow*> Open;
    std::vector<std::u16string> Clicked;
};
