/*
 * Turns mouse actions on the button into commands on its owner, which is looked up and checked at
 * the moment of use; a command whose owner does not fit is passed over silently. Click runs
 * ExecuteCommand and then the inherited click handling. The system menu mode, set by the
 * constructor, ignores single clicks there and closes the form on a double click instead.
 * Releasing the right button is a second way to collapse the form, with the other edge held.
 */
#include "Units/controls/MyTransBtn_SysBtn.h"

#include "Units/gui/CustomWPForm.h"
#include "Units/gui/FormWindowTools.h"
#include "platform/vcl/Application.h"
#include "platform/win/Messages.h"
#include "platform/win/MoveSizeLoop.h"

TSysBtn::TSysBtn(TComponent* AOwner) : TQuickBtn(AOwner)
{
    FOptions2 &= ~tbStayDown;
    SetSysCommand(TSysCommand::scSystemMenu);
}

void TSysBtn::SetSysCommand(TSysCommand Value)
{
    FSysCommand = Value;
    // Double clicks are wanted for this command alone; with the others, two quick clicks should
    // count as two separate clicks.
    if (Value == TSysCommand::scSystemMenu)
        ControlStyle |= csDoubleClicks;
    else
        ControlStyle &= ~csDoubleClicks;
}

void TSysBtn::ExecuteCommand()
{
    TComponent* Owner = this->Owner();
    auto* Form = dynamic_cast<TCustomForm*>(Owner);
    auto* WPForm = dynamic_cast<TCustomWPForm*>(Owner);
    switch (FSysCommand) {
    case TSysCommand::scNone:
    case TSysCommand::scSystemMenu: break;
    case TSysCommand::scMinimize:
        // Minimises the whole application, so it is limited to forms that Application owns
        // directly.
        if (Owner && Application && Owner->Owner() == Application)
            MinimizeApplication();
        break;
    case TSysCommand::scMaximize:
        if (WPForm)
            WPForm->SetMaximized(!WPForm->GetMaximized());
        break;
    case TSysCommand::scCaptionize:
        // Keeps the right edge, where this button sits.
        if (WPForm)
            WPForm->SetCaptionizedEx(!WPForm->GetCaptionized(), 1);
        break;
    case TSysCommand::scHelp:
        // Posted rather than sent, so the help mode starts after the current mouse message is
        // done. The check keeps Handle() from creating a window just for this.
        if (Form && Form->HandleAllocated())
            PostMessage(Form->Handle(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
        break;
    case TSysCommand::scClose:
        if (Form)
            Form->Close();
        break;
    case TSysCommand::scModalOk:
        // Setting the result is enough: the modal loop sees it and ends the dialog.
        if (Form)
            Form->ModalResult = mrOk;
        break;
    }
}

void TSysBtn::Click()
{
    ExecuteCommand();
    TQuickBtn::Click();
}

void TSysBtn::DblClick()
{
    TQuickBtn::DblClick();
    if (FSysCommand == TSysCommand::scSystemMenu)
        if (auto* Form = dynamic_cast<TCustomForm*>(Owner()))
            Form->Close();
}

void TSysBtn::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbRight && FSysCommand == TSysCommand::scCaptionize)
        // Keeps the left edge.
        if (auto* WPForm = dynamic_cast<TCustomWPForm*>(Owner()))
            WPForm->SetCaptionizedEx(!WPForm->GetCaptionized(), 0);
    TQuickBtn::MouseUp(Button, Shift, X, Y);
    if (FSysCommand == TSysCommand::scMaximize || FSysCommand == TSysCommand::scCaptionize) {
        // The window has just changed its size under the mouse.
        TPoint At;
        if (GetCursorPos(At)) {
            // The position is read afresh, as X and Y belong to the client area before the change.
            const TPoint P = ScreenToClient(At);
            SetMouseInside(PtInClient(P.X, P.Y));
        }
        AbortAnim();
    }
}
