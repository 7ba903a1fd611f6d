#pragma once
// A vector panel as a form leaves it (loaded), its protected parts open to the tests, and the
// record of its presses.
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"

class TPanelProbe : public TVectorPanel {
public:
    explicit TPanelProbe(TQuickScrollBoxOptions Options = sbScrollChildren) : TVectorPanel(nullptr)
    {
        SetScrollOptions(Options);
        Loaded();
        OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) { Presses.push_back(Button); };
    }
    using TCustomVectorPanel::DoMouseWheel;
    int32_t CollapsedHeight() const { return FCollapsedHeight; }
    std::vector<TMouseButton> Presses;
};

// A windowless child with the bounds it is given.
class TPanelChild : public TControl {
public:
    explicit TPanelChild(TWinControl& Parent, TRect Bounds) : TControl(nullptr)
    {
        SetParent(&Parent);
        SetBoundsRect(Bounds);
    }
};
