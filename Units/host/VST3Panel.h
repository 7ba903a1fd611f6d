#pragma once
// The child window a VST3 plugin's view is attached to: a windowed control inside the owner's
// window that the desktop shows as a window of its own, so that the plugin can make its X
// window in it. Black behind the view, no hints.
#include <cstdint>

#include "platform/vcl/WinControl.h"

class TVST3Panel : public TWinControl {
public:
    // Lives in ParentHWND, the owner's window.
    TVST3Panel(TComponent* AOwner, HWND SetParentHWND);

    // The panel's window on the desktop, for the view: 0 without a desktop.
    uint64_t NativeWindow();

    HWND ParentHWND;

protected:
    void CreateWnd() override;
};
