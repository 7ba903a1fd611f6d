#pragma once
// Menu windows for tests as a running menu opens them, on the headless window core with the
// fonts, display metrics and the menus' unit started, the scroll bar double as the control
// factory's, and a menu that records what its windows ask of it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "platform/vcl/Application.h"
#include "platform/win/WindowBackend.h"

// The driver double: the menu itself, recording every request of its windows.
class TRecordingMenu : public TQuickPopupMenu, public IQuickMenuDriver {
public:
    using TQuickPopupMenu::TQuickPopupMenu;
    void SetPoint(TPoint P) { SetPopupPoint(P); }
    void HoverWindow(TQuickPopupMenuWindow&) override { Requests.push_back("hover"); }
    void ExecuteItem(TMenuItem& Item) override { Executed.push_back(&Item); }
    void CloseWindowsAbove(TQuickPopupMenuWindow&) override { Requests.push_back("close above"); }

    std::vector<std::string> Requests;
    std::vector<TMenuItem*> Executed;
};

class QuickPopupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        InitDispMetrics();
        InitQuickPopupUnit();
        App = new TApplication(nullptr);
        Menu = new TRecordingMenu(nullptr);
        Menu->SetPopupItem(&Menu->Items());
    }
    void TearDown() override
    {
        delete Menu; // its windows with it
        delete App;
        DoneQuickPopupUnit();
        MenuAnimLevel = 0;
    }

    // Appended under Parent.
    static TQuickMenuItem* AddItem(TMenuItem& Parent, const std::u16string& Caption)
    {
        auto* Item = new TQuickMenuItem(nullptr);
        Item->Caption = Caption;
        Parent.Add(Item);
        return Item;
    }
    // A window of the menu for Item's children at level Level, with the menu's look, laid out at P.
    TQuickPopupMenuWindow& Open(TMenuItem& Item, TPoint P, TPopupAlignment Alignment = paLeft, int32_t Level = 0)
    {
        auto* W = new TQuickPopupMenuWindow(Menu);
        W->PopupMenu = Menu;
        W->Driver = Menu;
        W->ParentItem = &Item;
        W->SubLevel = Level;
        W->Prop.Assign(*DefaultMenuProp);
        W->LayoutWindow(P.X, P.Y, Alignment);
        return *W;
    }
    TFakeNumBar& BarOf(TQuickPopupMenuWindow& W) { return static_cast<TFakeNumBar&>(W.ScrollBar->Control()); }
    static void Pump()
    {
        TMsg Msg;
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
    }
    // One display whose work area is Work.
    static void SetWorkArea(const TRect& Work)
    {
        HeadlessBackend()->SetMonitors({{{0, 0, 1920, 1080}, Work, 96, 96}});
    }

    TGuiServicesScope Services;
    TFontUnitScope Fonts;
    TFakeControlsScope Controls;
    TApplication* App = nullptr;
    TRecordingMenu* Menu = nullptr;
};
