#pragma once
// The windowed base with a border style and a bevel shade taken from its parent's colour (the
// scrollers, tab strips and sheets). Painted by the window system it reserves a frame of the
// style's width and draws the border there; painted by a vector host it reserves nothing and
// leaves the border to its descendants, which draw it into their own picture.
#include "Units/base/AllTools_Color.h"
#include "Units/gui/BorderStyleFlags.h"
#include "Units/gui/QuickControls.h"

class TQuickBorderedControl : public TExtraQuickCustomControl {
public:
    explicit TQuickBorderedControl(TComponent* AOwner);

    TQuickBorderStyle BorderStyle() const { return FBorderStyle; }
    // A new style makes the window anew (its frame is computed again), except on a vector host.
    void SetBorderStyle(TQuickBorderStyle Value);
    int32_t BevelDepth() const { return FBevelDepth; }
    // Always recomputes the shade from the parent's back colour and repaints.
    void SetBevelDepth(int32_t Value);
    // All zero until parented or BevelDepth is written.
    const TBevelCol& BorderCol() const { return FBorderCol; }
    TRect InnerRect() { return GetInnerRect(); }
    // The client rectangle, inside the frame when one is reserved.
    virtual TRect GetInnerRect() { return GetClientRect(); }

    void WndProc(TMessage& Message) override;

private:
    void NcCalcSize(TMessage& Message);
    void NcPaint(TMessage& Message);

    TQuickBorderStyle FBorderStyle = bsNone;
    int32_t FBevelDepth = 86;
    TBevelCol FBorderCol{};
};
