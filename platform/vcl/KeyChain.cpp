/*
 * Carries a key through its stages, each of which can end its journey. PreProcessKeyMessage offers
 * it to docking and then, as a CN_ message, to the nearest control, where HandleKeyReflection
 * tries the child-key and form handling. DoKeyDown, DoKeyUp and DoKeyPress run the key handlers,
 * the form's first when KeyPreview is set, and answer true when a handler cleared the key.
 */
#include "platform/vcl/KeyChain.h"

#include "platform/vcl/Docking.h"
#include "platform/vcl/FormBase.h"
#include "platform/win/Keyboard.h"

LPARAM LastKeyData = 0;

bool PreProcessKeyMessage(const TMsg& Msg)
{
    if (Msg.message < WM_KEYDOWN || Msg.message > WM_SYSCHAR)
        return false;
    // Docking comes first: a key it claims reaches no control.
    if (DockDragKey(Msg.message, Msg.wParam))
        return true;
    // Windows that are not controls' own (a child window inside one) report to theirs.
    for (HWND Wnd = Msg.hwnd; Wnd; Wnd = GetParent(Wnd))
        if (TWinControl* Control = TWinControl::FromHandle(Wnd))
            return Control->Perform(CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
    return false;
}

void TWinControl::HandleKeyReflection(TMessage& Message)
{
    Message.Result = 0;
    if (Message.Msg == CN_KEYUP)
        return;
    TCustomFormBase* Form = GetParentForm(this);
    if (Message.Msg == CN_CHAR || Message.Msg == CN_SYSCHAR) {
        // Characters go to the form alone and skip the CM_CHILDKEY step below.
        if (Form && Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0)
            Message.Result = 1;
        return;
    }
    // The control goes along as lParam, so a receiver can tell where the key came from. A claim
    // here keeps the key from the form's CM_DIALOGKEY.
    if (Perform(CM_CHILDKEY, Message.WParam, LPARAM(this)) != 0) {
        Message.Result = 1;
        return;
    }
    // The WM_GETDLGCODE bit by which a control keeps the key for itself. Keys not listed leave it
    // 0 and are not offered to the form.
    LRESULT Mask = 0;
    switch (Message.WParam) {
    case VK_TAB: Mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: Mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_ESCAPE: Mask = DLGC_WANTALLKEYS; break;
    default: break;
    }
    // A key the control does not claim is the form's: Tab and the arrows move the focus.
    if (Mask && Perform(CM_WANTSPECIALKEY, Message.WParam) == 0 && !(Perform(WM_GETDLGCODE) & Mask) && Form &&
        Form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0)
        Message.Result = 1;
}

bool TWinControl::DoKeyDown(TMessage& Message)
{
    LastKeyData = Message.LParam;
    uint16_t Key = uint16_t(Message.WParam);
    TShiftState Shift = KeyboardStateToShiftState();
    TWinControl* Form = GetParentForm(this);
    // The test against this keeps a focused form from getting its own key twice.
    if (Form && Form != this && static_cast<TCustomFormBase*>(Form)->KeyPreview)
        Form->KeyDown(Key, Shift);
    // A preview handler that sets Key to 0 swallows it, and the control's own KeyDown does not
    // run.
    if (Key != 0)
        KeyDown(Key, Shift);
    // Written back so that later handling sees a key the handlers replaced.
    Message.WParam = Key;
    return Key == 0;
}

bool TWinControl::DoKeyUp(TMessage& Message)
{
    LastKeyData = Message.LParam;
    uint16_t Key = uint16_t(Message.WParam);
    TShiftState Shift = KeyboardStateToShiftState();
    TWinControl* Form = GetParentForm(this);
    if (Form && Form != this && static_cast<TCustomFormBase*>(Form)->KeyPreview)
        Form->KeyUp(Key, Shift);
    if (Key != 0)
        KeyUp(Key, Shift);
    Message.WParam = Key;
    return Key == 0;
}

bool TWinControl::DoKeyPress(TMessage& Message)
{
    // LastKeyData is left alone here, so it is not this character's data.
    char16_t Key = char16_t(Message.WParam);
    TWinControl* Form = GetParentForm(this);
    if (Form && Form != this && static_cast<TCustomFormBase*>(Form)->KeyPreview)
        Form->KeyPress(Key);
    if (Key != 0)
        KeyPress(Key);
    Message.WParam = Key;
    return Key == 0;
}
