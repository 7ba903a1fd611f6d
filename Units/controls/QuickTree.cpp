/*
 * Ties a virtual tree's vertical position to a scroller. A scroll request goes through SetOffsetY
 * to the scroller, whose OnChange comes back to ScrollerChanged, and only there does the shown
 * offset move. Offsets are the negative of scroller positions, so each crossing between the two
 * flips the sign. UpdateVerticalScrollBar feeds the tree's height back as the scroller's range,
 * and a finger pan drives the scroller directly.
 */
#include "Units/controls/QuickTree.h"

#include <algorithm>

#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/KeyChain.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"
#include "platform/win/MouseInput.h"

namespace {
// Bit 30 of a key message's data: the key was already down.
constexpr LPARAM KeyRepeatBit = LPARAM(1) << 30;
} // namespace

TQuickTree::TQuickTree(TComponent* AOwner) : TVirtualDrawTree(AOwner)
{
    Touch.InteractiveGestures = igPan;
    Touch.InteractiveGestureOptions = igoPanSingleFingerVertical;
    Touch.TabletOptions = toPressAndHold;
}

void TQuickTree::SetLinkedVNumBar(TQuickScroller* Value)
{
    FVScroller = Value;
    if (Value)
        Value->OnChange = [this](TObject& Sender) { ScrollerChanged(Sender); };
}

void TQuickTree::ScrollerChanged(TObject& Sender)
{
    // A scroller unlinked since keeps this handler; its moves are no longer the tree's.
    if (&Sender != FVScroller)
        return;
    // The smoothed position is what the tree shows, while Position() is the target; as long as the
    // two round differently, the tree is still gliding.
    const double Smoothed = FVScroller->GetSmoothedPosition();
    DoSetOffsetY(-int32_t(Round(Smoothed)));
    if ((PaintOptions() & toHotTrack) && !GetCapture()) {
        if (Round(Smoothed) != Round(FVScroller->Position())) {
            HandleHotTrack(-1000, -1000); // rows pass under the pointer: none is hot while gliding
        } else {
            TPoint Cursor;
            GetCursorPos(Cursor);
            const TPoint P = ScreenToClient(Cursor);
            if (P.X >= 0 && P.Y >= 0 && P.X < ClientWidth() && P.Y < ClientHeight())
                HandleHotTrack(P.X, P.Y);
        }
    }
    if (OnScroll)
        OnScroll(*this);
}

int32_t TQuickTree::GetOffsetY()
{
    // Answering with the target lets a relative scroll made during a glide add to where the tree
    // is going, not to where it happens to be.
    return FVScroller ? -int32_t(Round(FVScroller->Position())) : TVirtualDrawTree::GetOffsetY();
}

void TQuickTree::SetOffsetY(int32_t Value)
{
    if (!FVScroller)
        return;
    const double P = -double(Value);
    // During an update UpdateVerticalScrollBar leaves the range alone, so a target beyond the old
    // end widens it here. The first call after the update sets the real range again.
    if ((TreeStates() & tsUpdating) && P > FVScroller->Max())
        FVScroller->SetMinMax(0, P);
    FVScroller->UpdatePosition(P, true, nbpSmoothed | nbpInertia | nbpReleased);
}

void TQuickTree::UpdateVerticalScrollBar(bool DoRepaint)
{
    (void)DoRepaint; // the scroller's change repaints what moves
    UpdateRangeY();
    // Content of 1000 pixels in a client height of 300 gives 0 to 700; content that fits gives an
    // empty range rather than a negative one.
    if (FVScroller && !(TreeStates() & tsUpdating))
        FVScroller->SetMinMax(0, std::max(FRangeY - ClientHeight(), 0));
}

void TQuickTree::DoGetText(TVirtualNode& Node, int32_t, TVSTTextType, std::u16string& CellText)
{
    const auto* Data = dynamic_cast<const TQuickTreeNodeData*>(Node.Data.get());
    CellText = Data ? Data->Text : std::u16string();
}

void TQuickTree::PaintItemTo(TDIB& SetDIB, TVirtualNode& Node, const TRect& ItemRect)
{
    if (!OnBeforeItemPaint)
        return;
    TQuickControlCanvasEx& Canvas = QuickCanvas();
    // The bitmap is lent to the shared canvas just for the handler's call; afterwards the canvas
    // must not keep a pointer to the caller's bitmap.
    Canvas.FDIB = &SetDIB;
    bool CustomDraw = false;
    OnBeforeItemPaint(*this, Canvas, Node, ItemRect, CustomDraw);
    Canvas.FDIB = nullptr;
}

void TQuickTree::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (Key == VK_RIGHT) {
        // A key held down acts once, so it does not open a leaf again and again.
        if (!(LastKeyData & KeyRepeatBit) && FFocusedNode) {
            TVirtualNode& Node = *FFocusedNode;
            if (!(Node.States & vsHasChildren)) {
                // A leaf opens as a click on it would.
                const TRect R = GetDisplayRect(Node, NoColumn, false);
                // The click goes to the row's top left corner. It is posted, not sent, so it is
                // handled after this key message is finished.
                const LPARAM At = PointToLParam({R.Left, R.Top});
                PostMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At);
                PostMessage(Handle(), WM_LBUTTONUP, 0, At);
            } else if (!Expanded(Node)) {
                ToggleNode(Node);
            }
        }
        // Right is used up even when it did nothing, as on a repeat or an expanded node, so the
        // base class sees no key to move by.
        Key = 0;
    }
    TVirtualDrawTree::KeyDown(Key, Shift);
}

void TQuickTree::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    if (EventInfo.GestureID != igiPan) {
        TVirtualDrawTree::DoGesture(EventInfo, Handled);
        return;
    }
    Handled = true;
    // Offset -100 with the finger at 300 gives the anchor -400. A finger at 280 then asks for
    // position 400 - 280 = 120: moving up by 20 scrolls 20 further.
    if (EventInfo.Flags & gfBegin)
        GScroll.Y = OffsetY() - EventInfo.Location.Y;
    else if (FVScroller && (EventInfo.Flags & gfEnd))
        FVScroller->DoRelease();
    else if (FVScroller)
        FVScroller->UpdatePosition(-GScroll.Y - EventInfo.Location.Y, true, nbpSmoothed | nbpInertia);
}

void TQuickTree::WndProc(TMessage& Message)
{
    // Windows sends this message ahead of a gesture, so the scroller is released before the next
    // pan takes hold of it.
    if (Message.Msg == WM_GESTURENOTIFY && FVScroller)
        FVScroller->DoRelease();
    TVirtualDrawTree::WndProc(Message);
}
