/*
 * Runs a scroll bar that can also act as a range selector, a page indicator or a pair of arrows.
 * Setters change the range, options or layout, and position changes go through UpdatePositionSel,
 * which limits the length, calls SetPosition to clamp the value and place the knob, then reports
 * the change or leaves that to smoothing. FPosition and FSelLength hold the target at once, while
 * FSmoothedPosition and FSmoothedSelLength trail behind it on the shared animation clock. The
 * order matters in layout: the knob zone must be known before the knob width, and both before
 * values can be mapped to pixels.
 */
#include "Units/controls/QuickScroller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Units/base/Rounding.h"
#include "Units/controls/Slider_ContinuousMove.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/TimerQueues.h"

namespace {

// The bounds may cross: then the upper one wins.
double ClampTo(double V, double Lo, double Hi) { return std::min(std::max(V, Lo), Hi); }

// Velocity samples closer than this to the last one are dropped.
constexpr uint32_t SampleSpacingMs = 24;

} // namespace

// The buttons.

TQuickScrollerHandle::TQuickScrollerHandle(TQuickScroller& Scroller) : TQuickBtn(&Scroller)
{
    Scroller.PrepareButton(*this);
    Tag = -2;
}

// The cast holds because the constructor passes the scroller to the base class as the owner.
TQuickScroller& TQuickScrollerHandle::Scroller() const { return static_cast<TQuickScroller&>(*Owner()); }

// Widens the hot rectangle along the bar only, so that a narrow selection can still be caught.
// With a width of 5 and a margin of 2, a horizontal knob reacts from -2 to 7.
void TQuickScrollerHandle::UpdateOutsideRect()
{
    // The base class goes first; its rectangle stays in force when the margin is zero.
    TQuickBtn::UpdateOutsideRect();
    const int32_t M = Scroller().KnobHitMargin();
    if (M == 0)
        return;
    if (Scroller().Orientation() == trVertical)
        SetHotRect({0, -M, Width(), Height() + M});
    else
        SetHotRect({-M, 0, Width() + M, Height()});
}

TQuickScroller& TQuickScrollerBtn::Scroller() const { return static_cast<TQuickScroller&>(*Owner()); }

// ATag carries the orientation and the side: 2 * orientation for the left button, one more for the
// right. RenumberArrows must keep to the same formula.
TQuickScrollerBtn::TQuickScrollerBtn(TQuickScroller& Scroller, intptr_t ATag) : TQuickBtn(&Scroller)
{
    Scroller.PrepareButton(*this);
    Tag = ATag;
}

// The scroller.

TQuickScroller::TQuickScroller(TComponent* AOwner) : TQuickBorderedControl(AOwner)
{
    SetNoFlicker(true);
    Knob = new TQuickScrollerHandle(*this);
    QuickFont();
    SetQuickControlStyle(QuickControlStyle() | csTouchSolid);
    ControlStyle &= ~(csAcceptsControls | csSetCaption);
    // No arrow buttons exist yet: Loaded or SetOptions make them.
    FOptions = nbHideArrows | nbSlideKnob;
    SetColor(TColor(0x00C0C0C0));
    SetMinMax(0, 100, 1.0 / 65536);
    // Without nbCanSelect no selection length is taken.
    FSelMax = 0;
    FSelLength = FSelMin;
    SetBtnStyle(FS_RuvFlat2);
    SetStyle(ssDefault);
}

TQuickScroller::~TQuickScroller()
{
    // Both timers hold a pointer to this object, so they are detached before any member is torn
    // down.
    StopContinuousMoveTimerOf(this);
    DisconnectSharedAnimTimer_ByObj(this);
    // Before the base destructor, so that nothing here is reached through a freed child.
    delete FLeftBtn;
    delete FRightBtn;
    delete Knob;
    FLeftBtn = FRightBtn = nullptr;
    // SetPosition, UpdateLayout and SetKnobWidth test Knob for null and return early, so a late
    // call finds no dangling pointer.
    Knob = nullptr;
}

