/*
 * Gives a bitmap its vector canvas and draws with it. The canvas is made the first time Agg2D() is
 * asked for one, then tied to the pixel store and handed the bitmap's clip and origin. The scale,
 * rotate, gradient and circle methods go through Agg2D() and so may create it, while attach, free
 * and transform reset leave a bitmap without a canvas alone. Gradients are written straight into
 * the colour table the canvas returns for the given Fill.
 */
#include "Units/gui/DIBmp_AGG.h"

#include <dlfcn.h>

#include <algorithm>

#include "Units/audio/IPPLibrary.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/GradientRamp.h"
#include "Units/gui/MainContextPPI.h"
#include "platform/vcl/SysUtils.h"

namespace {

[[noreturn]] void RaiseNoRenderer()
{
    throw Exception(std::string("Error|The vector renderer of the DSP library couldn't be found."));
}

// Looked up on the first canvas made rather than at start: the look-up opens the DSP library,
// which a process that draws nothing should not do.
TAgg2D* CreateThroughTheDSPLibrary()
{
    // The result is kept for the life of the process, a failed one too: once null is stored, each
    // later call raises without another look-up.
    static const TAggCreateInstance Found = [] {
        void* Library = GetIPPLibHandle();
        return Library ? reinterpret_cast<TAggCreateInstance>(dlsym(Library, "AggCreateInstance")) : nullptr;
    }();
    if (!Found)
        RaiseNoRenderer();
    return Found();
}

// Lightened by Light in blue, green and red, x 128.
TFColor LightenedColor128(uint32_t Color, float Light) { return ColorToFColor128(Color).Lighten_RGB(Light * 128); }

// Light1 to Light2 in blue, green and red; alpha stays.
TFColor LightenStep128(float Light1, float Light2)
{
    // A difference to spread along the ramp, not a colour: 0.25 to 0.75 gives 64 per channel.
    const float V = (Light2 - Light1) * 128;
    return {V, V, V, 0};
}

} // namespace

TAggCreateInstance AggFactory = &CreateThroughTheDSPLibrary;

TAgg2D& TDIB::Agg2D()
{
    if (!FAgg2D)
        Agg2D_Create();
    return *FAgg2D;
}

void TDIB::Agg2D_Create()
{
    if (!AggFactory)
        RaiseNoRenderer();
    FAgg2D = AggFactory();
    // Two thirds of the true PPI, so the limit of 96 is passed above 144. A true PPI of 216 gives
    // 144 and a scale of 1.33; 288 gives 192 and a scale of 1.
    const float PPI = float(MainContextTruePPI()) * 2 / 3;
    if (PPI > 96)
        FAgg2D->approximationScale(192 / PPI);
    Agg2D_Attach();
    SetClipR(FClipR, 3);
    MoveOrg(0, 0, 3);
}

// The canvas is given address, size and stride by value, so it must be attached again whenever the
// pixel store changes.
void TDIB::Agg2D_Attach()
{
    if (!FAgg2D)
        return;
    // The renderer writes 32-bit pixels: any other store leaves it nothing to draw on.
    if (FBitCount == 32 && FImage->FPBits && !FImage->FCompressed)
        FAgg2D->attach(FImage->FPBits, uint32_t(FWidth), uint32_t(FHeight), int32_t(FWidthBytes));
    else
        FAgg2D->attach(nullptr, 0, 0, 0);
}

void TDIB::Agg2D_Free()
{
    if (!FAgg2D)
        return;
    FAgg2D->DestroyObject();
    // Null makes the next Agg2D() create a new canvas instead of handing out the destroyed one.
    FAgg2D = nullptr;
}

void TDIB::Agg2D_ResetTransform()
{
    if (!FAgg2D)
        return;
    FAgg2D->resetTransformations();
    FAgg2D->translate(FOrgP.X, FOrgP.Y);
}

