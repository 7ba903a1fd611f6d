#pragma once
// The small window a tool bar floats in: it holds one tool bar at (0, 0) with its client area
// sized to it, never takes activation (a click raises it without taking the keyboard from the
// window being played), moves by its whole client area, shows and hides with its tool bar, and
// frees itself when the tool bar docks back.
#include "Units/gui/CustomWPForm.h"

class TQuickDockForm : public TCustomWPForm {
public:
    explicit TQuickDockForm(TComponent* AOwner);

    void AlignControls(TControl* AControl, TRect& Rect) override;
    void DockOver(TDragDockObject& Source, int32_t X, int32_t Y, TDragState State, bool& Accept) override;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void DoAddDockClient(TControl& Client, const TRect& ARect) override;
    void DoRemoveDockClient(TControl& Client) override;

private:
    void NCLButtonDown(TMessage& Message);
    void ControlListChange(TMessage& Message);
    void VisibleChanged(TMessage& Message);
};
