#pragma once
// The canvas of a control. While the control paints, its DC is the one of the paint; outside
// a paint, Acquire gets one over the control's part of its window.
#include "platform/vcl/Graphics.h"

class TControl;

class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl& AControl) : FControl(AControl) {}
    ~TControlCanvas() override { Release(); }
    TControl& Control() const { return FControl; }
    // A DC of the window the control paints in, with the control's origin at (0, 0) and its
    // bounds the clip; nothing while the control has no window to paint in.
    void Acquire();
    void Release();

private:
    TControl& FControl;
    HWND FWindow = nullptr;
};
