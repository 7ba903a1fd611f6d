#pragma once
// A control that paints a block of colour and drags under the cursor lock as knobs do,
// recording what reached it: for the kit's own tests on both backends.
#include <vector>

#include "Units/controls/Slider_CursorDragLock.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControls.h"

class TDragProbe : public TQuickGraphicControl {
public:
    TDragProbe() : TQuickGraphicControl(nullptr) {}
    std::vector<TPoint> Downs, Moves, Ups;
    bool UseLock = true;
    TPoint Moved{0, 0}; // the sum of the lock's Deltas
    int32_t Wheels = 0;
    TRect Block{4, 6, 14, 9};

protected:
    void Paint() override
    {
        if (TDIB* DIB = QuickCanvas().FDIB)
            DIB->FillRect(Block, 0xFF20C040, 256);
    }
    void MouseDown(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) override
    {
        Downs.push_back({X, Y});
        if (UseLock)
            BeginCursorDragLock(this, ClientToScreen({X, Y}), Shift);
    }
    void MouseMove(TShiftState, int32_t X, int32_t Y) override
    {
        Moves.push_back({X, Y});
        if (!CursorDragLock().Locked())
            return;
        UpdateCursorDragLock();
        Moved = {Moved.X + CursorDragLock().Delta.X, Moved.Y + CursorDragLock().Delta.Y};
    }
    void MouseUp(TMouseButton, TShiftState, int32_t X, int32_t Y) override
    {
        Ups.push_back({X, Y});
        EndCursorDragLock();
    }
    bool DoMouseWheel(TShiftState, int32_t WheelDelta, TPoint) override
    {
        Wheels += WheelDelta;
        return true;
    }
};
