/*
 * Sets up a black child window without hints and ties a native window to its handle.
 */
#include "Units/host/VST3Panel.h"

#include "platform/win/NativeChildWindows.h"
#include "platform/win/WindowBackend.h"

TVST3Panel::TVST3Panel(TComponent* AOwner, HWND SetParentHWND) : TWinControl(AOwner), ParentHWND(SetParentHWND)
{
    SetParentWindow(SetParentHWND);
    SetColor(clBlack);
    ShowHint = false;
    ParentShowHint = false;
}

uint64_t TVST3Panel::NativeWindow() { return WindowBackend().NativeHandleOf(Handle()); }

void TVST3Panel::CreateWnd()
{
    TWinControl::CreateWnd();
    // Done here so that a recreated handle is made native again.
    MakeNativeChildWindow(Handle());
}
