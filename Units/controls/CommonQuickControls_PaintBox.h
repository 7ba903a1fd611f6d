#pragma once
// An owner-drawn area: OnPaint draws into the canvas's bitmap. A border style only reserves
// room around it (for the owner's frame); the box draws no border of its own.
#include "Units/gui/BorderStyleFlags.h"
#include "Units/gui/QuickControls.h"

class TQuickPaintBox : public TQuickGraphicControl {
public:
    explicit TQuickPaintBox(TComponent* AOwner);

    TNotifyEvent OnPaint;
    TQuickBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TQuickBorderStyle Value);
    // The reserved width around the bounds, in pixels of the display.
    int32_t BorderSize = 0;

    void ChangeScale(int32_t M, int32_t D) override;
    void GetRect_Outside(TRect& R) override;
    void GetRect_Opacity(TRect& R) override;

protected:
    void Paint() override;

private:
    int32_t ScaledBorderWidth() const;
    void UpdateBorderSize();
    TQuickBorderStyle FBorderStyle = bsNone;
};
