#pragma once
// A wallpaper control that can live inside another component's window (a plugin editor's) and
// passes the keys it does not use on to that window. The wheel goes to the control under the
// mouse, and nowhere while some window has the mouse captured.
#include "Units/gui/WPControl.h"

class TWPControlForm : public TWPControl {
public:
    explicit TWPControlForm(TComponent* AOwner);
    // Control, when given, stands in for Window: its window becomes the parent window.
    void AttachTo(HWND Window, TWinControl* Control);
    void WndProc(TMessage& Message) override;
    void MouseWheelHandler(TMessage& Message) override;

private:
    void ForwardKeyToParent(const TMessage& Message);
    bool FRoutingWheel = false;
};