// Called from the button constructors, so it may use only what the TQuickBtn base has already set
// up.
void TQuickScroller::PrepareButton(TQuickBtn& Btn)
{
    Btn.SetParent(this);
    Btn.SetStayDown(false);
    Btn.SetOptions(Btn.Options() | tbNoLostFocus | tbBorder);
    Btn.SetQuickControlStyle(Btn.QuickControlStyle() | csDesignClick);
}

// Gives the width of one thin line in device pixels, or 1 when no metrics are available. Borders
// and knob overlaps are multiples of it.
int32_t TQuickScroller::Px() const
{
    const TDispMetrics* M = GetDispMetrics(*this);
    return M ? M->PixelSizeRI : 1;
}

// Only selection mode needs a margin, because there the knob can shrink to five line widths; see
// SetPosition.
int32_t TQuickScroller::KnobHitMargin() const
{
    if (!(FOptions & nbCanSelect))
        return 0;
    return Scaled(InputDeviceType == 2 ? 24 : 2);
}

// Without metrics the value is not scaled, only cut to an integer.
int32_t TQuickScroller::Scaled(float V) const
{
    const TDispMetrics* M = GetDispMetrics(*this);
    return M ? M->ScalePixels(V) : int32_t(V);
}

// Range, move range and options.

void TQuickScroller::SetMinMax(double NewMin, double NewMax, double NewSelMin)
{
    // FOptions must therefore be set before this call: without nbCanSelect the minimum length
    // passed in is replaced by zero.
    if (!(FOptions & nbCanSelect))
        NewSelMin = 0;
    FSelMin = NewSelMin;
    FMin = NewMin;
    // A reversed range collapses instead of failing: 10 to 5 with no minimum length becomes 10 to
    // 10, and the last line then disables the control.
    FMax = std::max(NewMax, FMin + FSelMin);
    // Has to run before the elastic widening below, so that the move range takes the nominal
    // limits. With a D of 300, the range 0 to 100 becomes -300 to 400 while the knob still maps 0
    // to 100.
    SetMoveMinMax(FMin, FMax);
    if ((FOptions & nbAutoElastic) && FMax > FMin && FancyAnimationsLevel > 0) {
        // Pixels used as position units; the move range stays at the nominal range.
        const int32_t D = Scaled(300);
        FMin -= D;
        FMax += D;
    }
    // A running animation may now stand outside the new range. The smoother's memory is reset
    // along with the value, or the next tick would carry on from the old one.
    if (IsSmoothing() & 1) {
        const double P = ClampTo(FSmoothedPosition, FMin, FMax - FSelMin);
        if (P != FSmoothedPosition) {
            FSmoothedPosition = P;
            ResetSmoother(PosSmoothingMem, P);
        }
    }
    // Limits the shown end rather than the length, and so relies on the position corrected just
    // above. Position 80 with length 40 and an FMax of 100 leaves length 20.
    if (IsSmoothing() & 2) {
        const double End = FSmoothedPosition + FSmoothedSelLength;
        const double Clamped = ClampTo(End, FMin, FMax);
        if (Clamped != End) {
            FSmoothedSelLength = Clamped - FSmoothedPosition;
            ResetSmoother(SelSmoothingMem, FSmoothedSelLength);
        }
    }
    SetEnabled(FMax > FMin);
}

// The move range can only narrow the full range. It governs the mapping to pixels; FPosition
// itself may lie outside it unless the caller passes nbpClipToMoveRange.
void TQuickScroller::SetMoveMinMax(double NewMin, double NewMax)
{
    FMoveMin = std::max(NewMin, FMin);
    FMoveMax = std::min(NewMax, FMax);
    // Sets the same selection again so that it is clamped to the new limits. Without nbpSmoothed,
    // a resulting change takes effect at once and ends any smoothing.
    SetSel(FPosition, FPosition + FSelLength, true, 0);
    SetKnobWidth();
}

