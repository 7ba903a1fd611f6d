/*
 * Keeps a tree of nodes and shows it as a scrollable column of rows. Each node caches the height
 * of its shown subtree, and changes to structure or height pass the difference up through expanded
 * ancestors. Finding a row from a y position, or a position from a row, relies on those sums and
 * on each node's Index among its siblings. Structural changes end in StructureChanged, which
 * recomputes the range, clamps the offset and repaints; between BeginUpdate and EndUpdate the
 * clamping and repainting wait. Keys and clicks go through SetFocusedNode and SetExpanded, and
 * Paint walks the rows from the first one in the clip.
 */
#include "Units/controls/VirtualDrawTree.h"

#include <algorithm>

#include "Units/gui/DIBmp.h"
#include "platform/win/Keyboard.h"

namespace {

// The default look's colours (pixels).
constexpr uint32_t FocusedRowColor = 0xFF3D6A99;
constexpr uint32_t HotRowColor = 0xFF2F4052;
constexpr uint32_t ExpandBoxColor = 0xFF8A8A8A;
// Odd, so that the one-pixel bars of the plus and minus have an exact middle: 9 / 2 = 4 leaves
// four pixels on either side.
constexpr int32_t ExpandBoxSize = 9;
// Text starts this far after the expand box's column.
constexpr int32_t TextGap = 2;

} // namespace

TVirtualDrawTree::TVirtualDrawTree(TComponent* AOwner) : TQuickCustomControl(AOwner)
{
    SetTabStop(true);
    // A scroll leaves a strip and maybe a hot row to draw: each is painted on its own.
    SetQuickControlStyle(QuickControlStyle() | csFragmented);
    // The root has a height although it is no row; UpdateRangeY subtracts it again, so the two
    // must change together.
    FRoot.NodeHeight = FRoot.TotalHeight = FDefaultNodeHeight;
    // The root counts as expanded for good: SetExpanded ignores it and DeleteChildren spares its
    // flags. Otherwise top-level nodes would not count as rows.
    FRoot.States = vsExpanded | vsChildrenInitialized;
}

TVirtualDrawTree::~TVirtualDrawTree() = default;

// Structure.

TVirtualNode* TVirtualDrawTree::AddChild(TVirtualNode* Parent, std::unique_ptr<TVirtualNodeData> Data)
{
    TVirtualNode& P = Parent ? *Parent : FRoot;
    auto Made = std::make_unique<TVirtualNode>();
    TVirtualNode* Node = Made.get();
    Node->Parent = &P;
    Node->Index = uint32_t(P.Children.size());
    Node->NodeHeight = Node->TotalHeight = FDefaultNodeHeight;
    Node->States = vsChildrenInitialized; // a node given no children yet has none to make
    Node->Data = std::move(Data);
    P.Children.push_back(std::move(Made));
    P.States |= vsHasChildren | vsChildrenInitialized;
    // A collapsed parent's total must stay its own height; SetExpanded adds the children's totals
    // when it opens.
    if (Expanded(P))
        AdjustTotalHeight(P, Node->TotalHeight);
    StructureChanged();
    return Node;
}

void TVirtualDrawTree::DeleteChildren(TVirtualNode& Node)
{
    if (Node.Children.empty())
        return;
    // Must come before the children are freed: it follows their Parent links, and the hot and
    // focus events still pass pointers to them.
    ForgetInside(Node);
    // Brings the total back to the node's own height. With three plain rows of 18 under a node of
    // 18 the change is 18 - 72 = -54, which the expanded ancestors take over too.
    if (Expanded(Node))
        AdjustTotalHeight(Node, Node.NodeHeight - Node.TotalHeight);
    Node.Children.clear();
    if (&Node != &FRoot)
        Node.States &= ~(vsHasChildren | vsExpanded);
    StructureChanged();
}

void TVirtualDrawTree::Clear()
{
    DeleteChildren(FRoot);
}

void TVirtualDrawTree::SetHasChildren(TVirtualNode& Node, bool Value)
{
    if (Value) {
        Node.States |= vsHasChildren;
        // Clearing the flag makes the next expand fire OnInitChildren. A node that already has
        // children keeps them and is not asked again.
        if (Node.Children.empty())
            Node.States &= ~vsChildrenInitialized;
    } else {
        DeleteChildren(Node);
        // DeleteChildren returns early for a node without children, so a node merely marked as
        // having some is unmarked here.
        Node.States = (Node.States & ~(vsHasChildren | vsExpanded)) | vsChildrenInitialized;
    }
    InvalidateNode(&Node);
}