// The centre counts from the bitmap's origin; it is moved to zero, scaled about, and moved back.
// The offset joins the last step, so it is not zoomed. With origin 5, centre 10, zoom 2 and no
// offset, canvas x 17 becomes 2, then 4, then 19.
void TDIB::Agg2D_Scale(float CenterX, float CenterY, float ZoomX, float ZoomY, float OfsX, float OfsY)
{
    TAgg2D& A = Agg2D();
    const float cx = CenterX + float(FOrgP.X), cy = CenterY + float(FOrgP.Y);
    A.translate(-cx, -cy);
    A.scale(ZoomX, ZoomY);
    A.translate(cx + OfsX, cy + OfsY);
}

void TDIB::Agg2D_Rotate(float CenterX, float CenterY, float Angle, float OfsX, float OfsY)
{
    TAgg2D& A = Agg2D();
    const float cx = CenterX + float(FOrgP.X), cy = CenterY + float(FOrgP.Y);
    A.translate(-cx, -cy);
    A.rotate(Angle);
    A.translate(cx + OfsX, cy + OfsY);
}

void TDIB::Agg2D_Gradient(uint32_t Color1, uint32_t Color2, float Tension, TAgg2DGradientFlags Flags, uint32_t Fill)
{
    const TFColor C = ColorToFColor128(Color1);
    BuildGradientRamp(Agg2D().getGradientColorBuffer(Fill), Agg2DGradientSize, C, ColorToFColor128(Color2).Sub(C),
                      Tension, Flags);
}

void TDIB::Agg2D_3xGradient(uint32_t Color1, uint32_t Color2, uint32_t Color3, int32_t MidPoint, float Tension1,
                            float Tension2, TAgg2DGradientFlags Flags, uint32_t Fill)
{
    TAgg2DGradientEntry* Buffer = Agg2D().getGradientColorBuffer(Fill);
    // Both ends are allowed: 0 leaves the first ramp without entries, Agg2DGradientSize the
    // second.
    MidPoint = std::clamp(MidPoint, 0, Agg2DGradientSize);
    const TFColor C1 = ColorToFColor128(Color1), C2 = ColorToFColor128(Color2);
    BuildGradientRamp(Buffer, MidPoint, C1, C2.Sub(C1), Tension1, Flags);
    BuildGradientRamp(Buffer + MidPoint, Agg2DGradientSize - MidPoint, C2, ColorToFColor128(Color3).Sub(C2), Tension2,
                      Flags);
}

void TDIB::Agg2D_LightenGradient(uint32_t Color, float Light1, float Light2, float Tension, TAgg2DGradientFlags Flags,
                                 uint32_t Fill)
{
    BuildGradientRamp(Agg2D().getGradientColorBuffer(Fill), Agg2DGradientSize, LightenedColor128(Color, Light1),
                      LightenStep128(Light1, Light2), Tension, Flags);
}

void TDIB::Agg2D_GlowGradient(uint32_t Color, float Light1, float Light2, int32_t MidPoint, float Tension,
                              uint32_t Fill)
{
    TAgg2DGradientEntry* Buffer = Agg2D().getGradientColorBuffer(Fill);
    // Stops one short of the size, so the ramp has at least the one entry that the fill below
    // copies.
    MidPoint = std::clamp(MidPoint, 0, Agg2DGradientSize - 1);
    BuildGradientRamp(Buffer + MidPoint, Agg2DGradientSize - MidPoint, LightenedColor128(Color, Light1),
                      LightenStep128(Light1, Light2), Tension, GradAltCurve);
    std::fill(Buffer, Buffer + MidPoint, Buffer[MidPoint]);
}

void TDIB::Agg2D_OutlinedCircle(double x, double y, double Radius, double BorderSize)
{
    TAgg2D& A = Agg2D();
    // The ring reaches a little under the disc drawn after it, so no seam shows between them:
    // radius 10 and border 2 give a ring from about 9.29 to 12.
    const double Outer = Radius + BorderSize, Inner = Radius - 0.70710678118;
    A.resetPath();
    A.addEllipse(x, y, Outer, Outer, TAgg2D::CCW);
    // Wound against the outer ellipse, which makes it a hole rather than more filled area.
    A.addEllipse(x, y, Inner, Inner, TAgg2D::CW);
    A.drawPath(TAgg2D::FillWithLineColor);
    A.resetPath();
    A.addEllipse(x, y, Radius, Radius, TAgg2D::CCW);
    A.drawPath(TAgg2D::FillOnly);
}