void TQuickScroller::SetMin(double Value)
{
    if (Value != FMin)
        SetMinMax(Value, FMax, FSelMin);
}

void TQuickScroller::SetMax(double Value)
{
    if (Value != FMax)
        SetMinMax(FMin, Value, FSelMin);
}

void TQuickScroller::SetSelMin(double Value)
{
    // While loading, the value is kept even without nbCanSelect, since the options may be read
    // after it.
    if (!(FOptions & nbCanSelect) && !Loading())
        Value = 0;
    if (Value == FSelMin)
        return;
    FSelMin = std::min(Value, FMax - FMin);
    SetSel(FPosition, FPosition + FSelLength, true, nbpSmoothed);
}

void TQuickScroller::SetOptions(TNumBarOptions Value)
{
    FOptions = Value;
    if (FOptions & nbCanSelect) {
        FSelMax = NotSmoothed;
    } else {
        SetSelMin(0);
        FSelMax = 0;
    }
    if (FOptions & nbHideArrows) {
        delete FLeftBtn;
        delete FRightBtn;
        FLeftBtn = FRightBtn = nullptr;
    } else if (!FLeftBtn) {
        FLeftBtn = new TQuickScrollerBtn(*this, 2 * FOrientation);
        FRightBtn = new TQuickScrollerBtn(*this, 2 * FOrientation + 1);
        // New buttons have not been given the current style yet.
        SetBtnStyle(FBtnStyle);
    }
    Knob->SetCaption(u"");
    Knob->SetOptions((FOptions & nbShowNumber) ? Knob->Options() | tbTextCenterUpper
                                               : Knob->Options() & ~tbTextCenterUpper);
    UpdateLayout();
}

// The arrow tags contain the orientation, so they are renumbered. The knob's crosswise coordinate
// is reset here because SetPosition changes only the one along the bar.
void TQuickScroller::SetOrientation(TTrackBarOrientation Value)
{
    FOrientation = Value;
    RenumberArrows();
    if (Value == trVertical)
        Knob->SetLeft(0);
    else
        Knob->SetTop(0);
    UpdateLayout();
}

void TQuickScroller::RenumberArrows()
{
    if (FLeftBtn)
        FLeftBtn->Tag = 2 * FOrientation;
    if (FRightBtn)
        FRightBtn->Tag = 2 * FOrientation + 1;
}

void TQuickScroller::SetArrowsWidth(int32_t Value)
{
    FArrowsWidth = Value;
    UpdateLayout();
}

void TQuickScroller::SetSafeArrowsWidth(int32_t Value) { SetArrowsWidth(std::min(Value, (Height() + Px()) / 2)); }

void TQuickScroller::SetSmoothingTime(int32_t Value)
{
    if (Value == FSmoothingTime)
        return;
    // Ends the running animation under the old setting, reporting the jump, because the sign of
    // FSmoothingTime decides whether the length is smoothed too.
    CancelSmoothing(true);
    FSmoothingTime = Value;
    UpdateSmoothingParams();
}

void TQuickScroller::SetInertiaTime(int32_t Value)
{
    if (Value == FInertiaTime)
        return;
    CancelInertia();
    FInertiaTime = Value;
}

std::u16string TQuickScroller::GetText() const { return Knob->Caption(); }

// The text is the knob's caption, so it lasts only until SetOptions clears it or, with
// nbShowNumber, SetPosition writes the number over it.
void TQuickScroller::SetText(const std::u16string& Value) { Knob->SetCaption(Value); }

void TQuickScroller::Loaded()
{
    // The base class must end the loading state first, because UpdateLayout does nothing while
    // Loading() is true.
    TQuickBorderedControl::Loaded();
    UpdateLayout();
    SetOptions(FOptions | nbPaint_Arrows | nbPaint_Handle);
}

void TQuickScroller::UpdateClipChildren()
{
    TQuickBorderedControl::UpdateClipChildren();
    SetBtnStyle(FBtnStyle);
}

