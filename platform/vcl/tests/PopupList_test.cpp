#include "platform/vcl/PopupList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TMenuItem* AddLoggedItem(TMenu& Menu, const std::string& Name, std::vector<std::string>& Log)
{
    auto* Item = new TMenuItem(nullptr);
    Item->OnClick = [&Log, Name](TObject&) { Log.push_back(Name); };
    Menu.Items().Add(Item);
    return Item;
}

void DispatchAllReady()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

} // namespace

TEST(PopupList, ACommandPostedInAMenuLoopRunsItsItemAfterTheLoop)
{
    std::vector<std::string> Log;
    auto* Tools = new TPopupMenu(nullptr);
    auto* View = new TPopupMenu(nullptr);
    AddLoggedItem(*Tools, "tools 1", Log);
    TMenuItem* Gone = AddLoggedItem(*Tools, "tools 2", Log);
    TMenuItem* Chosen = AddLoggedItem(*View, "view 1", Log);
    const HWND List = PopupListWindow();
    ASSERT_NE(List, nullptr);

    // A menu loop of its own: the user's choice posts the command and ends the loop.
    bool InMenuLoop = true;
    HWND MenuWindow = AllocateHWnd([&](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != WM_USER)
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        PostMessage(List, WM_COMMAND, Chosen->Command(), 0);
        InMenuLoop = false;
        return 0;
    });
    PostMessage(MenuWindow, WM_USER, 0, 0);
    TMsg Msg;
    while (InMenuLoop && GetMessage(Msg, nullptr, 0, 0))
        DispatchMessage(Msg);
    EXPECT_TRUE(Log.empty());
    DispatchAllReady(); // the program's loop again
    EXPECT_EQ(Log, std::vector<std::string>{"view 1"});

    // The command of an item or a menu freed meanwhile runs nothing.
    PostMessage(List, WM_COMMAND, Gone->Command(), 0);
    delete Gone;
    PostMessage(List, WM_COMMAND, Chosen->Command(), 0);
    delete View;
    DispatchAllReady();
    EXPECT_EQ(Log.size(), 1u);
    DeallocateHWnd(MenuWindow);

    // The list's window lives while popup menus do.
    delete Tools;
    EXPECT_EQ(PopupListWindow(), nullptr);
    EXPECT_FALSE(IsWindow(List));
}
