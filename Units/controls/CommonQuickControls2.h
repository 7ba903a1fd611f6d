#pragma once
// The number bar the vector panels scroll with: no touch keyboard, flicks as keys, and no
// context menu.
#include "Units/controls/NumB.h"

class TQuickScrollBoxScroller : public TNumBar {
public:
    explicit TQuickScrollBoxScroller(TComponent* AOwner);
    void WndProc(TMessage& Message) override;
};
