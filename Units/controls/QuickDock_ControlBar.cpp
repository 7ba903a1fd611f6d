/*
 * Turns alignment requests into band positions and draws the bar's background. AlignControls leads
 * to LayoutBands, which brings the band records up to date, has LayoutBandRows place them, moves
 * the controls and records where they ended up. Moving controls can ask for alignment again, so
 * FAligning makes nested calls return at once. The band move overrides mark a tool bar as dragged
 * for the length of the drag. The wallpaper bitmap is owned here and only lent to FWallPaper.
 */
#include "Units/controls/QuickDock_ControlBar.h"

#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/PaintLists.h"
#include "platform/vcl/Forms.h"

TQuickControlBar::TQuickControlBar(TComponent* AOwner) : TCustomControlBar(AOwner), FDIBmp(std::make_unique<TDIBmp>())
{
    SetColor(clWindow);
    SetParentColor(true);
    AutoSize = true;
    SetNoFlicker(true);
    // Any change to the bitmap repaints the bar, so SetWallPaper need only assign.
    FDIBmp->OnChange = [this](TGraphic&) { Invalidate(); };
    FWallPaper.FDIBmp = FDIBmp.get();
    FWallPaper.Owner = this;
    FWallPaper.SetBorder({0, 0, 0, 0});
}

TQuickControlBar::~TQuickControlBar() = default;

void TQuickControlBar::SetWallPaper(const TDIB& Picture) { FDIBmp->Assign(Picture); }

void TQuickControlBar::EndUpdate()
{
    // Records are dropped and children hidden while alignment is still held, so no layout runs
    // halfway. Each visibility is saved before Hide overwrites it.
    ResetDockItems();
    std::vector<TControl*> Children;
    std::vector<bool> Shown;
    for (int32_t i = 0; i < ControlCount(); ++i) {
        Children.push_back(Controls(i));
        Shown.push_back(Controls(i)->Visible());
        Controls(i)->Hide();
    }
    EnableAlign();
    // Shown again in child order, each docks anew after the ones before it.
    for (size_t i = 0; i < Children.size() && int32_t(i) < ControlCount(); ++i)
        if (Controls(int32_t(i)) == Children[i])
            Children[i]->SetVisible(Shown[i]);
}

void TQuickControlBar::ChangeScale(int32_t M, int32_t D)
{
    // Multiplying first keeps the fraction until the end: a row size of 26 scaled by 120 / 96
    // gives 32, while dividing first would leave it at 26.
    SetRowSize(RowSize() * M / D);
    TCustomControlBar::ChangeScale(M, D);
}

