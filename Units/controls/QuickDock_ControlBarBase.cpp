/*
 * Keeps the band records behind a bar's docked controls and lets the mouse drag those controls.
 * FItems is divided into rows by the Break flags, and its first band always has one; docking,
 * undocking and sticking all restore that. The layout enters through UpdateItems, which docks
 * children that have no band and docks a moved one anew. A drag only sets the control's bounds and
 * leaves the rest to the alignment that follows. Records point to their controls without owning
 * them, so a removed child must lose its bands at once.
 */
#include "Units/controls/QuickDock_ControlBarBase.h"

#include <algorithm>

#include "platform/vcl/Docking.h"

namespace {

// How far past the bar a band's control is dragged out of it.
constexpr int32_t DragOutDistance = 10;

} // namespace

TCustomControlBar::TCustomControlBar(TComponent* AOwner) : TQuickCustomControl(AOwner)
{
    ControlStyle |= csAcceptsControls;
    DockSite = true;
}

TCustomControlBar::~TCustomControlBar() = default;

void TCustomControlBar::SetRowSize(int32_t Value)
{
    if (Value == FRowSize)
        return;
    FRowSize = Value;
    // The records go before Realign, so that the alignment docks every control again under the new
    // row size.
    ResetDockItems();
    Realign();
}

void TCustomControlBar::SetRowSnap(bool Value)
{
    if (Value == FRowSnap)
        return;
    FRowSnap = Value;
    ResetDockItems();
    Realign();
}

std::vector<TBandRecord*> TCustomControlBar::Bands() const
{
    std::vector<TBandRecord*> List;
    for (const auto& B : FItems)
        List.push_back(B.get());
    return List;
}

void TCustomControlBar::ResetDockItems()
{
    // The records outlive a reset asked for during a drag, so callers cannot count on an empty
    // list afterwards.
    if (FDragControl)
        return;
    FItems.clear();
    FPlacedBounds.clear();
}

void TCustomControlBar::StickControls()
{
    // Rows as the layout made them, each in order of x.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) {
        return A->Row != B->Row ? A->Row < B->Row : A->WorkPos.X < B->WorkPos.X;
    });
    // Freezes the layout's outcome as the new request. Breaks are rebuilt from the row changes:
    // rows 0, 0, 1 give true, false, true.
    for (size_t i = 0; i < FItems.size(); ++i) {
        TBandRecord& B = *FItems[i];
        B.RequestedPos = B.WorkPos;
        B.Break = i == 0 || FItems[i - 1]->Row != B.Row;
    }
}

// Without snapping this is the tallest band, the same measure the layout uses, so a row worked out
// from a y matches the row on screen. An empty bar falls back to the row size.
int32_t TCustomControlBar::RowHeight() const
{
    if (FRowSnap)
        return FRowSize;
    int32_t H = 0;
    for (const auto& B : FItems)
        H = std::max(H, B->Height);
    return H > 0 ? H : FRowSize;
}

// Counts breaks and not Row values, so rows holding only hidden bands count too.
int32_t TCustomControlBar::RowCount() const
{
    int32_t Rows = 0;
    for (const auto& B : FItems)
        Rows += B->Break;
    return Rows;
}

void TCustomControlBar::DoBandInfo(TControl& Control, TRect& Insets, int32_t& PreferredSize, int32_t& RowCount)
{
    if (RowCount == 0)
        RowCount = 1;
    if (OnBandInfo)
        OnBandInfo(*this, Control, Insets, PreferredSize, RowCount);
}