// Clamping and the common move.

double TQuickScroller::ClampPosition(double P) const
{
    // Rounding comes before the limits, so a limit that is not whole is still returned as it is.
    if (FOptions & nbInteger)
        P = double(Round(P));
    // With nbEndless, leaving one end enters at the other: in 0 to 100 with no selection, 101
    // becomes 0 and -1 becomes 100. The upper limit depends on FSelLength, so callers set the
    // length first.
    if (P < FMin)
        return (FOptions & nbEndless) ? FMax - FSelLength : FMin;
    if (P > FMax - FSelLength)
        return (FOptions & nbEndless) ? FMin : FMax - FSelLength;
    return P;
}

void TQuickScroller::UpdatePosition(double NewPosition, bool Change, TNumBarPosFlags Flags)
{
    UpdatePositionSel(NewPosition, FSelLength, Change, Flags);
}

// The common path for moves. Flags choose clipping, smoothing, inertia sampling and release;
// Change only says whether OnChange may be raised here.
void TQuickScroller::UpdatePositionSel(double NewPos, double NewLen, bool Change, TNumBarPosFlags Flags)
{
    if (Flags & nbpClipToMoveRange) {
        // The end is computed from the unclipped start, so clipping shortens the selection instead
        // of shifting it.
        const double End = ClampTo(NewPos + NewLen, FMoveMin, FMoveMax);
        NewPos = ClampTo(NewPos, FMoveMin, FMoveMax);
        NewLen = End - NewPos;
    }
    const double OldPos = FPosition, OldLen = FSelLength;
    // The length is settled before SetPosition, which needs it for the upper limit and for the
    // knob's size. If the two length limits cross, FSelMin wins.
    FSelLength = NewLen < FSelMin ? FSelMin : NewLen > FSelMax ? FSelMax : NewLen;
    SetPosition(NewPos);
    const bool PosChanged = FPosition != OldPos, LenChanged = FSelLength != OldLen;
    if (PosChanged || LenChanged) {
        // A move from elsewhere stops the running inertia; inertia's own steps carry
        // nbpInternalInertia so that they do not stop themselves.
        if (FInertiaTime != 0 && !(Flags & nbpInternalInertia))
            CancelInertia();
        if (Flags & nbpInertia)
            TakeVelocitySample();
        // Only a negative FSmoothingTime animates the length. With zero or a positive one, a
        // length change shows at once and ends smoothing.
        if ((FSmoothingTime >= 0 && LenChanged) || !(Flags & nbpSmoothed)) {
            CancelSmoothing(false);
        } else if (FSmoothingTime != 0 && (PosChanged || FSmoothingTime < 0) && AnimSmoothingFactor > 0) {
            StartSmoothing(OldPos, OldLen);
            Change = false; // the ticks report the changes
        }
        if (FOptions & nbUpdateOnChange)
            Update();
        if (Change && OnChange)
            OnChange(*this);
    }
    // Outside the change test, since a release counts even when the last move changed nothing.
    if (Flags & nbpReleased)
        DoRelease();
}

// Keeps two points at least SampleSpacingMs apart, so that a velocity is not taken over a tiny
// interval. Calls at 0, 10 and 30 ms keep the first and the last.
void TQuickScroller::TakeVelocitySample()
{
    TInertiaMem& M = InertiaMem;
    const uint32_t T = timeGetTime();
    if (!M.Sampled) {
        M.Prev = FPosition;
        // The unsigned difference stays right when the timeGetTime counter wraps around.
        M.PrevTime = T;
    } else if (T - M.LastTime >= SampleSpacingMs) {
        M.Prev = M.Last;
        M.PrevTime = M.LastTime;
    } else {
        return;
    }
    M.Last = FPosition;
    M.LastTime = T;
    M.Sampled = true;
}

// Smoothing.

TObjProc TQuickScroller::SmoothingProc()
{
    // Connecting and disconnecting must name the same function and object, so both build the pair
    // here.
    return {[](void* Self) { static_cast<TQuickScroller*>(Self)->SmoothingTick(); }, this};
}

