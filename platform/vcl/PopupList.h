#pragma once
// Every popup menu alive, and the hidden window that runs their chosen items: a menu loop
// posts WM_COMMAND with the item's Command to it, so that the item's Click runs after the loop
// has ended, from the loop that takes the message.
#include "platform/vcl/Menus.h"
#include "platform/win/Messages.h"

constexpr UINT WM_COMMAND = 0x0111;

// The popup list's window, owned by the thread that made the first popup menu; nullptr while
// no popup menu exists.
HWND PopupListWindow();

// Popup menus join the list when made and leave it when freed.
void PopupListAdd(TPopupMenu& Menu);
void PopupListRemove(TPopupMenu& Menu);
