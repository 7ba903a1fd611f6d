// The digit wheel's look: the framed box, lighter or darker while held; the two arrows, which
// close in (or turn, when hollow) as the press effect rises; the number, or three dots for none.
#include <cmath>
#include <numbers>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorFrames.h"
#include "platform/vcl/SystemColors.h"

namespace {

// The strip holding both arrows; Paint cuts it from one side of the box.
struct TDigiArrowColumn {
    double Left, Top, Right, Bottom;
};

// As Step rises, d shrinks and each arrow moves toward its own end of the strip. With h = 20, A is
// 7 and B is 3, so the arrows sit 7 pixels from the ends at Step 0 and 4 at Step 1.
void DrawDigiArrows(TDIB& DIB, const TDigiArrowColumn& C, float Step, uint32_t BoxPixel,
                    TVectorDigiWheelArrowStyle Style, float PixelSizeR)
{
    const double w = C.Right - C.Left, h = C.Bottom - C.Top;
    const double A = double(Round(h / 3)), B = double(Round(h * 0.15));
    const double d = A - Step * B;
    const float x = float(C.Left + (w - 1) * 0.5);
    const uint32_t Color = BrightenColor(BoxPixel, -int32_t(30 + Round(Step * 30.0)));
    const float Up = float(C.Top + d), Down = float(C.Bottom - 1 - d);
    constexpr float HalfPi = float(std::numbers::pi / 2);
    if (Style == VDWA_Default) {
        const float Line = Step * 2 / 3;
        DrawArrowShape(DIB, x, Up, float(w * 0.6), 1, Line, HalfPi, Color, 0);
        DrawArrowShape(DIB, x, Down, float(w * 0.6), 1, Line, 3 * HalfPi, Color, 0);
    } else {
        // Thickens with Step but stays at 0.8 or more: with PixelSizeR 1, Step 0 gives 0.6 and is
        // raised to 0.8, while Step 1 gives 1.
        const float Line = std::max(PixelSizeR * (Step * 0.4f + 0.6f), 0.8f);
        // A quarter turn at Step 1. The added pi below keeps the two arrows opposed at each stage
        // of the turn.
        const float Angle = HalfPi * Step;
        DrawArrowShape(DIB, x, Up, float(w * 0.4), 1, Line, Angle, Color, 1);
        DrawArrowShape(DIB, x, Down, float(w * 0.4), 1, Line, Angle + float(std::numbers::pi), Color, 1);
    }
}

} // namespace

// T is the area left for the content. It starts as the whole control, is narrowed by the frame and
// the arrow strip and is then shifted, so these steps must keep their order.
void TVectorDigiWheel::Paint()
{
    TDIB* Target = QuickCanvas().FDIB;
    if (!Target)
        return;
    TDIB& DIB = *Target;
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    const int32_t Pixel = Metrics ? Metrics->PixelSizeRI : 1;
    const float PixelSizeR = Metrics ? Metrics->PixelSizeR : 1;

    uint32_t Format = (FVectorOptions & vdVCenterUpper) ? 0x8120 : 0x8118;
    if (FTextAlign == ttaRight)
        Format += 1;
    else if (FTextAlign == ttaCenter)
        Format += 2;

    TQuickFont& Font = QuickFont();
    const uint32_t TextColor = ColorToRGB(Font.Color());
    uint32_t Box = ColorToRGB(Color());
    // The held box moves away from the text's luminance, lighter under darker text and darker
    // otherwise, so the digits keep their contrast.
    if (FPressed)
        Box = BrightenColor(Box, ColorLuminance(Box) > ColorLuminance(TextColor) ? 20 : -16);

    TRectA<double> T{0, 0, double(Width()), double(Height())};
    if (FStyle != VDWS_Transparent) {
        TFrameDesc Desc;
        Desc.Color = Box;
        Desc.BackColor = GetParentBackColor(*this);
        Desc.Press = FPressed ? 1 : 0;
        Desc.Glow = FStyle == VDWS_Simple ? 0 : FX_Step;
        Desc.R = {0, 0, float(Width()), float(Height())};
        Desc.Corners = FCorners;
        Desc.Style = FS_DigiWheel;
        Desc.BorderEx = FBorderStyleEx;
        Desc.Metrics = Metrics;
        DrawFrame(Desc, DIB);
        T = {Desc.R.Left, Desc.R.Top, Desc.R.Right, Desc.R.Bottom};
    }

    if (FArrowStyle != VDWA_None) {
        const TDigiArrowColumn Z{double(Round(T.Left) + Pixel), double(Round(T.Top) + Pixel),
                                 double(Round(T.Right) - Pixel), double(Round(T.Bottom) - Pixel)};
        TDigiArrowColumn C = Z;
        // Left-aligned text has its arrows on the left, other text on the right. With Z from 1 to
        // 59, a gutter of 9 and Pixel 1, the strip starts at 50; right-aligned text ends there and
        // centred text may run to 53.
        if (FTextAlign == ttaLeft) {
            C.Right = Z.Left + FArrowGutter;
            T.Left = C.Right;
            T.Right -= Pixel;
        } else {
            C.Left = Z.Right - FArrowGutter;
            T.Right = C.Left + (FTextAlign == ttaCenter ? 3 * Pixel : 0);
            T.Left += Pixel;
        }
        DrawDigiArrows(DIB, C, FX_Step, SwapRB(Box) | 0xFF000000, FArrowStyle, PixelSizeR);
    } else {
        T.Left += 3 * Pixel;
        T.Right -= 3 * Pixel;
    }

    double Shift = FTextXOfs;
    if (FX_Step > 0)
        Shift += (FTextAlign == ttaRight ? -1 : 1) * PixelSizeR * 0.4 * FX_Step;
    T.Left += Shift;
    T.Right += Shift;

    // The handler gets the final, shifted area and also replaces the dots of the null value.
    if (OnPaint) {
        OnPaint(*this, T);
        return;
    }
    const uint32_t Ink = Font.GetDrawColor();
    if (FValue == FNullValue) {
        const double u = 0.0275 * Font.Size(), y = (T.Top + T.Bottom) * 0.5;
        // Dots run leftward from the right end. Rounding the spacing puts each at the same
        // sub-pixel position, so they look alike: size 20 gives u = 0.55 and a spacing of 4.
        double x = T.Right - (u + 1.25);
        for (int32_t i = 0; i < 3; ++i, x -= double(Round(7 * u)))
            DIB.FillRect_A({float(x - u), float(y - u), float(x + u), float(y + u)}, Ink, 148, 2);
        return;
    }
    DIB.DrawText(Font, Caption(), T, Format, Ink, 272);
}
