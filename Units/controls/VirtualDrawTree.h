#pragma once
// A one-column tree of owner-painted rows on the windowed vector control: nodes with their
// owner's data, children made on first expand, sorting by a compare event, focus, a hot row
// under the pointer, update counting, and a vertical offset that the content scrolls by. Its
// own keys move the focus and collapse; a click focuses, a click on the expand box toggles.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Units/gui/QuickControls.h"
#include "platform/vcl/ControlMessages.h"

class TDIB;
class TVirtualDrawTree;

// What a node holds for its owner; owners derive their records from it.
struct TVirtualNodeData {
    virtual ~TVirtualNodeData() = default;
};

enum TVirtualNodeState : uint8_t {
    vsHasChildren = 1,
    vsExpanded = 2,
    vsChildrenInitialized = 4, // the init-children event has run
};
using TVirtualNodeStates = uint8_t;

struct TVirtualNode {
    TVirtualNode* Parent = nullptr;
    std::vector<std::unique_ptr<TVirtualNode>> Children;
    uint32_t Index = 0; // among its parent's children
    int32_t NodeHeight = 0;
    // The node's own height plus, while expanded, its children's total heights.
    int32_t TotalHeight = 0;
    TVirtualNodeStates States = 0;
    std::unique_ptr<TVirtualNodeData> Data;
};

enum TVSTTextType : uint8_t { ttNormal, ttStatic };

using TVTInitChildrenEvent = std::function<void(TVirtualDrawTree& Sender, TVirtualNode& Node)>;
using TVTCompareEvent =
    std::function<void(TVirtualDrawTree& Sender, TVirtualNode& Node1, TVirtualNode& Node2, int32_t Column, int32_t& Result)>;
using TVTGetTextEvent = std::function<void(TVirtualDrawTree& Sender, TVirtualNode& Node, int32_t Column,
                                           TVSTTextType TextType, std::u16string& CellText)>;
// CustomDraw comes in false; a handler that painted the row sets it, and the tree draws nothing.
using TVTBeforeItemPaintEvent = std::function<void(TVirtualDrawTree& Sender, TQuickControlCanvasEx& TargetCanvas,
                                                   TVirtualNode& Node, const TRect& ItemRect, bool& CustomDraw)>;
using TVTHotNodeChangeEvent = std::function<void(TVirtualDrawTree& Sender, TVirtualNode* OldNode, TVirtualNode* NewNode)>;
using TVTFocusChangeEvent = std::function<void(TVirtualDrawTree& Sender, TVirtualNode* Node)>;

class TVirtualDrawTree : public TQuickCustomControl {
public:
    enum TVTPaintOption : uint8_t { toHotTrack = 1 };
    using TVTPaintOptions = uint8_t;
    enum TVirtualTreeState : uint8_t { tsUpdating = 1 };
    using TVirtualTreeStates = uint8_t;
    // The column of a one-column tree's every request.
    static constexpr int32_t NoColumn = -1;
    // Rows a wheel notch scrolls.
    static constexpr int32_t WheelRows = 3;

    explicit TVirtualDrawTree(TComponent* AOwner);
    ~TVirtualDrawTree() override;

    // Parent nullptr: a top-level node.
    TVirtualNode* AddChild(TVirtualNode* Parent, std::unique_ptr<TVirtualNodeData> Data = {});
    void DeleteChildren(TVirtualNode& Node);
    void Clear();
    TVirtualNode& RootNode() { return FRoot; }
    uint32_t RootNodeCount() const { return uint32_t(FRoot.Children.size()); }
    void SetHasChildren(TVirtualNode& Node, bool Value);
    void SetNodeHeight(TVirtualNode& Node, int32_t Value);
    int32_t DefaultNodeHeight() const { return FDefaultNodeHeight; }
    void SetDefaultNodeHeight(int32_t Value);
    int32_t BottomSpace() const { return FBottomSpace; }
    void SetBottomSpace(int32_t Value);
    int32_t Indent() const { return FIndent; }
    // 0 for a top-level node.
    static int32_t GetNodeLevel(const TVirtualNode& Node);

    // Expanding a node with children not made yet fires OnInitChildren first; a node that
    // then has none loses vsHasChildren.
    void SetExpanded(TVirtualNode& Node, bool Value);
    bool Expanded(const TVirtualNode& Node) const { return Node.States & vsExpanded; }
    void ToggleNode(TVirtualNode& Node) { SetExpanded(Node, !Expanded(Node)); }

