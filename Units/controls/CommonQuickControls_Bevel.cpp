/*
 * Draws one shape over the whole control in its own colour: a fill, an outline, or a line with a
 * glow. The style is the state that ties it together: changing it also settles transparency and
 * asks for a repaint, and Paint then picks the matching DIB call.
 */
#include "Units/controls/CommonQuickControls_Bevel.h"

#include <algorithm>

#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickDispMetrics.h"

TVectorBevel::TVectorBevel(TComponent* AOwner) : TQuickGraphicControl(AOwner)
{
    // Fits the default outline style; SetStyle returns early on an unchanged value and would not
    // set this itself.
    SetTransparent(true);
    SetNoFlicker(true);
    SetSolid(false);
}

void TVectorBevel::SetStyle(TVectorBevelStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    SetTransparent(Value != VB_Plain);
    Invalidate();
}

void TVectorBevel::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TRect R{0, 0, Width(), Height()};
    const uint32_t C = OpaqueFromTColor(Color());
    const TDispMetrics* M = GetDispMetrics(*this);
    // Line widths and corner radii are multiples of this: at 2, VB_OpaqueDouble is 4 pixels thick.
    const int32_t p = M ? M->PixelSizeRI : 1;
    switch (FStyle) {
    case VB_Single: break;
    case VB_OpaqueSingle: DIB->DrawRect(R, C, 256, p); break;
    case VB_Plain: DIB->FillRect(R, C, 256); break;
    case VB_ShadowSplit_Up:
    case VB_ShadowSplit_Down: PaintShadowSplit(*DIB, R, C, FStyle == VB_ShadowSplit_Up); break;
    case VB_PlainRounded: DIB->FillRoundedRect_A(R, 4 * p, C, 256, true, true, true, true); break;
    case VB_OpaqueDouble: DIB->DrawRect(R, C, 256, 2 * p); break;
    case VB_OpaqueDoubleRounded: DIB->DrawRoundedRect_A(R, 5 * p, 3 * p, C, 256, true, true, true, true); break;
    case VB_OpaqueSingleRounded: DIB->DrawRoundedRect_A(R, 3 * p, p, C, 256, true, true, true, true); break;
    case VB_PlainRoundedTop: DIB->FillRoundedRect_A(R, 4 * p, C, 256, true, true, false, false); break;
    case VB_PlainRoundedBottom: DIB->FillRoundedRect_A(R, 4 * p, C, 256, false, false, true, true); break;
    }
}

void TVectorBevel::PaintShadowSplit(TDIB& DIB, const TRect& R, uint32_t C, bool Up)
{
    // At least 1, because the next line divides by it. A 100 by 20 control gives h = 50 and k =
    // 0.4.
    const float h = std::max(0.5f * float(R.Right - R.Left), 1.0f);
    const float k = float(R.Bottom - R.Top) / h;
    const int32_t y = Up ? R.Bottom - 1 : R.Top;
    const TRect Shadow = Up ? TRect{R.Left, R.Top, R.Right, R.Bottom - 1} : TRect{R.Left, R.Top + 1, R.Right, R.Bottom};
    TRect Saved;
    DIB.SaveClipR(Saved);
    if (DIB.MergeClipR({R.Left, y, R.Right, y + 1}, 3))
        DIB.DrawAspectGlowCircle_A(float(R.Left) + h, float(y), h, k, C, 0.33333334f, 1.0f);
    // Undone before the second pass, or the one-row clip would still bind the glow, whose
    // rectangle leaves that row out.
    DIB.RestoreClipR(Saved, 3);
    if (DIB.MergeClipR(Shadow, 3))
        DIB.DrawAspectGlowCircle_A(float(R.Left) + h, float(y), h, k, C, 0.33333334f, 5.0f);
    DIB.RestoreClipR(Saved, 3);
}