// Creates one band for each row the control spans, linked from top to bottom, and files each in
// FItems under its row. The control's present bounds decide the row and the requested x.
void TCustomControlBar::DockControl(TControl& Control, const TRect& Bounds)
{
    TRect Insets{0, 0, 0, 0};
    int32_t Preferred = Bounds.Right - Bounds.Left;
    const int32_t H = Bounds.Bottom - Bounds.Top;
    // Rounds up: a height of 50 in rows of 26 gives (50 + 25) / 26 = 2 rows.
    int32_t Rows = FRowSnap && FRowSize > 0 ? (H + FRowSize - 1) / FRowSize : 1;
    DoBandInfo(Control, Insets, Preferred, Rows);
    // The event handler may have set the count to zero or less, but a control needs at least one
    // band to be known to the bar.
    Rows = std::max(Rows, 1);
    const int32_t RowH = RowHeight();
    const int32_t BandH = FRowSnap ? FRowSize : H + Insets.Top + Insets.Bottom;
    // The row nearest to the control's top, at most one past the last: with rows of 26, a top of
    // 38 gives 51 / 26 = 1 and a top of 40 gives 53 / 26 = 2.
    int32_t Row = std::clamp(RowH > 0 ? (Bounds.Top + RowH / 2) / RowH : 0, 0, RowCount());
    TBandRecord* Above = nullptr;
    for (int32_t k = 0; k < Rows; ++k, ++Row) {
        auto B = std::make_unique<TBandRecord>();
        B->Control = &Control;
        B->Insets = Insets;
        B->Visible = Control.Visible() || (ComponentState() & csDesigning);
        // The left inset taken off here is added again when the control is placed, so docking
        // alone does not shift it.
        B->RequestedPos = {Bounds.Left - Insets.Left, Row * RowH};
        B->Width = Control.Width() + Insets.Left + Insets.Right;
        B->WorkWidth = B->Width;
        B->Height = BandH;
        B->Row = Row;
        B->Upper = Above;
        if (Above)
            Above->Lower = B.get();
        Above = B.get();
        // At the end of its row, or a new row after the last.
        int32_t Seen = -1;
        size_t At = FItems.size();
        // Seen is the row of item i, starting at -1 so that the first break makes it 0. With
        // breaks true, false, true and Row 0, the search stops at index 2, just before row 1.
        for (size_t i = 0; i < FItems.size(); ++i) {
            Seen += FItems[i]->Break;
            if (Seen > Row) {
                At = i;
                break;
            }
        }
        // Decided before the insert, while RowCount still leaves this band out: with two rows, row
        // 2 is new and row 1 is not.
        B->Break = Row >= RowCount();
        FItems.insert(FItems.begin() + ptrdiff_t(At), std::move(B));
    }
    if (!FItems.empty())
        FItems.front()->Break = true;
}

void TCustomControlBar::UndockControl(TControl& Control)
{
    // After an erase the index stays, as the next band has moved into its slot. All bands of the
    // control go together, so no Upper or Lower link is left pointing at a deleted record.
    for (size_t i = 0; i < FItems.size();) {
        if (FItems[i]->Control != &Control) {
            ++i;
            continue;
        }
        // A row's first band hands its break on to the band after it in the row.
        if (FItems[i]->Break && i + 1 < FItems.size() && !FItems[i + 1]->Break)
            FItems[i + 1]->Break = true;
        FItems.erase(FItems.begin() + ptrdiff_t(i));
    }
    if (!FItems.empty())
        FItems.front()->Break = true;
    // Forgotten too, or a control that comes back would be compared with its old place.
    FPlacedBounds.erase(&Control);
}

// Brings the records in line with the children before a layout. Returns the control whose place
// the layout should respect: the caller's, else the first child found away from where it was last
// placed, else null.
TControl* TCustomControlBar::UpdateItems(TControl* Changed)
{
    const bool Designing = ComponentState() & csDesigning;
    for (const auto& B : FItems)
        B->Visible = B->Control->Visible() || Designing;
    for (int32_t i = 0; i < ControlCount(); ++i) {
        TControl& C = *Controls(i);
        const bool HasBand = std::any_of(FItems.begin(), FItems.end(), [&C](const auto& B) { return B->Control == &C; });
        if (!HasBand) {
            DockControl(C, C.BoundsRect());
            Placed(C, C.BoundsRect());
        } else if (!Changed) {
            auto P = FPlacedBounds.find(&C);
            if (P != FPlacedBounds.end() && P->second != C.BoundsRect())
                Changed = &C;
        }
    }
    if (Changed && std::any_of(FItems.begin(), FItems.end(), [Changed](const auto& B) { return B->Control == Changed; })) {
        UndockControl(*Changed);
        // Docking from the current bounds is what turns a drag or an outside move into a new row
        // and requested x.
        DockControl(*Changed, Changed->BoundsRect());
    }
    return Changed;
}

