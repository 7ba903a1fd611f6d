/*
 * Paint scales the gliding position to a fractional frame number, and DrawPosition draws that
 * frame or a mix of it and the next. Both reach the strip through FBmpList, which has to stay
 * alive as long as it is set here. Only Paint checks for a strip, a frame and a canvas; other
 * callers of DrawPosition must see to the strip themselves and pass a P that is not negative.
 */
#include "Units/controls/CommonQuickControls_WAVWheel.h"

#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"

void TWAVWheel::SetBmpList(TDIBmpList* Value)
{
    FBmpList = Value;
    if (Value && Value->Glyph())
        SetTransparent(Value->Glyph()->DrawMode != dmNormal);
    Invalidate();
}

void TWAVWheel::Paint()
{
    const TDIBmp* G = FBmpList ? FBmpList->Glyph() : nullptr;
    TDIB* Target = QuickCanvas().FDIB;
    if (!G || G->ILTotal() < 1 || !Target)
        return;
    // Position 1 is the last frame: with 101 frames, 0.255 becomes 25.5, an even mix of frames 25
    // and 26.
    DrawPosition(*Target, SmoothedValue() * (G->ILTotal() - 1), 0, 0);
}

void TWAVWheel::DrawPosition(TDIB& Dest, double P, int32_t X, int32_t Y) const
{
    const TDIBmp& G = *FBmpList->Glyph();
    const int32_t Frames = G.ILTotal();
    if (Options() & wwNoVisSmoothing) {
        G.ILDraw_FX(Dest, X, Y, int32_t(Round(P) % Frames));
        return;
    }
    const double Whole = std::floor(P);
    const int32_t I = int32_t(int64_t(Whole) % Frames);
    // The frame after the last is the first, so a P beyond the last frame fades back to the start.
    const int32_t Next = I + 1 < Frames ? I + 1 : 0;
    const int32_t A = int32_t(Round((P - Whole) * 255));
    // A fraction too small to give a weight of 1 needs no second frame.
    if (A == 0) {
        G.ILDraw_FX(Dest, X, Y, I);
        return;
    }
    const TRect RI = G.ILGetRect(I), RN = G.ILGetRect(Next);
    const int32_t W = RI.Right - RI.Left, H = RI.Bottom - RI.Top;
    if (G.BitCount() == 32 && G.DrawMode == dmAlphaBlend) {
        // Both frames mixed first, so that their alpha is mixed too, then blended once.
        TDIB* Mix = GetTempDIB(W, H, true);
        G.DrawPart(*Mix, 0, 0, RI);
        G.AlphaBlend_Alt(*Mix, 0, 0, RN, -int32_t(Round(A * 256 / 255.0)));
        Mix->AlphaBlend_Alt(Dest, X, Y, {0, 0, W, H}, 256);
        Mix->ReleaseTempDIB();
        return;
    }
    G.ILDraw_FX(Dest, X, Y, I);
    TDIB* Over = GetTempDIB(Width(), Height(), true);
    // A strip with a draw mode draws over what the canvas shows.
    if (G.DrawMode != dmNormal)
        Dest.DrawPart(*Over, 0, 0, {X, Y, X + Width(), Y + Height()});
    G.ILDraw_FX(*Over, 0, 0, Next);
    Over->Composite(Dest, X, Y, {0, 0, Width(), Height()}, 0, A);
    Over->ReleaseTempDIB();
}

void TWAVWheel::ChangeScale(int32_t M, int32_t D)
{
    TCustomWheel::ChangeScale(M, D);
    if (M != D && FBmpList && FBmpList->Glyph())
        if (const TDispMetrics* Metrics = GetDispMetrics(*this))
            FBmpList->QuickStretch_PPI(Metrics->PPI, 0);
}
