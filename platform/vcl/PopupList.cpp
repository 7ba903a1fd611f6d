/*
 * Keeps the live popup menus and one shared window that turns a posted WM_COMMAND into a click.
 * The first menu added creates the window and the last one removed destroys it, so a later menu
 * gets a new one.
 */
#include "platform/vcl/PopupList.h"

#include <algorithm>
#include <vector>

namespace {

struct TPopupList {
    std::vector<TPopupMenu*> Menus;
    HWND Window = nullptr;
};

// Built on first use, so it is ready however early a menu is made.
TPopupList& PopupList()
{
    static TPopupList List;
    return List;
}

LRESULT PopupListProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_COMMAND) {
        const uint16_t Command = uint16_t(WParam & 0xFFFF);
        // Command numbers are unique among existing items, so the order of the menus does not
        // matter; a number that no menu claims falls through to DefWindowProc.
        for (TPopupMenu* Menu : PopupList().Menus)
            if (Menu->DispatchCommand(Command))
                return 0;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

} // namespace

HWND PopupListWindow()
{
    return PopupList().Window;
}

void PopupListAdd(TPopupMenu& Menu)
{
    TPopupList& List = PopupList();
    if (!List.Window)
        List.Window = AllocateHWnd(PopupListProc);
    List.Menus.push_back(&Menu);
}

void PopupListRemove(TPopupMenu& Menu)
{
    TPopupList& List = PopupList();
    List.Menus.erase(std::remove(List.Menus.begin(), List.Menus.end(), &Menu), List.Menus.end());
    // A command still queued for a menu that is gone has nothing to run.
    if (List.Menus.empty() && List.Window) {
        DeallocateHWnd(List.Window);
        List.Window = nullptr;
    }
}
