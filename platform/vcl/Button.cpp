/*
 * Turns key and mouse input into the pressed look and, for the keyboard, into Click. FPressed is
 * set by a left press or Space and cleared by the release or by losing the focus; its changes
 * repaint the face. Enter and Escape arrive as CM_DIALOGKEY and click without a pressed phase. The
 * mouse handlers raise no click themselves but pass the event on to the base class.
 */
#include "platform/vcl/Button.h"

#include "platform/vcl/CanvasText.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Keyboard.h"

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Paint fills the whole client rectangle, so nothing behind the button needs drawing first.
    ControlStyle |= csOpaque;
    SetColor(clBtnFace);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool Value)
{
    if (Value == FDefault)
        return;
    FDefault = Value;
    Invalidate();
}

void TButton::Click()
{
    // The form gets the result before the base class's Click runs, so a handler called from there
    // can still change it. mrNone leaves the form's result untouched.
    if (ModalResult != mrNone)
        if (auto* Form = dynamic_cast<TCustomForm*>(GetParentForm(this)))
            Form->ModalResult = ModalResult;
    TCustomControl::Click();
}

bool TButton::AnswersEnter()
{
    if (Focused())
        return true;
    TCustomFormBase* Form = GetParentForm(this);
    // The default button steps back while any button has the focus: with an edit focused Enter
    // clicks the default, with another button focused it does not.
    return FDefault && !(Form && dynamic_cast<TButton*>(Form->ActiveControl()) && Form->ActiveControl()->Focused());
}

void TButton::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        const bool Answers = (Message.WParam == VK_RETURN && AnswersEnter()) || (Message.WParam == VK_ESCAPE && Cancel);
        // A button that cannot take the focus lets the key pass on; Result 1 reports it as taken.
        if (Answers && CanFocus()) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The release of Space would now go to another window, so the press is dropped here. The
        // repaint is needed in both cases, as the frame colour depends on the focus.
        if (Message.Msg == WM_KILLFOCUS)
            FPressed = false;
        TCustomControl::WndProc(Message);
        Invalidate();
        return;
    default: break;
    }
    TCustomControl::WndProc(Message);
}

void TButton::SetPressed(bool Value)
{
    if (Value == FPressed)
        return;
    FPressed = Value;
    Invalidate();
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft) {
        if (!Focused() && CanFocus())
            SetFocus();
        SetPressed(true);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft)
        SetPressed(false);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButton::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Key is passed by reference, so the base class goes first and can change it, which keeps the
    // button from reacting.
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE)
        SetPressed(true);
}

void TButton::KeyUp(uint16_t& Key, TShiftState Shift)
{
    TCustomControl::KeyUp(Key, Shift);
    // Space counts only if the press is still held here, not when it went down in another control
    // before the focus came. The face is raised before Click runs its handlers.
    if (Key == VK_SPACE && FPressed) {
        SetPressed(false);
        Click();
    }
}

void TButton::Paint()
{
    const TRect R = GetClientRect();
    Canvas()->Brush.Color = Color();
    Canvas()->FillRect(R);
    // A dark frame marks the button that Enter clicks; pressed, the face sinks by a pixel.
    Canvas()->Brush.Color = (FDefault || Focused()) ? clWindowFrame : clBtnShadow;
    Canvas()->FrameRect(R);
    // For the initial 75 by 25 size the text gets 2, 1, 73, 24, and while pressed 3, 2, 74, 25.
    TRect TextR{R.Left + 2, R.Top + 1, R.Right - 2, R.Bottom - 1};
    if (FPressed)
        TextR = {TextR.Left + 1, TextR.Top + 1, TextR.Right + 1, TextR.Bottom + 1};
    Canvas()->Font() = Font();
    Canvas()->Font().Color = uint32_t(Enabled() ? clBtnText : clGrayText);
    CanvasTextRect(*Canvas(), TextR, Caption(), taCenter);
}

void TButton::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.WinClassName = "Button";
}
