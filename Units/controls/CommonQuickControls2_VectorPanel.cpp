/*
 * Keeps the vector panel's two scrollers in step with its content and size, and scrolls the
 * content when they move. Throughout, index 0 is horizontal and 1 vertical. An extent stored in
 * FMax makes, updates or frees that direction's scroller, and UpdateScrollers then turns extents
 * into bar bounds and ranges. Position requests go to the scroller, not to FPos: its OnChange
 * leads back to ScrollerChanged, which writes FPos and shifts pixels and children. With the
 * automatic extents on, AlignControls closes the circle by measuring the children again.
 */
#include "Units/controls/CommonQuickControls2_VectorPanel.h"

#include <algorithm>
#include <climits>

#include "Units/base/AllTools_Color.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/ControlMessages.h"

namespace {

constexpr int32_t PanelScrollerSmoothingMs = 350;
constexpr int32_t PanelScrollerInertiaMs = 1500;
constexpr int32_t PanelScrollerLineSize = 32;

int32_t PanelPixelSize(const TControl& Control)
{
    const TDispMetrics* M = GetDispMetrics(Control);
    return M ? M->PixelSizeRI : 1;
}

} // namespace

TCustomVectorPanel::TCustomVectorPanel(TComponent* AOwner) : TExtraQuickCustomControl(AOwner)
{
    ControlStyle |= csAcceptsControls;
    SetQuickControlStyle(QuickControlStyle() | csNoDC);
    QuickFont();
    SetNoFlicker(true);
    FScrollerColor = Color();
}

TCustomVectorPanel::~TCustomVectorPanel() { DisconnectSharedAnimTimer_ByObj(this); }

void TCustomVectorPanel::Loaded()
{
    TExtraQuickCustomControl::Loaded();
    UpdateCaptionRect();
    // The flag is cleared first so that SetCollapsed(true) starts from the expanded state, with
    // the caption rectangle already worked out.
    if (FCollapsed) {
        FCollapsed = false;
        SetCollapsed(true);
    }
}

void TCustomVectorPanel::SetMaxOf(int32_t Index, int32_t Value)
{
    int32_t& Stored = Index == 0 ? FMax.X : FMax.Y;
    if (Value == Stored)
        return;
    // Stored before the scroller is touched, because PlaceScrollers reads FMax while
    // SetScrollerMax is still running.
    Stored = Value;
    SetScrollerMax(Index, Value);
}

// The scroller must exist: it is dereferenced untested, so SetPosOf and SetPosEx check the slot
// before they call.
int32_t TCustomVectorPanel::ClampToScroller(int32_t Index, int32_t Value) const
{
    const TNumBar& S = *FScroller[size_t(Index)];
    // The maximum wins when the two cross.
    return std::min(std::max(Value, S.Min()), S.Max());
}

// Without a scroller in that direction the request is dropped and FPos stays as it was.
void TCustomVectorPanel::SetPosOf(int32_t Index, int32_t Value)
{
    TNumBar* S = FScroller[size_t(Index)];
    if (!S)
        return;
    S->UpdatePosition(ClampToScroller(Index, Value), true, Loading() ? 0 : nbpSmoothed);
}

void TCustomVectorPanel::SetPosEx(int32_t Index, int32_t Value, TNumBarPosFlags Flags)
{
    TNumBar* S = FScroller[size_t(Index)];
    if (!S)
        return;
    if (Loading())
        Flags &= TNumBarPosFlags(~(nbpSmoothed | nbpInertia | nbpReleased));
    S->UpdatePosition(ClampToScroller(Index, Value), true, Flags);
}

void TCustomVectorPanel::ScrollTo(int32_t X, int32_t Y)
{
    SetPosEx(0, X, nbpSmoothed | nbpClipToMoveRange);
    SetPosEx(1, Y, nbpSmoothed | nbpClipToMoveRange);
}

// With a left padding of 3 and FPos.X at 40, content starts at -37.
TPoint TCustomVectorPanel::Origin() { return {Padding().Left() - FPos.X, Padding().Top() - FPos.Y}; }

void TCustomVectorPanel::CancelSmoothing()
{
    for (TNumBar* S : FScroller)
        if (S)
            S->CancelSmoothing(true);
}

void TCustomVectorPanel::CancelInertia()
{
    // With the option off, SetUpScroller gives the scrollers an inertia time of 0.
    if (!(FScrollOptions & sbInertia))
        return;
    for (TNumBar* S : FScroller)
        if (S)
            S->CancelInertia();
}