void TQuickControlBar::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    // CheckNewSize takes both sizes by reference and may replace the height with what the rows
    // need; if it refuses, the old bounds stay.
    if (!CheckNewSize(AWidth, AHeight))
        return;
    TQuickWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TQuickControlBar::CreateParams(TCreateParams& Params)
{
    TCustomControlBar::CreateParams(Params);
    Params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TQuickControlBar::AlignControls(TControl* AControl, TRect& Rect)
{
    LayoutBands(AControl, Rect);
    InvalidatePaintList(*this);
}

bool TQuickControlBar::ParentFormMinimized()
{
    auto* Form = dynamic_cast<TCustomForm*>(GetParentForm(this));
    return Form && Form->WindowState() == TWindowState::wsMinimized;
}

void TQuickControlBar::LayoutBands(TControl* AControl, const TRect& Rect)
{
    if (FAligning || ParentFormMinimized())
        return;
    // Cleared whatever happens below.
    struct TAligning {
        bool& Flag;
        explicit TAligning(bool& F) : Flag(F) { Flag = true; }
        ~TAligning() { Flag = false; }
    } Aligning(FAligning);
    // When the caller names no control, this may return one that was moved since it was last
    // placed; the layout then keeps that one in place.
    AControl = UpdateItems(AControl);
    if (FItems.empty())
        return;
    const bool Designing = ComponentState() & csDesigning;
    const std::vector<TBandRecord*> Items = Bands();
    LayoutBandRows(Items, AControl, Rect, Designing);
    bool Changed = false;
    for (TBandRecord* B : Items) {
        // A control spanning rows is placed once, from its head band.
        if (B->Upper || !(B->Control->Visible() || Designing))
            continue;
        // The lower bands extend the control downward: a head at y 0 with height 26 and bottom
        // inset 2, plus one lower band of 26, ends at 50.
        int32_t Bottom = B->WorkPos.Y + B->Height - B->Insets.Bottom;
        for (const TBandRecord* L = B->Lower; L; L = L->Lower)
            Bottom += L->Height;
        const TRect R{B->Insets.Left + B->WorkPos.X, B->Insets.Top + B->WorkPos.Y,
                      B->WorkPos.X + B->WorkWidth - B->Insets.Right, Bottom};
        TControl& C = *B->Control;
        if (C.BoundsRect() != R) {
            C.SetBoundsRect(R);
            Changed = true;
        }
        // Reads the bounds back instead of storing R, as the control may have settled on others.
        // UpdateItems compares against this record, so a difference would look like a move.
        Placed(C, C.BoundsRect());
    }
    if (Changed || AControl)
        Invalidate();
    // Setting the present bounds again lets CheckNewSize apply the height that the new rows call
    // for.
    if (!Loading() && HandleAllocated())
        SetBounds(Left(), Top(), Width(), Height());
}

void TQuickControlBar::DoBandInfo(TControl& Control, TRect& Insets, int32_t& PreferredSize, int32_t& RowCount)
{
    // Overlap is only the starting value; the base passes the insets to OnBandInfo, which can
    // change them.
    Insets = {0, 0, Overlap.X, Overlap.Y};
    TCustomControlBar::DoBandInfo(Control, Insets, PreferredSize, RowCount);
}

bool TQuickControlBar::DoBeginBandMove(TControl& Control)
{
    const bool Allowed = TCustomControlBar::DoBeginBandMove(Control);
    // Only a move that starts ends: a refused one would leave the bar dragged for good.
    if (auto* Bar = dynamic_cast<TQuickToolBar*>(&Control); Bar && Allowed)
        Bar->SetIsDragged(true);
    return Allowed;
}

void TQuickControlBar::DoEndBandMove(TControl& Control)
{
    if (auto* Bar = dynamic_cast<TQuickToolBar*>(&Control))
        Bar->SetIsDragged(false);
    TCustomControlBar::DoEndBandMove(Control);
    // The places reached in the drag become the requested ones, so the bands do not spring back at
    // the next alignment.
    StickControls();
}

void TQuickControlBar::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TCustomControlBar::MouseDown(Button, Shift, X, Y);
    MouseDownHeight = Height();
}

void TQuickControlBar::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    // A bottom bar that grew or shrank upward during the move keeps the band under the mouse.
    if (Align() == alBottom && MouseCapture() && FDragControl && Height() != MouseDownHeight)
        Y += MouseDownHeight - Height();
    // If the bar grew from 52 to 78 since the press, a Y of 60 is passed on as 34.
    TCustomControlBar::MouseMove(Shift, X, Y);
}

void TQuickControlBar::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CONTEXTMENU: {
        // Windows hands an unhandled context menu message up to the parent, so one that began over
        // a child can arrive here; it ends without reaching the base.
        const TPoint P = ScreenToClient(PointFromLParam(Message.LParam));
        if (!ControlAtPos(P, true, true))
            TCustomControlBar::WndProc(Message);
        return;
    }
    // Reports the background as erased, so that it is not filled before Paint draws over it, which
    // would flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    }
    TCustomControlBar::WndProc(Message);
}

void TQuickControlBar::Paint()
{
    if (OnPaint) {
        OnPaint(*this);
        return;
    }
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    if (!FWallPaper.HasBitmap()) {
        const uint32_t Fill = ColorA();
        // Weighted brightness of the fill; the weights add up to 65536. The frame darkens in
        // proportion to it: white gives -63 and black 0.
        const int64_t L = 19595 * int64_t(Fill >> 16 & 0xFF) + 38470 * int64_t(Fill >> 8 & 0xFF) + 7471 * int64_t(Fill & 0xFF);
        DIB->FramedRect({0, 0, Width(), Height()}, BrightenColor(Fill, int32_t(-64 * L / 16777216)), Fill, 256, 1);
        return;
    }
    FWallPaper.Paint(*DIB, Width(), Height(), 256);
}
