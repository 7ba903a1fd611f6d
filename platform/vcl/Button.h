#pragma once
// The plain push button: clicked by the mouse, by Space while focused and by Enter; the
// default button answers Enter and the cancel button Escape anywhere in its form, and a modal
// result ends the form's modal turn with it.
#include "platform/vcl/Forms.h"

class TButton : public TCustomControl {
public:
    explicit TButton(TComponent* AOwner);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel = false;
    TModalResult ModalResult = mrNone;
    // Hands the modal result to the form, then OnClick.
    void Click() override;
    void WndProc(TMessage& Message) override;

protected:
    // "Button", as other programs' windows tell a push button (a plugin's editor leaves its
    // keys to it).
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;

private:
    // Enter goes to the focused button, else to the default one.
    bool AnswersEnter();
    void SetPressed(bool Value);
    bool FDefault = false;
    bool FPressed = false;
};