bool TCustomVectorPanel::ScrollerVisible(int32_t Index) const
{
    const TNumBar* S = FScroller[size_t(Index)];
    return S && S->Visible();
}

// Tests the range of movement, not visibility: a scroller hidden because its size is 0 keeps its
// range and can still be moved from code.
bool TCustomVectorPanel::ScrollerActive(int32_t Index) const
{
    const TNumBar* S = FScroller[size_t(Index)];
    return S && S->TQuickScroller::MoveMin() < S->TQuickScroller::MoveMax();
}

void TCustomVectorPanel::SetScrollerMax(int32_t Index, int32_t NewMax)
{
    // A reference to the slot itself, so the reset after the delete clears the array entry that
    // other methods test.
    TQuickScrollBoxScroller*& S = FScroller[size_t(Index)];
    if (NewMax < 0) {
        if (S) {
            // Moved back to 0 while the scroller still exists, since FPos follows only through its
            // OnChange.
            S->UpdatePosition(0, true, 0);
            S->CancelSmoothing(true);
            delete S;
            S = nullptr;
        }
    } else if (S) {
        // The whole extent is a provisional range; once the window handle exists, UpdateScrollers
        // replaces it with the part that does not fit the view.
        S->TQuickScroller::SetMinMax(0, NewMax);
    } else {
        MakeScroller(Index, NewMax);
    }
    UpdateScrollers();
    // Runs after UpdateScrollers, which decides visibility. Each scroller is linked to the other
    // only while that one shows, and a freed one leaves a null link instead of a dangling pointer.
    for (int32_t i = 0; i < 2; ++i)
        if (TNumBar* Own = FScroller[size_t(i)])
            Own->SetLinkedScroller(ScrollerVisible(1 - i) ? FScroller[size_t(1 - i)] : nullptr);
}

void TCustomVectorPanel::MakeScroller(int32_t Index, int32_t NewMax)
{
    auto* S = new TQuickScrollBoxScroller(this);
    // The slot is filled before the scroller gets its parent, so code that counts children can
    // already subtract it.
    FScroller[size_t(Index)] = S;
    // Kept out of the panel's bounds computations and of child scrolling.
    S->SetNoScroll(true);
    S->SetOptions((S->Options() & ~TNumBarOptions(nbHideArrows)) | nb1To1KnobWidth);
    S->SetSmoothingTime(PanelScrollerSmoothingMs);
    S->SetMoveSpeed(2.0f);
    if (Transparent())
        S->ForceTransparent(true);
    S->SetParent(this);
    S->BringToFront();
    if (Index == 1)
        S->SetOrientation(trVertical);
    S->TQuickScroller::SetMinMax(0, NewMax);
    S->TQuickScroller::SetPosition(Index == 0 ? FPos.X : FPos.Y);
    ApplyScrollerLook(Index);
    // Connected last, so that setting the first range and position above does not run
    // ScrollerChanged.
    S->OnChange = [this](TObject& Sender) { ScrollerChanged(static_cast<TNumBar&>(Sender)); };
}

bool TCustomVectorPanel::IsOpaqueScrollerStyle() const
{
    return FScrollerStyle == ssDefault || FScrollerStyle == ssSimpleOpaque || FScrollerStyle == ssSoberOpaque;
}

void TCustomVectorPanel::UpdateScrollers()
{
    // Before the window handle exists nothing is placed, and the ranges stay provisional.
    if (!HandleAllocated())
        return;
    TRect R = GetControlRect(*this);
    const TRect R0 = R;
    const int32_t px =
        FScrollerBtnStyle == FS_VectorTransparent || FScrollerBtnStyle == FS_Transparent ? 0 : PanelPixelSize(*this);
    // Opaque scrollers lie over the border line.
    if (FBorderStyle != bsNone)
        R = {R.Left - px, R.Top - px, R.Right + px, R.Bottom + px};
    std::array<int32_t, 2> Range{};
    PlaceScrollers(R, R0, px, Range);
    // The horizontal range depends on the vertical scroller's place, known after one pass.
    if (Range[1] > 0)
        PlaceScrollers(R, R0, px, Range);
    // A negative range means the content fits with room to spare; it becomes 0, which hides the
    // scroller.
    for (int32_t i = 0; i < 2; ++i)
        if (TNumBar* S = FScroller[size_t(i)])
            SetUpScroller(*S, std::max(Range[size_t(i)], 0));
    if (FScrollOptions & sbAutoPadding) {
        TMargins& P = Padding();
        // A scroller's edge counts even while it is hidden, so the padding does not jump when it
        // appears.
        const int32_t Right = Width() - (FScroller[1] ? FScroller[1]->Left() : R.Right);
        const int32_t Bottom = Height() - (FScroller[0] ? FScroller[0]->Top() : R.Bottom);
        P.SetBounds(P.Left(), P.Top(), Right, Bottom);
    }
}