void TQuickScroller::UpdateSmoothingParams()
{
    if (SharedAnimInterval <= 0)
        return;
    // The smoothing time in clock intervals, weighted by the factor over 256. A time of -200, a
    // factor of 256 and an interval of 10 give 20.
    const double S = double(std::abs(FSmoothingTime)) * AnimSmoothingFactor / (double(SharedAnimInterval) * 256);
    if (S == SmoothingScale)
        return;
    SmoothingScale = S;
    SetupSmoother(SmoothingParams, 3, S, 0.999);
}

void TQuickScroller::StartSmoothing(double OldPos, double OldLen)
{
    // If smoothing already runs, its state is kept: the ticks read FPosition and FSelLength afresh
    // and simply head for the new target.
    if (FSmoothedPosition == NotSmoothed) {
        UpdateSmoothingParams();
        FSmoothedPosition = OldPos;
        ResetSmoother(PosSmoothingMem, OldPos);
        if (FSmoothingTime < 0) {
            FSmoothedSelLength = OldLen;
            ResetSmoother(SelSmoothingMem, OldLen);
        }
    }
    // Without a clock no tick would ever come and the shown position would freeze: jump.
    if (!ConnectSharedAnimTimer(SmoothingProc(), true))
        CancelSmoothing(true);
}

void TQuickScroller::SmoothingTick()
{
    const double WasPos = FSmoothedPosition, WasLen = FSmoothedSelLength;
    const bool Sel = FSmoothedSelLength != NotSmoothed;
    // Runs one smoother step per elapsed frame, so that late ticks do not slow the movement down.
    for (int32_t n = GetSharedAnimStep_Frames(); n > 0; --n) {
        FSmoothedPosition = ProcessSmoother(SmoothingParams, PosSmoothingMem, FPosition);
        if (Sel)
            FSmoothedSelLength = ProcessSmoother(SmoothingParams, SelSmoothingMem, FSelLength);
    }
    const double T = Closeness();
    // Clearing the smoothed values here makes them differ from the saved ones, so the final tick
    // still gets past the test below and reports the end.
    if (std::abs(FSmoothedPosition - FPosition) <= T && (!Sel || std::abs(FSmoothedSelLength - FSelLength) <= T))
        CancelSmoothing(false);
    if (Sel && WasPos == FSmoothedPosition && WasLen == FSmoothedSelLength)
        return;
    if (OnChange)
        OnChange(*this);
}

// Bit 1 stands for the position, bit 2 for the length.
int32_t TQuickScroller::IsSmoothing() const
{
    return (FSmoothedPosition != NotSmoothed ? 1 : 0) | (FSmoothedSelLength != NotSmoothed ? 2 : 0);
}

void TQuickScroller::CancelSmoothing(bool Change)
{
    if (IsSmoothing() == 0)
        return;
    const double WasPos = FSmoothedPosition, WasLen = FSmoothedSelLength;
    DisconnectSharedAnimTimer(SmoothingProc());
    // Cleared before OnChange, so that a handler reading the smoothed values gets the final ones.
    FSmoothedPosition = FSmoothedSelLength = NotSmoothed;
    // An unsmoothed length was shown as it is.
    const bool LenShown = WasLen == NotSmoothed || WasLen == FSelLength;
    if (Change && !(WasPos == FPosition && LenShown) && OnChange)
        OnChange(*this);
}

double TQuickScroller::GetSmoothedPosition() const
{
    return ElasticBend(FSmoothedPosition != NotSmoothed ? ClampTo(FSmoothedPosition, FMin, FMax) : FPosition);
}

double TQuickScroller::GetSmoothedSelLength() const
{
    return FSmoothedSelLength == NotSmoothed ? FSelLength : std::max(FSmoothedSelLength, FSelMin);
}

// Position and knob geometry.

int32_t TQuickScroller::GetPositionI() const { return RoundInt32(FPosition); }

