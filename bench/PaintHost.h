#pragma once
// A top-level window for the benchmarks that fills itself with one colour and paints its
// windowless children through its paint list.
#include "Units/gui/QuickControls.h"

class TBenchPaintHost : public TQuickCustomControl {
public:
    TBenchPaintHost(int32_t W, int32_t H, uint32_t ABackground) : TQuickCustomControl(nullptr), FBackground(ABackground)
    {
        ControlStyle |= csAcceptsControls;
        SetPaintParent(*this, true);
        SetBounds(0, 0, W, H);
    }
    void Paint() override { QuickCanvas().FDIB->FillRect({0, 0, Width(), Height()}, FBackground, 256); }

private:
    uint32_t FBackground;
};