// R is the area the bars may cover, R0 the control rectangle before widening, and Range carries
// over between passes. Take 200 by 100, no border or caption, px 0, bars of 17 and extents 190 by
// 300. The first pass gives 190 - 200 = -10 and 300 - 100 = 200. In the second the vertical bar at
// 183 leaves a horizontal range of 7, so the horizontal bar takes the bottom and the vertical
// range grows to 300 - 83 = 217.
void TCustomVectorPanel::PlaceScrollers(const TRect& R, const TRect& R0, int32_t px, std::array<int32_t, 2>& Range)
{
    TNumBar* H = FScroller[0];
    TNumBar* V = FScroller[1];
    if (H) {
        // At least 4 thick, but never more than the height left below the caption.
        const int32_t th = std::min(std::max(FScrollerSize[0], 4), Height() - FCaptionR.Bottom);
        H->SetBounds(R.Left, R.Bottom - th, R.Right - R.Left, th);
        Range[0] = FMax.X - (V && Range[1] > 0 ? V->Left() : R0.Right);
    }
    if (V) {
        const int32_t tv = std::max(FScrollerSize[1], 4);
        const int32_t c = H && Range[0] > 0 && FScrollerSize[0] > 0 ? H->Top() : R0.Bottom;
        Range[1] = FMax.Y - c;
        // An empty caption rectangle lets the bar start at the top of R, over the border line;
        // otherwise it starts under the caption.
        const int32_t d = FCaptionR.Top == FCaptionR.Bottom ? R.Top : FCaptionR.Bottom;
        V->SetBounds(R.Right - tv, d, tv, c + px - d);
    }
}

void TCustomVectorPanel::SetUpScroller(TNumBar& S, int32_t Range)
{
    const TNumBarOptions Elastic = nbElastic | nbAutoElastic;
    S.SetOptions((FScrollOptions & sbElastic) ? S.Options() | Elastic : S.Options() & ~Elastic);
    S.TQuickScroller::SetMinMax(0, Range);
    const int32_t Size = FScrollerSize[S.Orientation() == trVertical ? 1 : 0];
    const int32_t L = S.Orientation() == trVertical ? S.Height() : S.Width();
    // The bar must be longer than one and a half times its thickness: at size 17 a length of 26
    // shows it and 25 does not.
    S.SetVisible(Range > 0 && Size > 0 && L > Size * 3 / 2.0);
    S.SetInertiaTime((FScrollOptions & sbInertia) ? PanelScrollerInertiaMs : 0);
    if (FScrollOptions & sbPages) {
        TNumBarOptions O = S.Options() | nbPages;
        if (FScrollOptions & sbEndless)
            O |= nbEndless;
        S.SetOptions(O);
        const TRect Inner = S.GetInnerRect();
        S.SetLineSize(Inner.Right - Inner.Left);
        S.SetPageSize(Inner.Right - Inner.Left);
    } else {
        S.SetOptions(S.Options() & ~TNumBarOptions(nbPages));
        // Held to half the length so that two arrows fit: size 17 on a bar 26 long gives 13.
        S.SetArrowsWidth(std::min(std::max(Size, 4), L / 2));
        S.SetLineSize(PanelScrollerLineSize);
        S.SetPageSize(4 * PanelScrollerLineSize);
    }
    // Called last, so the handler's settings win. It runs on every update, and must set again
    // whatever the code above resets.
    if (OnAdjustScroller)
        OnAdjustScroller(*this, S);
}

void TCustomVectorPanel::ApplyScrollerLook(int32_t Index)
{
    TNumBar* S = FScroller[size_t(Index)];
    if (!S)
        return;
    const int32_t Other = FScrollerSize[size_t(1 - Index)];
    S->SetArrowsWidth(Other > 0 ? std::max(Other, 4) : FScrollerSize[size_t(Index)]);
    S->SetBtnStyle(FScrollerBtnStyle);
    S->SetStyle(FScrollerStyle);
    const bool Flat = FScrollerBtnStyle == FS_RuvFlat2;
    S->SetOptions(Flat ? S->Options() | nbNotPressed : S->Options() & ~TNumBarOptions(nbNotPressed));
    const uint32_t C = uint32_t(FScrollerColor);
    // The flat style brightens by an amount that grows with the colour's luminance: 128 gives 192
    // * 128 / 256 = 96.
    S->SetColor(TColor(Flat ? BrightenColor(C, int32_t(192 * ColorLuminance(C) / 256)) : C));
}

