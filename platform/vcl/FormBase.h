#pragma once
// What the key chain and the focus need of a form: the top of a tree of controls with its own
// top-level window, the control that has (or will get) the focus, the key preview, and the
// dialog keys that move the focus. Forms derive from it.
#include "platform/vcl/WinControl.h"

class TCustomFormBase : public TWinControl {
public:
    explicit TCustomFormBase(TComponent* AOwner);

    // The form's key events run before the focused control's; a key the form clears goes no
    // further.
    bool KeyPreview = false;
    TWinControl* ActiveControl() const { return FActiveControl; }
    // Focuses the control when the form's window exists, else it takes the focus when shown.
    void SetActiveControl(TWinControl* Control);
    // Called by a control that got the focus: ends the old control's turn (CM_EXIT, OnExit)
    // and starts the new one's (CM_ENTER, OnEnter).
    virtual void FocusChanged(TWinControl* Control);

    void WndProc(TMessage& Message) override;
    // The wheel goes to the focused control, which hands it up its parents.
    void MouseWheelHandler(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent& AComponent, TOperation Operation) override;

private:
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
};

// The form that holds the control, or nullptr.
TCustomFormBase* GetParentForm(TControl* Control);