void TVirtualDrawTree::SetNodeHeight(TVirtualNode& Node, int32_t Value)
{
    if (&Node == &FRoot || Value == Node.NodeHeight)
        return;
    // The node's own total changes even when it is hidden; only the step to the ancestors depends
    // on the parent being expanded.
    const int32_t Delta = Value - Node.NodeHeight;
    Node.NodeHeight = Value;
    Node.TotalHeight += Delta;
    TVirtualNode* P = Node.Parent;
    if (Expanded(*P))
        AdjustTotalHeight(*P, Delta);
    StructureChanged();
}

// Applies to nodes added from now on; existing rows keep their heights. The root's own height and
// total move by the same amount, so the range does not change by it.
void TVirtualDrawTree::SetDefaultNodeHeight(int32_t Value)
{
    FRoot.TotalHeight += Value - FRoot.NodeHeight;
    FRoot.NodeHeight = FDefaultNodeHeight = Value;
    StructureChanged();
}

void TVirtualDrawTree::SetBottomSpace(int32_t Value)
{
    FBottomSpace = Value;
    StructureChanged();
}

int32_t TVirtualDrawTree::GetNodeLevel(const TVirtualNode& Node)
{
    // Starts at -1 because the root is counted as a parent: a top-level node gets 0, the root
    // itself -1.
    int32_t Level = -1;
    for (const TVirtualNode* P = Node.Parent; P; P = P->Parent)
        ++Level;
    return Level;
}

void TVirtualDrawTree::AdjustTotalHeight(TVirtualNode& Node, int32_t Delta)
{
    // Up to the first collapsed ancestor: above it the change does not show.
    for (TVirtualNode* N = &Node; N; N = N->Parent) {
        N->TotalHeight += Delta;
        // The parent of a collapsed node's child leaves its total alone, and expanding it later
        // sums the children's current totals, so nothing is lost by stopping here.
        if (!N->Parent || !Expanded(*N->Parent))
            return;
    }
}

void TVirtualDrawTree::StructureChanged()
{
    UpdateVerticalScrollBar(false);
    Invalidate();
}

// The test looks at strict descendants, so Node itself may stay hot or focused. Focus inside moves
// up to Node, or to none when the root is being emptied, and that move can fire OnFocusChanged and
// scroll.
void TVirtualDrawTree::ForgetInside(TVirtualNode& Node)
{
    auto Inside = [&Node](const TVirtualNode* N) {
        for (const TVirtualNode* P = N ? N->Parent : nullptr; P; P = P->Parent)
            if (P == &Node)
                return true;
        return false;
    };
    if (Inside(FHotNode)) {
        // The field is cleared before the event, so a handler that asks for HotNode no longer gets
        // the row that is going away.
        TVirtualNode* Old = FHotNode;
        FHotNode = nullptr;
        if (OnHotChange)
            OnHotChange(*this, Old, nullptr);
    }
    if (Inside(FFocusedNode))
        SetFocusedNode(&Node == &FRoot ? nullptr : &Node);
}

// Expanding.

void TVirtualDrawTree::SetExpanded(TVirtualNode& Node, bool Value)
{
    if (&Node == &FRoot || !(Node.States & vsHasChildren) || Expanded(Node) == Value)
        return;
    if (Value && !(Node.States & vsChildrenInitialized)) {
        // Set before the event, so that expanding the same node again from within the handler does
        // not start a second initialization.
        Node.States |= vsChildrenInitialized;
        if (OnInitChildren) {
            BeginUpdate();
            OnInitChildren(*this, Node);
            EndUpdate();
        }
        if (Node.Children.empty()) {
            Node.States &= ~vsHasChildren;
            InvalidateNode(&Node);
            return;
        }
    }
    // Runs while the node is still expanded, so the focus leaves the rows before they are hidden.
    if (!Value)
        ForgetInside(Node);
    // Sums the children's totals rather than their own heights, so that subtrees left open inside
    // reappear open. Children of 18 and 54 add 72 on expanding and take the same 72 away on
    // collapsing.
    int32_t Children = 0;
    for (const auto& C : Node.Children)
        Children += C->TotalHeight;
    if (Value)
        Node.States |= vsExpanded;
    else
        Node.States &= ~vsExpanded;
    // The node's own total changes; its ancestors follow while they show it.
    Node.TotalHeight += Value ? Children : -Children;
    if (Expanded(*Node.Parent))
        AdjustTotalHeight(*Node.Parent, Value ? Children : -Children);
    StructureChanged();
}