    // Rows in display order: the nodes whose ancestors are all expanded.
    TVirtualNode* GetFirstVisible();
    TVirtualNode* GetLastVisible();
    TVirtualNode* GetNextVisible(TVirtualNode& Node);
    TVirtualNode* GetPreviousVisible(TVirtualNode& Node);
    // The row at a client point, at the shown offset; nullptr outside the rows.
    TVirtualNode* GetNodeAt(int32_t X, int32_t Y);
    // The row in client coordinates at the shown offset; TextOnly: from the text's start.
    TRect GetDisplayRect(TVirtualNode& Node, int32_t Column, bool TextOnly);

    TVirtualNode* FocusedNode() const { return FFocusedNode; }
    // Scrolls the node into view.
    void SetFocusedNode(TVirtualNode* Node);
    TVirtualNode* HotNode() const { return FHotNode; }
    // The row at the top of the client area, and scrolling a row there.
    TVirtualNode* TopNode();
    void SetTopNode(TVirtualNode* Node);
    void ScrollIntoView(TVirtualNode& Node);

    // Children of Node (nullptr: the top level) in OnCompareNodes' order; a stable sort.
    void Sort(TVirtualNode* Node, int32_t Column = NoColumn);
    // Every level whose children have been made.
    void SortTree(int32_t Column = NoColumn);

    // Nested; the last EndUpdate recomputes the range and repaints once.
    void BeginUpdate();
    void EndUpdate();
    TVirtualTreeStates TreeStates() const { return FStates; }
    TVTPaintOptions PaintOptions() const { return FPaintOptions; }
    void SetPaintOptions(TVTPaintOptions Value) { FPaintOptions = Value; }

    // The vertical offset, 0 or below: the content's top in client coordinates.
    int32_t OffsetY() { return GetOffsetY(); }
    virtual int32_t GetOffsetY() { return FOffsetY; }
    // Kept within the range, then shown.
    virtual void SetOffsetY(int32_t Value);
    int32_t RangeY() const { return FRangeY; }
    // The widest row's right edge, as the horizontal range.
    int32_t RangeX() { return GetMaxRightExtend(); }

    // The text of a cell; fires OnGetText.
    virtual void DoGetText(TVirtualNode& Node, int32_t Column, TVSTTextType TextType, std::u16string& CellText);
    // Below the last row, so that it is not glued to the bottom edge.
    int32_t NodeBottomGap = 0;

    // Nothing while updating: EndUpdate repaints.
    void Invalidate() override;
    void Paint() override;
    void WndProc(TMessage& Message) override;

    TVTInitChildrenEvent OnInitChildren;
    TVTCompareEvent OnCompareNodes;
    TVTGetTextEvent OnGetText;
    TVTBeforeItemPaintEvent OnBeforeItemPaint;
    TVTHotNodeChangeEvent OnHotChange;
    TVTFocusChangeEvent OnFocusChanged;

protected:
    // Stores the offset and scrolls the shown content by the difference.
    void DoSetOffsetY(int32_t Value);
    virtual void UpdateVerticalScrollBar(bool DoRepaint);
    // FRangeY from the root's total height, the bottom space and gap.
    void UpdateRangeY();
    virtual int32_t GetMaxRightExtend();
    // The hot row becomes the one at the client point (none outside the rows).
    virtual void HandleHotTrack(int32_t X, int32_t Y);
    // The row's look when no OnBeforeItemPaint handler paints it.
    virtual void PaintItem(TDIB& DIB, TVirtualNode& Node, const TRect& ItemRect);

    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    LRESULT DialogCodes() override { return DLGC_WANTARROWS; }
    void Resize() override;

    TVirtualNode* FFocusedNode = nullptr;
    TVirtualNode* FHotNode = nullptr;
    int32_t FOffsetY = 0;
    int32_t FRangeY = 0;
    int32_t FBottomSpace = 0;
    int32_t FDefaultNodeHeight = 18;
    TVirtualTreeStates FStates = 0;

private:
    // Content coordinates: the first top-level row starts at 0.
    int32_t NodeTop(const TVirtualNode& Node) const;
    TVirtualNode* NodeAtContentY(int32_t Y, int32_t& Top);
    void AdjustTotalHeight(TVirtualNode& Node, int32_t Delta);
    // Structure or heights changed: the range, and a repaint unless updating.
    void StructureChanged();
    // Focus or hot row inside Node's children is let go of (they are freed or hidden).
    void ForgetInside(TVirtualNode& Node);
    void InvalidateNode(TVirtualNode* Node);
    void SortChildren(TVirtualNode& Node, int32_t Column, bool Deep);

    TVirtualNode FRoot;
    TVTPaintOptions FPaintOptions = 0;
    int32_t FIndent = 18;
    int32_t FUpdateCount = 0;
};