void TCustomVectorPanel::SetScrollerSize(int32_t Mask, int32_t Value)
{
    for (int32_t i = 0; i < 2; ++i)
        if (Mask & (1 << i))
            FScrollerSize[size_t(i)] = Value;
    UpdateScrollers();
    ApplyScrollerLook(0);
    ApplyScrollerLook(1);
}

void TCustomVectorPanel::SetScrollerColor(TColor Value)
{
    if (Value == FScrollerColor)
        return;
    FScrollerColor = Value;
    ApplyScrollerLook(0);
    ApplyScrollerLook(1);
}

void TCustomVectorPanel::SetScrollerBtnStyle(TBtnFrameStyle Value)
{
    if (Value == FScrollerBtnStyle)
        return;
    FScrollerBtnStyle = Value;
    ApplyScrollerLook(0);
    ApplyScrollerLook(1);
    // The button style decides whether the bars are widened by a pixel, so they are placed again.
    UpdateScrollers();
}

void TCustomVectorPanel::SetScrollerStyle(TQuickScrollerStyle Value)
{
    if (Value == FScrollerStyle)
        return;
    FScrollerStyle = Value;
    ApplyScrollerLook(0);
    ApplyScrollerLook(1);
    UpdateScrollers();
}

void TCustomVectorPanel::Resize()
{
    UpdateScrollers();
    TExtraQuickCustomControl::Resize();
}

