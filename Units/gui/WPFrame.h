#pragma once
// A windowed container whose contents a descendant class designs, like a frame: the
// descendant's constructor builds them inside a loading bracket (TLoadingBracket), so that the
// layout and every component's Loaded run once the whole design stands. The frame itself
// paints nothing but its children.
#include "Units/gui/QuickControls.h"

class TWPFrame : public TQuickCustomControl {
public:
    explicit TWPFrame(TComponent* AOwner);

protected:
    void Paint() override {}
};