// Rows.

TVirtualNode* TVirtualDrawTree::GetFirstVisible()
{
    return FRoot.Children.empty() ? nullptr : FRoot.Children.front().get();
}

TVirtualNode* TVirtualDrawTree::GetLastVisible()
{
    TVirtualNode* N = &FRoot;
    while (Expanded(*N) && !N->Children.empty())
        N = N->Children.back().get();
    return N == &FRoot ? nullptr : N;
}

// Goes to the first child if it is shown, else climbs until some ancestor-or-self has a next
// sibling. Node must itself be a row, and Index must match the position in Children.
TVirtualNode* TVirtualDrawTree::GetNextVisible(TVirtualNode& Node)
{
    if (Expanded(Node) && !Node.Children.empty())
        return Node.Children.front().get();
    for (TVirtualNode* N = &Node; N->Parent; N = N->Parent)
        if (N->Index + 1 < N->Parent->Children.size())
            return N->Parent->Children[N->Index + 1].get();
    return nullptr;
}

TVirtualNode* TVirtualDrawTree::GetPreviousVisible(TVirtualNode& Node)
{
    TVirtualNode* P = Node.Parent;
    if (!P)
        return nullptr;
    if (Node.Index == 0)
        return P == &FRoot ? nullptr : P;
    // The row above is the last shown descendant of the previous sibling, not the sibling itself,
    // when that one is open.
    TVirtualNode* N = P->Children[Node.Index - 1].get();
    while (Expanded(*N) && !N->Children.empty())
        N = N->Children.back().get();
    return N;
}

// At each level adds the totals of the earlier siblings and the parent's own row, leaving out the
// root's. For the second child of the second top-level node, with rows of 18 and a first top-level
// total of 54: 18 + 18, then 54, gives 90.
int32_t TVirtualDrawTree::NodeTop(const TVirtualNode& Node) const
{
    int32_t Top = 0;
    for (const TVirtualNode* N = &Node; N->Parent; N = N->Parent) {
        const TVirtualNode& P = *N->Parent;
        for (uint32_t i = 0; i < N->Index; ++i)
            Top += P.Children[i]->TotalHeight;
        if (P.Parent)
            Top += P.NodeHeight;
    }
    return Top;
}

// Skips whole subtrees by their totals and descends only into the one containing Y. With a first
// node of total 54 and two children, all rows 18, Y = 40 passes its own row and the first child,
// and returns the second child with Top = 36. Top is written only when a row is found.
TVirtualNode* TVirtualDrawTree::NodeAtContentY(int32_t Y, int32_t& Top)
{
    if (Y < 0)
        return nullptr;
    int32_t Base = 0;
    TVirtualNode* P = &FRoot;
    for (;;) {
        TVirtualNode* Found = nullptr;
        for (const auto& C : P->Children) {
            if (Y < Base + C->TotalHeight) {
                Found = C.get();
                break;
            }
            Base += C->TotalHeight;
        }
        if (!Found)
            return nullptr;
        if (Y < Base + Found->NodeHeight) {
            Top = Base;
            return Found;
        }
        Base += Found->NodeHeight;
        P = Found;
    }
}

TVirtualNode* TVirtualDrawTree::GetNodeAt(int32_t X, int32_t Y)
{
    // Also turns away points outside the control, which HandleHotTrack relies on to clear the hot
    // row.
    if (X < 0 || X >= ClientWidth() || Y < 0 || Y >= ClientHeight())
        return nullptr;
    int32_t Top;
    return NodeAtContentY(Y - FOffsetY, Top);
}

TRect TVirtualDrawTree::GetDisplayRect(TVirtualNode& Node, int32_t Column, bool TextOnly)
{
    (void)Column; // one column
    const int32_t Top = NodeTop(Node) + FOffsetY;
    // With the indent of 18, text starts at 20 on the top level and at 38 one level down.
    const int32_t Left = TextOnly ? (GetNodeLevel(Node) + 1) * FIndent + TextGap : 0;
    return {Left, Top, ClientWidth(), Top + Node.NodeHeight};
}

// Focus, hot row and offset.