// The knob's width is taken off the travel. With a zone at 10, width 110, gap 10 and a move range
// of 0 to 100, the value 25 lands at 35.
int32_t TQuickScroller::PosToScreen(double Value) const
{
    if (FMoveMax == FMoveMin)
        return KnobZoneLeft;
    const double Scale = double(KnobZoneWidth - KnobWidthGap) / (FMoveMax - FMoveMin);
    return SaturatedInt32(Round(Scale * (Value - FMoveMin)) + KnobZoneLeft);
}

// The inverse of PosToScreen, without clamping: an X before the zone gives a value below FMoveMin.
double TQuickScroller::ScreenToPos(int32_t X) const
{
    // A knob that fills its zone leaves no pixels to map.
    const int32_t Span = KnobZoneWidth - KnobWidthGap;
    if (Span == 0)
        return FMoveMin;
    return double(X - KnobZoneLeft) * (FMoveMax - FMoveMin) / Span + FMoveMin;
}

void TQuickScroller::SetPosition(double Value)
{
    FPosition = ClampPosition(Value);
    // The knob's own constructor runs before the pointer is set, and the destructor clears it; the
    // position is stored either way.
    if (!Knob)
        return;
    const int32_t px = Px();
    const double V = ClampTo(FPosition, FMoveMin, FMoveMax);
    int32_t S;
    if (FOptions & nbCanSelect) {
        // Leaves room for the smallest knob at the far end of the zone.
        S = std::min(PosToScreen(V), KnobZoneLeft + KnobZoneWidth - 3 * px);
        const int32_t E = PosToScreen(std::min(FMoveMax, V + FSelLength));
        // Three line widths are the least inner size, plus one of overhang on each side. With px
        // 1, a selection from 20 to 21 gives a knob 5 wide.
        FKnobWidth = std::max(E - S, 3 * px) + 2 * px;
    } else {
        S = PosToScreen(V);
    }
    S -= px;
    const bool Flat = Knob->Style() == FS_RuvFlat2;
    auto InvalidateKnob = [&] {
        const TRect B = Knob->BoundsRect();
        InvalidateRect({B.Left - px, B.Top - px, B.Right + px, B.Bottom + px});
    };
    // A flat knob needs a strip around it repainted, at the old place before the move and at the
    // new one after it.
    if (Flat)
        InvalidateKnob();
    if (FOrientation == trVertical)
        Knob->SetBounds(Knob->Left(), S, Knob->Width(), FKnobWidth);
    else
        Knob->SetBounds(S, Knob->Top(), FKnobWidth, Knob->Height());
    // The hot rectangle is built from the knob's size, so it is renewed after SetBounds.
    Knob->UpdateOutsideRect();
    KnobLeft = S + px - KnobZoneLeft;
    if (FOptions & nbShowNumber) {
        const std::string Digits = std::to_string(RoundInt32(FPosition));
        Knob->SetCaption(std::u16string(Digits.begin(), Digits.end()));
    }
    if (Flat)
        InvalidateKnob();
}

// Selection.

void TQuickScroller::SetSel(double SelX1, double SelX2, bool Change, TNumBarPosFlags Flags)
{
    const double Kept = FSelLength;
    FSelLength = 0; // clamped against the whole range
    SelX1 = ClampPosition(SelX1);
    SelX2 = ClampPosition(SelX2);
    if (SelX1 > SelX2)
        std::swap(SelX1, SelX2);
    FSelLength = SelX2 - SelX1;
    if (FSelLength < FSelMin) {
        FSelLength = FSelMin;
        const double C = (SelX1 + SelX2) * 0.5;
        SelX1 = C - FSelMin * 0.5;
        SelX2 = C + FSelMin * 0.5;
    }
    SelX1 = ClampPosition(SelX1);
    // The old length is put back so that UpdatePositionSel can tell whether the length changed.
    FSelLength = Kept;
    UpdatePositionSel(SelX1, SelX2 - SelX1, Change, Flags);
}

