#pragma once
// A wallpaper control that can live inside another component's window (a plugin editor's) and
// passes the keys it does not use on to that window.
#include "Units/gui/WPControl.h"

class TWPControlForm : public TWPControl {
public:
    explicit TWPControlForm(TComponent* AOwner);
    // Control, when given, stands in for Window: its window becomes the parent window.
    void AttachTo(HWND Window, TWinControl* Control);
    void WndProc(TMessage& Message) override;

private:
    void ForwardKeyToParent(const TMessage& Message);
    bool FRoutingWheel = false;
};
