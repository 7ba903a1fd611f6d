#pragma once
// What a tool bar shows while it is dragged: a plain window that follows the pointer where the
// bar would land, snapped like a window, framed in its colour and filled darker. It never takes
// activation and lets the pointer through to the windows below it; it is moved, never erased,
// and goes with the drag.
#include <memory>

#include "Units/gui/WPForm.h"
#include "platform/vcl/Docking.h"

class TDragDockObjectForm : public TWPForm {
public:
    using TWPForm::TWPForm;

protected:
    // Never the window manager's to focus.
    void CreateParams(TCreateParams& Params) override;
};

class TDragDockObjectEx_AlphaBlend : public TDragDockObjectEx {
public:
    explicit TDragDockObjectEx_AlphaBlend(TControl& AControl);
    ~TDragDockObjectEx_AlphaBlend() override;

    void AdjustDockRect(TRect& ARect) override;
    void DrawDragDockImage() override;
    void EraseDragDockImage() override {}
    bool EraseWhenMoving() const override { return false; }

    // The preview window, for those who look at it.
    TDragDockObjectForm& Form() const { return *FForm; }

private:
    void PaintForm();
    std::unique_ptr<TDragDockObjectForm> FForm;
};