void TCustomVectorPanel::ScrollerChanged(TNumBar& Scroller)
{
    const TPoint Old = FPos;
    (Scroller.Orientation() == trVertical ? FPos.Y : FPos.X) = Scroller.GetSmoothedPosition();
    // The shift is opposite to the scrolling: going from 40 to 60 gives -20, which moves the
    // content left or up.
    const int32_t DX = Old.X - FPos.X, DY = Old.Y - FPos.Y;
    TRect R = GetInnerRect();
    int32_t Children = ControlCount();
    // The scrollers are child controls too, and only the others matter here.
    for (TNumBar* S : FScroller)
        Children -= S ? 1 : 0;
    // Children that stay put while the content scrolls would have their image dragged along by a
    // pixel shift, so the area is repainted instead.
    const bool Repaint =
        (FScrollOptions & sbInvalidate) || (!(FScrollOptions & sbScrollChildren) && Children > 0);
    // Scrollers that are not opaque lie over the content. The shift is kept to the area beside
    // them, and they are redrawn because what lies behind them has moved.
    const bool OverContent = !Repaint && !IsOpaqueScrollerStyle();
    if (OverContent)
        R = GetRect_Action();
    ScrollPaintArea(*this, R, DX, DY, Repaint ? qsInvalidate : qsOnlyIfNecessary);
    if (OverContent)
        for (TNumBar* S : FScroller)
            if (S)
                S->Invalidate();
    if (FScrollOptions & sbScrollChildren)
        ScrollChildControls(*this, DX, DY, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    NudgeCursor();
}

// Only opaque scrollers take space from the inner area; the others let the content run on beneath
// them.
TRect TCustomVectorPanel::GetInnerRect()
{
    TRect R{0, FCaptionR.Bottom, Width(), Height()};
    if (IsOpaqueScrollerStyle()) {
        if (ScrollerVisible(0))
            R.Bottom = FScroller[0]->Top();
        if (ScrollerVisible(1))
            R.Right = FScroller[1]->Left();
    }
    return R;
}

TRect TCustomVectorPanel::GetRect_Action()
{
    TRect R = GetInnerRect();
    // The minimum keeps an inner rectangle that already ends before the scroller, as an override
    // may return, from growing.
    if (ScrollerVisible(0))
        R.Bottom = std::min(R.Bottom, FScroller[0]->Top());
    if (ScrollerVisible(1))
        R.Right = std::min(R.Right, FScroller[1]->Left());
    return R;
}

void TCustomVectorPanel::AlignControls(TControl* AControl, TRect& Rect)
{
    TExtraQuickCustomControl::AlignControls(AControl, Rect);
    if (AutoSize) {
        int32_t W = Width(), H = Height();
        // Set only on a real difference, so that an unchanged height does not start another round
        // of alignment.
        if (CanAutoSize(W, H) && H != Height())
            SetHeight(H);
    }
    if (!(FScrollOptions & (sbAutoHMax | sbAutoVMax)) || Loading())
        return;
    const TRect B = GetChildrenBounds(0);
    // INT_MAX as the left edge marks bounds that no child has contributed to; the extent then
    // becomes -1 and the scroller goes.
    const bool None = B.Left == INT_MAX;
    // Child bounds are measured where the children stand after scrolling, so FPos is added back. A
    // right edge at 300, scrolled by 50 with a padding of 5, gives 355; without FPos the extent
    // would shrink as the user scrolls.
    if (FScrollOptions & sbAutoHMax)
        SetHMax(None ? -1 : B.Right + FPos.X + Padding().Right());
    if (FScrollOptions & sbAutoVMax)
        SetVMax(None ? -1 : B.Bottom + FPos.Y + Padding().Bottom());
}

// The height is left as passed in while a collapse is under way or done, when the panel fills its
// parent, or when it holds nothing but scrollers. The width is not changed, and the result is true
// in each case.
bool TCustomVectorPanel::CanAutoSize(int32_t& NewWidth, int32_t& NewHeight)
{
    (void)NewWidth;
    int32_t Children = ControlCount();
    for (TNumBar* S : FScroller)
        Children -= S ? 1 : 0;
    if (CollapseFX_Step == 0 && Align() != alClient && Children > 0)
        NewHeight = GetChildrenBounds(0).Bottom;
    return true;
}

void TCustomVectorPanel::AutoScrollRect(const TRect& R)
{
    if (!HandleAllocated())
        return;
    TRect A = GetRect_Action();
    const TPoint a{A.Left, A.Top};
    constexpr TNumBarPosFlags Flags = nbpSmoothed | nbpClipToMoveRange;
    if (ScrollerActive(0)) {
        const int32_t P = FScroller[0]->Position();
        // R is in content coordinates, so the view is moved by the scroll position before the two
        // are compared.
        A = {A.Left + P, A.Top, A.Right + P, A.Bottom};
        // A view 200 wide at position 50 covers 50 to 250. A rectangle from 240 to 300 scrolls to
        // min(240, 100) = 100, just showing its right edge. One from 260 to 500 is wider than the
        // view and scrolls to min(260, 300) = 260, so its left edge wins.
        if (R.Left < A.Left)
            SetPosEx(0, R.Left, Flags);
        else if (A.Right < R.Right)
            SetPosEx(0, std::min(R.Left - a.X, R.Right - (A.Right - A.Left)), Flags);
    }
    if (ScrollerActive(1)) {
        const int32_t P = FScroller[1]->Position();
        A = {A.Left, A.Top + P, A.Right, A.Bottom + P};
        if (R.Top < A.Top)
            SetPosEx(1, R.Top, Flags);
        else if (A.Bottom < R.Bottom)
            SetPosEx(1, std::min(R.Top - a.Y, R.Bottom - (A.Bottom - A.Top)), Flags);
    }
}

void TCustomVectorPanel::ChangeScale(int32_t M, int32_t D)
{
    if (M != D) {
        if (FScrollOptions & sbScrollChildren) {
            // Scrolled home without smoothing, so that the children stand at their unscrolled
            // places when the inherited method scales them.
            SetPosEx(0, 0, 0);
            SetPosEx(1, 0, 0);
            CancelSmoothing();
        }
        // Multiplied before dividing: 17 at 3 to 2 gives 25, while dividing first would leave 17.
        for (int32_t& Size : FScrollerSize)
            Size = M * Size / D;
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t Max = i == 0 ? FMax.X : FMax.Y;
            // A negative extent means no scroller and is not a length to scale.
            if (Max < 0)
                continue;
            // The extent comes before the position, which is clamped to the scroller's current
            // range.
            SetMaxOf(i, M * Max / D);
            SetPosOf(i, M * (i == 0 ? FPos.X : FPos.Y) / D);
        }
        FTextLeft = M * FTextLeft / D;
        FCaptionHeight = M * FCaptionHeight / D;
        FCollapsedHeight = M * FCollapsedHeight / D;
    }
    TExtraQuickCustomControl::ChangeScale(M, D);
    UpdateBorderSize();
    FCaptionR.Bottom = -1;
    UpdateCaptionRect();
    // Expanded and collapsed again at once, which takes the collapsed height anew.
    if (FCollapsed) {
        JumpCollapseStep(0);
        // Despite its name, the field takes the height at step 0, the expanded one, and replaces
        // the value scaled above.
        FCollapsedHeight = Height();
        JumpCollapseStep(1);
    }
}
