#pragma once
// The caption button: a push button that performs a window command on the form that owns it
// (minimise, maximise, collapse to the caption bar, help, close, or the OK of a modal dialog).
// The dialog base's caption buttons are of this class, made through the control factory.
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/QuickBtnIntf.h"

class TSysBtn : public TQuickBtn, public ISysBtn {
public:
    explicit TSysBtn(TComponent* AOwner);

    TSysCommand SysCommand() const override { return FSysCommand; }
    void SetSysCommand(TSysCommand Value) override;
    void ExecuteCommand();
    void Click() override;
    void DblClick() override;

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    TSysCommand FSysCommand = TSysCommand::scNone;
};
