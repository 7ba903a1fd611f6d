#pragma once
// The base of the non-visual dialog components: properties in, Execute, results out. A dialog
// runs modally: the program's other windows are disabled while it is open.
#include <functional>

#include "platform/vcl/Controls.h"

class TCommonDialog : public TComponent {
public:
    explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

    bool Ctl3D = true;
    int32_t HelpContext = 0;
    // The open dialog's window, nullptr while it is not shown.
    HWND Handle() const { return FHandle; }
    TNotifyEvent OnShow, OnClose;

    // Over the active window, else the application's.
    bool Execute();
    // True when the user confirmed the dialog. A dialog class that overrides it keeps the
    // form above with `using TCommonDialog::Execute;`.
    virtual bool Execute(HWND ParentWnd) = 0;

protected:
    virtual void DoShow() { if (OnShow) OnShow(*this); }
    virtual void DoClose() { if (OnClose) OnClose(*this); }
    void SetHandle(HWND Value) { FHandle = Value; }
    // Runs Dialog with the other windows disabled and the application's modal level raised.
    bool TaskModalDialog(const std::function<bool()>& Dialog);

private:
    HWND FHandle = nullptr;
};