void TVirtualDrawTree::SetFocusedNode(TVirtualNode* Node)
{
    // The root is never a row, so focusing it means focusing nothing.
    if (Node == &FRoot)
        Node = nullptr;
    if (Node != FFocusedNode) {
        InvalidateNode(FFocusedNode);
        FFocusedNode = Node;
        InvalidateNode(FFocusedNode);
        if (OnFocusChanged)
            OnFocusChanged(*this, Node);
    }
    // Runs even when the focus did not change, so focusing the same row again brings it back into
    // view.
    if (Node)
        ScrollIntoView(*Node);
}

TVirtualNode* TVirtualDrawTree::TopNode()
{
    int32_t Top;
    return NodeAtContentY(-FOffsetY, Top);
}

void TVirtualDrawTree::SetTopNode(TVirtualNode* Node)
{
    if (Node)
        SetOffsetY(-NodeTop(*Node));
}

void TVirtualDrawTree::ScrollIntoView(TVirtualNode& Node)
{
    for (TVirtualNode* P = Node.Parent; P && P != &FRoot; P = P->Parent)
        if (!Expanded(*P))
            return; // not a row
    // Against the offset the tree is going to, so that steps taken while it glides add up.
    const int32_t Top = NodeTop(Node), Shown = -OffsetY();
    // Scrolls no further than needed: a row above goes to the top edge, one below to the bottom
    // edge. A row at 200 of height 18 in a client height of 150, from offset 0, gives 150 - 218 =
    // -68.
    if (Top < Shown)
        SetOffsetY(-Top);
    else if (Top + Node.NodeHeight > Shown + ClientHeight())
        SetOffsetY(-(Top + Node.NodeHeight - ClientHeight()));
}

void TVirtualDrawTree::SetOffsetY(int32_t Value)
{
    // A range of 500 in a client height of 200 allows -300 to 0. The inner min keeps the lower
    // limit at or below 0 when the content is shorter than the client area, as std::clamp
    // requires.
    DoSetOffsetY(std::clamp(Value, std::min(0, ClientHeight() - FRangeY), 0));
}

void TVirtualDrawTree::DoSetOffsetY(int32_t Value)
{
    const int32_t Delta = Value - FOffsetY;
    if (Delta == 0)
        return;
    FOffsetY = Value;
    // While updating only the number is stored; the last EndUpdate repaints everything.
    if (!(FStates & tsUpdating))
        ScrollPaintArea(*this, GetControlRect(*this), 0, Delta, qsOnlyIfNecessary);
}

void TVirtualDrawTree::HandleHotTrack(int32_t X, int32_t Y)
{
    TVirtualNode* Node = GetNodeAt(X, Y);
    if (Node == FHotNode)
        return;
    TVirtualNode* Old = FHotNode;
    InvalidateNode(Old);
    // Old and new rows are both invalidated, since one loses the highlight and the other gains it;
    // the event comes after the field holds the new row.
    FHotNode = Node;
    InvalidateNode(Node);
    if (OnHotChange)
        OnHotChange(*this, Old, Node);
}

void TVirtualDrawTree::InvalidateNode(TVirtualNode* Node)
{
    if (Node && !(FStates & tsUpdating) && HandleAllocated())
        InvalidateRect(GetDisplayRect(*Node, NoColumn, false));
}

// Ranges.

void TVirtualDrawTree::UpdateRangeY()
{
    FRoot.TotalHeight = std::max(FRoot.TotalHeight, FDefaultNodeHeight);
    // Three rows of 18 make a root total of 72; less the root's own 18 the content is 54 high,
    // plus the bottom space.
    FRangeY = FRoot.TotalHeight + FBottomSpace - FRoot.NodeHeight;
    if (FRangeY > NodeBottomGap)
        FRangeY -= NodeBottomGap;
}

void TVirtualDrawTree::UpdateVerticalScrollBar(bool DoRepaint)
{
    UpdateRangeY();
    if (FStates & tsUpdating)
        return;
    // After rows vanish or the client area grows, the old offset may lie past the end; setting it
    // again clamps it.
    SetOffsetY(FOffsetY); // within the new range
    if (DoRepaint)
        Invalidate();
}

int32_t TVirtualDrawTree::GetMaxRightExtend()
{
    int32_t Right = 0;
    // Fetches and measures the text of every row, collapsed parts excluded, so the cost of each
    // call grows with the number of rows.
    for (TVirtualNode* N = GetFirstVisible(); N; N = GetNextVisible(*N)) {
        std::u16string Text;
        DoGetText(*N, NoColumn, ttNormal, Text);
        double W = 0, H = 0;
        QuickFont().GetTextWH(Text, W, H, 0, 0);
        Right = std::max(Right, GetDisplayRect(*N, NoColumn, true).Left + int32_t(W + 0.5));
    }
    return Right;
}