bool TCustomControlBar::CheckNewSize(int32_t& NewWidth, int32_t& NewHeight)
{
    // The height is the last shown row times the tallest band: shown rows 0 and 1 with a tallest
    // band of 26 give 52. With no records the caller's height stands.
    if (AutoSize && !FItems.empty()) {
        int32_t Rows = 0, H = 0;
        for (const auto& B : FItems) {
            H = std::max(H, B->Height);
            if (B->Visible)
                Rows = std::max(Rows, B->Row + 1);
        }
        NewHeight = Rows * H;
    }
    return TQuickCustomControl::CheckNewSize(NewWidth, NewHeight);
}

void TCustomControlBar::GetSiteInfo(TControl& Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)
{
    // AutoDock can only withdraw the caller's permission, not grant it.
    CanDock = CanDock && AutoDock;
    TQuickCustomControl::GetSiteInfo(Client, InfluenceRect, MousePos, CanDock);
}

TBandRecord* TCustomControlBar::BandAt(TPoint P) const
{
    for (const auto& B : FItems) {
        if (!B->Visible)
            continue;
        // The whole band counts, insets included. Right and bottom edges are excluded, so a point
        // on the border of two adjoining bands belongs to one of them.
        const TRect R{B->WorkPos.X, B->WorkPos.Y, B->WorkPos.X + B->WorkWidth, B->WorkPos.Y + B->Height};
        if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom)
            return B.get();
    }
    return nullptr;
}

bool TCustomControlBar::DoBeginBandMove(TControl& Control)
{
    bool Allow = true;
    if (OnBeginBandMove)
        OnBeginBandMove(*this, Control, Allow);
    return Allow;
}

void TCustomControlBar::DoEndBandMove(TControl& Control)
{
    if (OnEndBandMove)
        OnEndBandMove(*this, Control);
}

void TCustomControlBar::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft || !AutoDrag || FDragControl)
        return;
    TBandRecord* B = BandAt({X, Y});
    if (!B || !DoBeginBandMove(*B->Control))
        return;
    FDragControl = B->Control;
    // Where the mouse holds the control; MouseMove subtracts this so that the control does not
    // jump to the pointer.
    FDragOffset = {X - FDragControl->Left(), Y - FDragControl->Top()};
}

void TCustomControlBar::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickCustomControl::MouseMove(Shift, X, Y);
    if (!FDragControl)
        return;
    TControl& C = *FDragControl;
    const bool Out = X < -DragOutDistance || Y < -DragOutDistance || X >= Width() + DragOutDistance ||
                     Y >= Height() + DragOutDistance;
    bool DragOut = Out && C.DragKind == TDragKind::dkDock;
    if (DragOut && OnBandDrag)
        OnBandDrag(*this, C, DragOut);
    if (DragOut) {
        // Out of the bar: the band move ends and the control's dock drag goes on from here.
        FDragControl = nullptr;
        DoEndBandMove(C);
        C.BeginDrag(true, -1);
        return;
    }
    // The top edge snaps to whole rows: with rows of 26, a dragged top of 12 gives 25 / 26 = 0 and
    // one of 13 gives 1.
    const int32_t RowH = RowHeight();
    const int32_t Row = std::clamp(RowH > 0 ? (Y - FDragOffset.Y + RowH / 2) / RowH : 0, 0, RowCount());
    const int32_t Left = std::max(X - FDragOffset.X, 0);
    // The control goes there; the layout docks it anew where it is and makes room around it.
    if (Left == C.Left() && Row * RowH == C.Top())
        return;
    C.SetBounds(Left, Row * RowH, C.Width(), C.Height());
    if (OnBandMove) {
        // The handler gets a copy; nothing it writes there is read back.
        TRect R = C.BoundsRect();
        OnBandMove(*this, C, R);
    }
}

void TCustomControlBar::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft || !FDragControl)
        return;
    TControl& C = *FDragControl;
    // Cleared before the end handlers run, so that one of them can change the row settings:
    // ResetDockItems does nothing while a control is dragged.
    FDragControl = nullptr;
    DoEndBandMove(C);
}

void TCustomControlBar::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_CONTROLCHANGE) {
        auto* Child = reinterpret_cast<TControl*>(Message.WParam);
        // A zero LParam means the child is leaving. Its drag and bands are dropped before the base
        // handles the message, so the Realign below finds no record of it.
        if (Child && !Message.LParam) {
            if (FDragControl == Child)
                FDragControl = nullptr;
            UndockControl(*Child);
        }
        TQuickCustomControl::WndProc(Message);
        if (!Destroying())
            Realign();
        return;
    }
    TQuickCustomControl::WndProc(Message);
}
