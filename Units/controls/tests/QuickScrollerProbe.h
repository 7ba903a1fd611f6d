#pragma once
// A scroller as a form leaves it (loaded: its arrow buttons made unless hidden) with the given
// options, and the record of its events.
#include <vector>

#include "Units/controls/QuickScroller.h"

class TScrollerProbe : public TQuickScroller {
public:
    explicit TScrollerProbe(TNumBarOptions AOptions = nbSlideKnob, TTrackBarOrientation AOrientation = trHorizontal)
        : TQuickScroller(nullptr)
    {
        SetOrientation(AOrientation);
        SetOptions(AOptions);
        Loaded();
        OnChange = [this](TObject&) { Changes.push_back(Position()); };
        OnRelease = [this](TObject&) { ++Releases; };
    }
    // A wheel notch with any shift state.
    using TQuickScroller::DoMouseWheel;
    std::vector<double> Changes;
    int32_t Releases = 0;
};
