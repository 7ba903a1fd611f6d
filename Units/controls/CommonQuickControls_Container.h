#pragma once
// A windowed group for child controls that draws nothing of its own: the parent's picture
// shows through it and clicks on its empty area reach the window beneath, while its children
// still get theirs.
#include "Units/gui/QuickControls.h"

class TQuickContainer : public TQuickCustomControl {
public:
    explicit TQuickContainer(TComponent* AOwner);
};
