/*
 * Picks the window a dialog opens over and runs its body inside a TModalTurn that lasts until the
 * body returns.
 */
#include "platform/vcl/CommonDialog.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Focus.h"

bool TCommonDialog::Execute()
{
    HWND Over = GetActiveWindow();
    if (!Over && Application)
        Over = Application->Handle();
    return Execute(Over);
}

bool TCommonDialog::TaskModalDialog(const std::function<bool()>& Dialog)
{
    TModalTurn Turn;
    return Dialog();
}