// Keeps the point at the fraction Center of the selection in place. Step 0.5 at Center 0.5 turns
// 40 to 60 into 45 to 55.
void TQuickScroller::Zoom(double Step, double Center)
{
    Center = ClampTo(Center, 0, 1);
    const double A = FPosition + FSelLength * Center;
    const double L = std::max(FSelLength * Step, FSelMin);
    double X1 = A - L * Center, X2 = A + L * (1 - Center);
    // Beyond the upper end the whole selection shifts back: with an FMoveMax of 100, 70 to 110
    // becomes 60 to 100.
    if (X2 > FMoveMax) {
        X1 += FMoveMax - X2;
        X2 = FMoveMax;
    }
    SetSel(X1, X2, true, nbpSmoothed);
}

// Pages.

int32_t TQuickScroller::GetPageCount() const
{
    // No page size: one page, not a division by zero.
    if (!(FPageSize > 0))
        return 1;
    // Pages start at zero and both ends count: an FMax of 300 with page size 100 gives 4 pages.
    return SaturatedInt32(Round(FMax / FPageSize) + 1);
}

void TQuickScroller::SnapToPage()
{
    if (!(FOptions & (nbPages | nbSnapToPage)) || !(FPageSize > 0))
        return;
    // Goes to the nearest page, so with size 100 a position of 140 goes to 100 and 160 to 200. The
    // inertia flag keeps this move from cancelling inertia.
    UpdatePosition(double(Round(FPosition / FPageSize)) * FPageSize, true, nbpSmoothed | nbpInternalInertia);
}

// Layout and knob length.

void TQuickScroller::UpdateLayout()
{
    // Without a window handle there is no client size to lay out; Loaded and WM_SIZE call again.
    if (Loading() || !HandleAllocated() || !Knob)
        return;
    const int32_t px = Px();
    const TRect Client = GetClientRect();
    const bool Vertical = FOrientation == trVertical;
    const int32_t A = Vertical ? Client.Bottom - Client.Top : Client.Right - Client.Left;
    const int32_t T = Vertical ? Client.Right - Client.Left : Client.Bottom - Client.Top;
    const int32_t KnobFrame = Knob->BorderStyle() == bsNone ? px : 0;
    int32_t D = 0;
    if (FOptions & nbPages) {
        PageDotW = T;
        // One square dot per page, centred between the arrows. Four dots of 16 in a bar of 100
        // leave 18 for each arrow, replacing the width set before.
        D = SaturatedInt32(int64_t(GetPageCount()) * PageDotW);
        // Dots longer than the bar leave no room for arrows: they start at the zone's start.
        FArrowsWidth = std::max((A - D) / 2, 0);
    }
    if (FOptions & nbArrowsOnly)
        FArrowsWidth = (A + px) / 2;
    KnobZoneLeft = px;
    if (FLeftBtn) {
        const bool Shown = Enabled() && ((FOptions & nbCanSelect) || A >= 2 * FArrowsWidth - px);
        for (TQuickScrollerBtn* B : {FLeftBtn, FRightBtn}) {
            B->SetVisible(Shown);
            if (!Shown)
                continue;
            const int32_t Start = B == FLeftBtn ? 0 : A - FArrowsWidth;
            if (Vertical)
                B->SetBounds(0, Start, T, FArrowsWidth);
            else
                B->SetBounds(Start, 0, FArrowsWidth, T);
        }
        if (Shown)
            KnobZoneLeft = FArrowsWidth + KnobFrame;
    }
    KnobZoneWidth = (FOptions & nbPages) ? D - 2 * KnobFrame : A - 2 * KnobZoneLeft;
    if (Vertical)
        Knob->SetWidth(T);
    else
        Knob->SetHeight(T);
    // Places the knob in the new zone even when SetKnobWidth returns early for lack of a parent.
    SetPosition(FPosition);
    SetKnobWidth();
    // The track's parts and dots follow the new layout.
    Invalidate();
}

