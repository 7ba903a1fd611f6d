/*
 * Turns mouse gestures into a position between two limits and keeps the matching fraction of the
 * range. SetAspect goes from fraction to position and UpdateAspect back; SetPosition leaves the
 * fraction alone, so code that moves the bar by position must call UpdateAspect afterwards.
 * HitPoint doubles as the drag state, which Paint and the mouse handlers read through Dragging.
 */
#include "Units/controls/CommonQuickControls_Splitter.h"

#include <algorithm>
#include <utility>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/ClassicFrames.h"

TQuickSplitter::TQuickSplitter(TComponent* AOwner) : TQuickGraphicControl(AOwner)
{
    SetNoFlicker(true);
}

void TQuickSplitter::SetStyle(TBtnFrameStyle Value)
{
    FStyle = Value;
    SetTransparent(Value == FS_Transparent || Value == FS_VectorTransparent);
}

void TQuickSplitter::SetMinMax(int32_t SetMin, int32_t SetMax)
{
    FMin = SetMin;
    FMax = SetMax;
    // Re-applies the stored aspect to the new range: at 0.25, limits 100 and 500 put the bar at
    // 200.
    SetAspect(FAspect);
}

int32_t TQuickSplitter::Position() const
{
    return FOrientation == trVertical ? Left() : Top();
}

void TQuickSplitter::SetPosition(int32_t Value)
{
    if (Value == Position())
        return;
    int32_t P = std::min(std::max(Value, FMin), FMax);
    // Called after the clamp and not clamped again, so the handler has the last word on the
    // position.
    if (OnChanging)
        OnChanging(*this, P);
    if (FOrientation == trVertical)
        SetLeft(P);
    else
        SetTop(P);
    if (OnChange)
        OnChange(*this);
}

void TQuickSplitter::SetAspect(float Value)
{
    FAspect = std::clamp(Value, 0.0f, 1.0f);
    SetPosition(int32_t(FMin + Round(double(FAspect) * (double(FMax) - FMin))));
}

void TQuickSplitter::UpdateAspect()
{
    // Equal limits would divide by zero; the middle stands in for them.
    FAspect = FMax == FMin ? 0.5f : std::clamp(float(Position() - FMin) / float(FMax - FMin), 0.0f, 1.0f);
}

void TQuickSplitter::FlipWithAspect(float Value, bool ToValue)
{
    // The stored aspect may be behind the position, so it is refreshed before the comparison,
    // which is exact.
    UpdateAspect();
    if ((FAspect == Value) == ToValue)
        return;
    if (ToValue) {
        SpareAspect = FAspect;
        SetAspect(Value);
    } else if (SpareAspect >= 0) {
        SetAspect(SpareAspect);
    }
}

void TQuickSplitter::FlipWithSpareAspect()
{
    if (SpareAspect >= 0) {
        UpdateAspect();
        // The old spare is returned while the current aspect takes its place: at 0.3 with spare
        // 0.7, the bar goes to 0.7 and the spare becomes 0.3.
        SetAspect(std::exchange(SpareAspect, FAspect));
    } else if (DefaultAspect >= 0) {
        SetAspect(DefaultAspect);
    }
}

void TQuickSplitter::Paint()
{
    if (OnPaint) {
        OnPaint(*this);
        return;
    }
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TBevelCol Shade;
    InitColorShade(Shade, Color(), 86);
    PaintClassicFrame(FStyle, *DIB, {0, 0, Width(), Height()}, Shade, Dragging());
}

void TQuickSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == TMouseButton::mbMiddle) {
        if (DefaultAspect >= 0)
            SetAspect(DefaultAspect);
    } else if (Button == TMouseButton::mbLeft) {
        if (Shift & ssDouble) {
            // A double click flips without setting HitPoint, so it starts no drag.
            FlipWithSpareAspect();
        } else {
            HitPoint = FOrientation == trVertical ? X : Y;
            Invalidate();
            HasMoved = false;
        }
    }
}

void TQuickSplitter::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseMove(Shift, X, Y);
    if (!Dragging())
        return;
    // X and Y are relative to the bar, which moves along. A bar at 200 grabbed at 3 with the
    // pointer now at 10 goes to 10 + 200 - 3 = 207.
    const int32_t P = (FOrientation == trVertical ? X + Left() : Y + Top()) - HitPoint;
    if (P != Position())
        HasMoved = true;
    SetPosition(P);
    UpdateAspect();
}

void TQuickSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Dragging()) {
        HitPoint = std::numeric_limits<int32_t>::max();
        Invalidate();
    }
    // A touch that never moved the bar counts as a tap and flips like the right button.
    if (Button == TMouseButton::mbRight || (Button == TMouseButton::mbLeft && (Shift & ssTouch) && !HasMoved))
        FlipWithSpareAspect();
}
