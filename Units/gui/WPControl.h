#pragma once
// A windowed control that paints a tiled wallpaper and may carry a non-client border of its
// own, with the frame painter that wallpaper controls and forms share.
#include <memory>

#include "Units/gui/QuickControls.h"
#include "Units/gui/WallPaper.h"

class TNewCaption;

// The non-client frame of Control for a WM_NCPAINT update region: the wallpaper over the
// whole window, else BlackBorders black lines, a raised bevel and the fill colour (the linked
// caption's active colour when there is one).
void PaintNCFrame(TWinControl& Control, HRGN Region, const TWallPaper& WallPaper, int32_t BlackBorders,
                  const TNewCaption* LinkedCaption = nullptr);

class TWPControl : public TExtraQuickCustomControl {
public:
    explicit TWPControl(TComponent* AOwner);
    ~TWPControl() override;

    TWPControlOptions Options = 0;
    const TRect& Border() const { return FWallPaper.FBorder; }
    void SetBorder(const TRect& R) { FWallPaper.SetBorder(R); }
    const TWallPaper& WallPaperRecord() const { return FWallPaper; }
    TDIBmp& WallPaper() { return *FDIBmp; }
    void SetWallPaper(const TDIB& Picture);
    const TRect& WindowBorder() const { return FWindowBorder; }
    // The client wallpaper continues the one painted in the border.
    void SetWindowBorder(const TRect& R);
    TNotifyEvent OnMove, OnPaint;

    void WndProc(TMessage& Message) override;
    void ChangeScale(int32_t M, int32_t D) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;

private:
    // With wpSnapChildren: child forms touching an edge follow it when the control is resized.
    void SnapChildForms(const TRect& Old, const TWindowPos& P);

    std::unique_ptr<TDIBmp> FDIBmp;
    TRect FWindowBorder{0, 0, 0, 0};
    TWallPaper FWallPaper;
};