void TQuickScroller::SetKnobWidth()
{
    if (!Parent() || !Knob)
        return;
    const int32_t P2 = 2 * Px();
    if (FOptions & nbCanSelect) {
        // In selection mode the knob's width is the selection itself and SetPosition computes it,
        // so the whole zone is available for mapping.
        KnobWidthGap = 0;
        Knob->SetVisible(true);
    } else {
        int32_t W, L;
        if (FOptions & nbPages) {
            W = PageDotW;
            L = 0;
        } else {
            if (FOptions & nb1To1KnobWidth)
                W = SaturatedInt32(int64_t(P2) + KnobZoneWidth - Round(FMoveMax - FMoveMin));
            else
                W = RoundInt32(double(KnobZoneWidth + P2) / (FMoveMax - FMoveMin + 1));
            // The smallest useful knob length: two thirds of the zone, but at most 22 and at least
            // 11 scaled pixels.
            L = std::max(std::min(Scaled(22), RoundInt32(double(KnobZoneWidth + P2) * 2 / 3)), Scaled(11));
            if (FOptions & nbShowNumber) {
                // Measures the limit of larger magnitude, so that the knob does not change size as
                // the number changes.
                const std::string Digits = std::to_string(RoundInt32(std::max(std::abs(FMin), std::abs(FMax))));
                double TW = 0, TH = 0;
                QuickFont().GetTextWH(std::u16string(Digits.begin(), Digits.end()), TW, TH, 0, 0);
                W = std::max(W, Scaled(float(TW + 16)));
            } else {
                W = std::max(W, L);
            }
            if (OnSetKnobWidth)
                OnSetKnobWidth(*this, W);
            // Applied after the handler, so that a custom width cannot exceed the zone either.
            W = std::min(W, KnobZoneWidth + P2);
            if ((FOptions & nbSnapKnobWidth) && FStyle == ssDefault) {
                const int32_t S = Scaled(3);
                // Rounds down so that W plus P2 is a multiple of S. With S 3 and P2 2, a width of
                // 24 becomes 22.
                W = S * ((W + P2) / S) - P2;
            }
        }
        // The overhang at both sides is not part of the travel, so it is left out of the gap.
        KnobWidthGap = W - P2;
        FKnobWidth = W;
        Knob->SetVisible(Enabled() && KnobZoneWidth > L);
    }
    // Moves the knob with its new width. OnChange stays silent unless clamping alters the position
    // or length.
    UpdatePosition(FPosition, true, nbpSmoothed);
}

void TQuickScroller::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SIZE:
    case CM_ENABLEDCHANGED:
        // The base class handles the message first, so that the layout sees the new size or state.
        TQuickBorderedControl::WndProc(Message);
        UpdateLayout();
        return;
    case CM_COLORCHANGED: {
        const TColor RGB = TColor(ColorToRGB(Color()));
        // System colours are replaced by their RGB value, because the bevel shades are computed
        // from it; the second pass finds them equal and goes on.
        if (RGB != Color()) {
            SetColor(RGB); // which comes back here
            return;
        }
        InitColorShade(FBevelCol, RGB, 86);
        SetBtnStyle(FBtnStyle);
        TQuickBorderedControl::WndProc(Message);
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        TQuickBorderedControl::WndProc(Message);
        if (TabStop())
            Invalidate(); // the focus look
        // Losing the focus ends a move made by keys as a release would. The flag is cleared before
        // DoRelease, so the same move is not released twice.
        const bool Moved = KeyMoved;
        KeyMoved = false;
        if (Message.Msg == WM_KILLFOCUS && Moved)
            DoRelease();
        return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        Knob->SetMouseInside(Message.Msg == CM_MOUSEENTER);
        TQuickBorderedControl::WndProc(Message);
        return;
    case WM_CONTEXTMENU: ForwardContextMenu(*this, Message); return;
    default: TQuickBorderedControl::WndProc(Message);
    }
}