void TVirtualDrawTree::DoGetText(TVirtualNode& Node, int32_t Column, TVSTTextType TextType, std::u16string& CellText)
{
    if (OnGetText)
        OnGetText(*this, Node, Column, TextType, CellText);
}

// Sorting.

void TVirtualDrawTree::SortChildren(TVirtualNode& Node, int32_t Column, bool Deep)
{
    if (OnCompareNodes && Node.Children.size() > 1) {
        std::stable_sort(Node.Children.begin(), Node.Children.end(),
                         [&](const std::unique_ptr<TVirtualNode>& A, const std::unique_ptr<TVirtualNode>& B) {
                             // A handler that leaves Result alone declares the two nodes equal,
                             // and the stable sort then keeps their order. It must order nodes
                             // consistently, as std::stable_sort requires.
                             int32_t Result = 0;
                             OnCompareNodes(*this, *A, *B, Column, Result);
                             return Result < 0;
                         });
        // Sorting moves only the owning pointers, so node addresses stay valid, but Index must be
        // renumbered or NodeTop and the row walks would go wrong.
        for (uint32_t i = 0; i < Node.Children.size(); ++i)
            Node.Children[i]->Index = i;
    }
    if (Deep)
        for (const auto& C : Node.Children)
            SortChildren(*C, Column, true);
}

void TVirtualDrawTree::Sort(TVirtualNode* Node, int32_t Column)
{
    SortChildren(Node ? *Node : FRoot, Column, false);
    if (!(FStates & tsUpdating))
        Invalidate();
}

void TVirtualDrawTree::SortTree(int32_t Column)
{
    SortChildren(FRoot, Column, true);
    if (!(FStates & tsUpdating))
        Invalidate();
}

// Updates.

void TVirtualDrawTree::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        FStates |= tsUpdating;
}

void TVirtualDrawTree::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, and inner ones only count down.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    FStates &= ~tsUpdating;
    StructureChanged();
}

void TVirtualDrawTree::Invalidate()
{
    if (!(FStates & tsUpdating))
        TQuickCustomControl::Invalidate();
}

// Painting.

void TVirtualDrawTree::Paint()
{
    TQuickControlCanvasEx& Canvas = QuickCanvas();
    TDIB& DIB = *Canvas.FDIB;
    const TRect Clip = DIB.ClipR();
    DIB.FillRect(Clip, ColorA(), 256);
    int32_t Top = 0;
    // Starts at the row under the clip's top edge, which may begin above it. At offset -40 with
    // rows of 18, client y 0 is content y 40, in the row at 36, which is then drawn from -4.
    TVirtualNode* Node = NodeAtContentY(std::max(Clip.Top, 0) - FOffsetY, Top);
    for (Top += FOffsetY; Node && Top < Clip.Bottom; Node = GetNextVisible(*Node)) {
        const TRect ItemRect{0, Top, ClientWidth(), Top + Node->NodeHeight};
        bool CustomDraw = false;
        if (OnBeforeItemPaint)
            OnBeforeItemPaint(*this, Canvas, *Node, ItemRect, CustomDraw);
        if (!CustomDraw)
            PaintItem(DIB, *Node, ItemRect);
        Top = ItemRect.Bottom;
    }
}

void TVirtualDrawTree::PaintItem(TDIB& DIB, TVirtualNode& Node, const TRect& ItemRect)
{
    // Focus wins over hot when one row is both.
    if (&Node == FFocusedNode)
        DIB.FillRect(ItemRect, FocusedRowColor, 256);
    else if (&Node == FHotNode)
        DIB.FillRect(ItemRect, HotRowColor, 256);
    // Centres the box in the indent column of the node's level: at level 1 it starts at 18 + (18 -
    // 9) / 2 = 22.
    const int32_t BoxLeft = GetNodeLevel(Node) * FIndent + (FIndent - ExpandBoxSize) / 2;
    const int32_t BoxTop = ItemRect.Top + (Node.NodeHeight - ExpandBoxSize) / 2;
    if (Node.States & vsHasChildren) {
        // A square with a minus, and a plus while collapsed.
        const TRect Box{BoxLeft, BoxTop, BoxLeft + ExpandBoxSize, BoxTop + ExpandBoxSize};
        DIB.DrawRect(Box, ExpandBoxColor, 256, 1);
        const int32_t Mid = ExpandBoxSize / 2;
        DIB.FillRect({Box.Left + 2, Box.Top + Mid, Box.Right - 2, Box.Top + Mid + 1}, ExpandBoxColor, 256);
        if (!Expanded(Node))
            DIB.FillRect({Box.Left + Mid, Box.Top + 2, Box.Left + Mid + 1, Box.Bottom - 2}, ExpandBoxColor, 256);
    }
    std::u16string Text;
    DoGetText(Node, NoColumn, ttNormal, Text);
    const int32_t TextLeft = (GetNodeLevel(Node) + 1) * FIndent + TextGap;
    DIB.DrawText(QuickFont(), Text, TextLeft, (ItemRect.Top + ItemRect.Bottom) / 2.0, 24, QuickFont().GetDrawColor(), 256);
}

