#pragma once
// The browser's tree: a virtual tree whose vertical position belongs to a linked scroller.
// Every scroll the tree wants becomes an animated move of the scroller, and the tree shows
// the scroller's smoothed position, so it glides, throws and bends at its ends with it. Node
// texts come from the node data, Right opens or expands, and one row paints into any bitmap.
#include <string>

#include "Units/controls/QuickScroller.h"
#include "Units/controls/VirtualDrawTree.h"

// The browser's node records derive from it: their first field is the node's text.
struct TQuickTreeNodeData : TVirtualNodeData {
    std::u16string Text;
};

class TQuickTree : public TVirtualDrawTree {
public:
    explicit TQuickTree(TComponent* AOwner);

    TQuickScroller* LinkedVNumBar() const { return FVScroller; }
    // Not owned; the scroller's OnChange becomes the tree's (a former scroller keeps its own).
    void SetLinkedVNumBar(TQuickScroller* Value);

    // The scroller's target, not where it is gliding through.
    int32_t GetOffsetY() override;
    // An animated scroller move; nothing without a scroller.
    void SetOffsetY(int32_t Value) override;
    // The text is the node data's, for every column; OnGetText is not asked.
    void DoGetText(TVirtualNode& Node, int32_t Column, TVSTTextType TextType, std::u16string& CellText) override;
    // Node's row painted into SetDIB by OnBeforeItemPaint; nothing without a handler.
    void PaintItemTo(TDIB& SetDIB, TVirtualNode& Node, const TRect& ItemRect);
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    void WndProc(TMessage& Message) override;

    // After each change of the shown position; the tree's own, in place of the base's.
    TNotifyEvent OnScroll;
    // Pan anchor: the offset when the pan began less the finger's Y (only Y is used).
    TPoint GScroll{};

protected:
    void UpdateVerticalScrollBar(bool DoRepaint) override;
    // No horizontal range.
    int32_t GetMaxRightExtend() override { return 0; }
    void KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
    void ScrollerChanged(TObject& Sender);
    TQuickScroller* FVScroller = nullptr;
};
