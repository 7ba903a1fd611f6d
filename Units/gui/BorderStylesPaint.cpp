/*
 * Draws the simple borders once, against the abstract painter; the two public functions merely
 * choose a canvas or a bitmap painter for it. Styles without a case here leave the target
 * untouched.
 */
#include "Units/gui/BevelPainter.h"
#include "Units/gui/BorderStyles.h"

namespace {

constexpr uint32_t BorderBlack = 0;

void DrawQuickBorder(TQuickBorderStyle Style, TBevelPainter& P, const TRect& R, const TBevelCol& Bevel)
{
    switch (Style) {
    case bsRaised:
        P.Frame3D(R, Bevel.BRColor, Bevel.TLColor);
        // Comes after the frame because it overwrites its corner. The accent sits where the two
        // BRColor edges meet: top left here, bottom right for the single and double styles.
        P.Pixel(R.Left, R.Top, GetColorShade(Bevel, 1.75f));
        break;
    case bsSingle:
    case bsDouble:
        P.Frame3D(R, Bevel.TLColor, Bevel.BRColor);
        P.Pixel(R.Right - 1, R.Bottom - 1, GetColorShade(Bevel, 1.75f));
        break;
    case bsFlatSingle:
    case bsFlatDouble: P.Frame3D(R, Bevel.BRColor, Bevel.BRColor); break;
    default: break;
    }
    // The second step adds the black line: the whole border for bsBlack, the inner ring for the
    // double kinds. For a rectangle from 0 to 10 that ring is the frame of 1 to 9.
    if (Style == bsBlack)
        P.Frame(R, BorderBlack);
    else if (Style == bsDouble || Style == bsFlatDouble)
        P.Frame({R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, BorderBlack);
}

} // namespace

void DrawQuickBorderGDI(TQuickBorderStyle Style, TCanvas& Canvas, const TRect& R, const TBevelCol& Bevel)
{
    TCanvasBevelPainter P(Canvas);
    DrawQuickBorder(Style, P, R, Bevel);
}

void DrawQuickBorderDIB(TQuickBorderStyle Style, TDIB& DIB, const TRect& R, const TBevelCol& Bevel)
{
    TDIBBevelPainter P(DIB);
    DrawQuickBorder(Style, P, R, Bevel);
}