// Input.

void TVirtualDrawTree::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TVirtualNode* Target = nullptr;
    // The number of default-height rows that fit, at least one so that paging moves even in a very
    // low control; the inner max prevents a division by zero.
    const int32_t PageRows = std::max(1, ClientHeight() / std::max(1, FDefaultNodeHeight));
    switch (Key) {
    case VK_UP: Target = FFocusedNode ? GetPreviousVisible(*FFocusedNode) : GetFirstVisible(); break;
    case VK_DOWN: Target = FFocusedNode ? GetNextVisible(*FFocusedNode) : GetFirstVisible(); break;
    case VK_HOME: Target = GetFirstVisible(); break;
    case VK_END: Target = GetLastVisible(); break;
    case VK_PRIOR:
    case VK_NEXT: {
        Target = FFocusedNode ? FFocusedNode : GetFirstVisible();
        // Stops at the first or last row if fewer than a page remain, so the focus still moves as
        // far as it can.
        for (int32_t i = 0; Target && i < PageRows; ++i) {
            TVirtualNode* Step = Key == VK_NEXT ? GetNextVisible(*Target) : GetPreviousVisible(*Target);
            if (!Step)
                break;
            Target = Step;
        }
        break;
    }
    case VK_LEFT:
        // Collapses an open folder, else goes to the parent.
        if (FFocusedNode && Expanded(*FFocusedNode))
            SetExpanded(*FFocusedNode, false);
        else if (FFocusedNode && FFocusedNode->Parent != &FRoot)
            Target = FFocusedNode->Parent;
        break;
    default: break;
    }
    if (Target)
        SetFocusedNode(Target);
    TQuickCustomControl::KeyDown(Key, Shift);
}

void TVirtualDrawTree::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft) {
        if (CanFocus())
            SetFocus();
        if (TVirtualNode* Node = GetNodeAt(X, Y)) {
            const int32_t BoxLeft = GetNodeLevel(*Node) * FIndent;
            // The whole indent column of the node's level toggles, not just the drawn box: X from
            // 18 to 35 at level 1. Such a click does not focus the row.
            if ((Node->States & vsHasChildren) && X >= BoxLeft && X < BoxLeft + FIndent)
                ToggleNode(*Node);
            else
                SetFocusedNode(Node);
        }
    }
    TQuickCustomControl::MouseDown(Button, Shift, X, Y);
}

void TVirtualDrawTree::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (FPaintOptions & toHotTrack)
        HandleHotTrack(X, Y);
    TQuickCustomControl::MouseMove(Shift, X, Y);
}

bool TVirtualDrawTree::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    if (TQuickCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // A notch of 120 moves 3 * 18 = 54 pixels, upward in the content for a positive delta.
    // Multiplying before dividing lets smaller deltas count: 40 gives 18.
    SetOffsetY(OffsetY() + WheelDelta * WheelRows * FDefaultNodeHeight / 120);
    return true;
}

void TVirtualDrawTree::Resize()
{
    // The client height sets the lowest offset allowed, so the offset is clamped again for the new
    // size.
    UpdateVerticalScrollBar(false);
    TQuickCustomControl::Resize();
}

void TVirtualDrawTree::WndProc(TMessage& Message)
{
    // No further mouse moves arrive once the pointer has left; a point outside the client area
    // hits no row, which clears the hot one and fires OnHotChange.
    if (Message.Msg == CM_MOUSELEAVE && (FPaintOptions & toHotTrack))
        HandleHotTrack(-1000, -1000);
    TQuickCustomControl::WndProc(Message);
}
