/*
 * Draws and measures text with a TQuickFont, straight, turned by 90 degrees or with a blurred
 * shadow. The overloads all end in the one that takes a rectangle of doubles, which converts to
 * coordinates relative to the clip rectangle, calls the cached font and converts measured bounds
 * back. The turned and shadowed forms first measure the text to learn how large an area they need,
 * then draw it.
 */
#include <algorithm>

#include "Units/base/Rounding.h"
#include "Units/gui/DIBKernels.h"
#include "Units/gui/DIBRegions.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/IconGlyphCodes.h"
#include "Units/gui/QuickFont.h"

namespace {

constexpr uint32_t TextClipToRect = 0x40000;
constexpr uint32_t TextInkBounds = 0x80000;
constexpr uint32_t TextMeasure = 0x100000;
constexpr uint32_t TextMeasureUnmoved = 0x200000;
constexpr uint32_t TextMeasureBits = TextMeasure | TextMeasureUnmoved;
constexpr uint32_t TextShadowPass = 0x20000;
constexpr double TextFar = 1048576; // half the side of the rectangle around an anchor point

TRect RoundedTextRect(const TRectA<double>& R)
{
    return {int32_t(Round(R.Left)), int32_t(Round(R.Top)), int32_t(Round(R.Right)), int32_t(Round(R.Bottom))};
}

TRectA<double> TextRectOf(const TRect& R) { return {double(R.Left), double(R.Top), double(R.Right), double(R.Bottom)}; }

// The span (Low, High) around a coordinate for an anchor at its start, its end or its middle.
void AnchoredSpan(double At, int32_t Anchor, double& Low, double& High)
{
    // Anchor 0 is the start, 1 the end and 2 the middle. With At 100 and anchor 1 the span is
    // (-1048476, 100), so text aligned to its end finishes at 100.
    Low = Anchor == 0 ? At : At - TextFar;
    High = Anchor == 1 ? At : At + TextFar;
}

} // namespace

void TDIB::DrawText(TQuickFont& Font, const std::u16string& s, TRectA<double>& R, uint32_t Format, uint32_t Color,
                    int32_t Alpha)
{
    const bool Measuring = Format & TextMeasureBits;
    // Measuring goes on at zero opacity, as its result does not depend on it.
    if (Alpha <= 0 && !Measuring)
        return;
    const bool ClipToText = Format & TextClipToRect;
    TRect SavedClip;
    if (ClipToText) {
        SaveClipR(SavedClip);
        if (!MergeClipR(RoundedTextRect(R), 3)) {
            RestoreClipR(SavedClip, 3);
            // Text clipped away completely measures as an empty rectangle.
            if (Measuring)
                R = {0, 0, 0, 0};
            return;
        }
    }
    if (TQuickCachedFont* Glyphs = Font.CachedFont()) {
        const TRect& C = FClipR;
        // Taking FYOffset from the origin moves the text down by that much.
        const double Y0 = C.Top - Font.FYOffset;
        TQFTextParams P;
        // The library's bounds are the clip rectangle itself: it writes into our pixels directly.
        if (FBitCount == 32 && FPBits && !IsClipREmpty())
            P.Buffer = GetPixelP(C.Left, C.Top);
        P.Stride = int32_t(FWidthBytes);
        P.Width = std::max(C.Right - C.Left, 0);
        P.Height = std::max(C.Bottom - C.Top, 0);
        P.Left = R.Left - C.Left;
        P.Top = R.Top - Y0;
        P.Right = R.Right - C.Left;
        P.Bottom = R.Bottom - Y0;
        P.s = s.c_str();
        P.Color = Color;
        P.Alpha = Alpha;
        P.Format = Format;
        P.XSpacing = Font.FXSpacing;
        P.YSpacing = Font.FYSpacing;
        P.MaxXSpacing = Font.FMaxXSpacing;
        Glyphs->DrawText(P);
        if (Measuring) {
            // TextMeasureUnmoved alone leaves FYOffset in the result, so the bounds lie where the
            // pixels do; otherwise it is taken out again. With C.Top 10, FYOffset 2 and R.Top 30,
            // P.Top is 22, and an unchanged 22 comes back as 32 or 30.
            const double Y1 = (Format & TextMeasureBits) == TextMeasureUnmoved ? C.Top : Y0;
            R = {P.Left + C.Left, P.Top + Y1, P.Right + C.Left, P.Bottom + Y1};
        }
    }
    // The vector canvas's clip goes back too, or later drawing there would stay inside the text.
    if (ClipToText)
        RestoreClipR(SavedClip, 3);
}

void TDIB::DrawText(TQuickFont& Font, const std::u16string& s, TRect& R, uint32_t Format, uint32_t Color,
                    int32_t Alpha)
{
    TRectA<double> D = TextRectOf(R);
    DrawText(Font, s, D, Format, Color, Alpha);
    // R changes when measuring and stays as given when drawing.
    if (Format & TextMeasureBits)
        R = RoundedTextRect(D);
}

void TDIB::DrawText(TQuickFont& Font, const std::u16string& s, double x, double y, uint32_t Format, uint32_t Color,
                    int32_t Alpha)
{
    // Horizontal 3 centres, as the font cache lays it out; vertical values above 24 are middles.
    const uint32_t Vertical = Format & 0x38;
    // The rectangle is local, so this form hands no measured bounds back.
    TRectA<double> R;
    AnchoredSpan(x, std::min<int32_t>(Format & 3, 2), R.Left, R.Right);
    AnchoredSpan(y, Vertical <= 8 ? 0 : Vertical == 16 ? 1 : 2, R.Top, R.Bottom);
    DrawText(Font, s, R, Format, Color, Alpha);
}

// The text runs upwards: the background is turned clockwise, the text drawn level on it, and the
// result turned back. A point (x, y) has the turned coordinates (H - y, x).
void TDIB::DrawText_Rot(TQuickFont& Font, const std::u16string& s, TRect& R, uint32_t Format, uint32_t Color,
                        int32_t Alpha)
{
    if (FBitCount != 32)
        return;
    const int32_t H = FHeight;
    // With H 100, R {10, 20, 30, 80} becomes {20, 10, 80, 30}, 60 wide and 20 high.
    const TRect T0{H - R.Bottom, R.Left, H - R.Top, R.Right};
    // Measured without clipping to the text: the clip rectangle is not in turned coordinates.
    TRect M = T0;
    DrawText(Font, s, M, (Format & ~TextClipToRect) | TextMeasureUnmoved | TextInkBounds, 0xFFFFFFFF, 256);
    // The measured bounds are turned back and cut to the clip rectangle, so the temporary bitmap
    // holds no more than can show.
    const TRect A = Intersection({M.Top, H - M.Right, M.Bottom, H - M.Left}, FClipR);
    if (IsEmpty(A))
        return;
    const int32_t TurnedW = A.Bottom - A.Top, TurnedH = A.Right - A.Left;
    // The temporary bitmap begins at the turned point (H - A.Bottom, A.Left), which is subtracted
    // here.
    TRect Turned{T0.Left + A.Bottom - H, T0.Top - A.Left, T0.Right + A.Bottom - H, T0.Bottom - A.Left};
    TDIB* Temp = GetTempDIB(TurnedW, TurnedH, true);
    // The text blends against the real background, turned with it.
    CopyRectRotated90(*this, A, *Temp, 0, 0);
    Temp->DrawText(Font, s, Turned, Format, Color, Alpha);
    CopyRectRotated270(*Temp, {0, 0, TurnedW, TurnedH}, *this, A.Left, A.Top);
    // Until this call the bitmap counts as taken, and the pool would grow with each further
    // request.
    Temp->ReleaseTempDIB();
}

// The bitmap's former picture is replaced by the text and its shadow, sized to fit.
void TDIB::DrawText_Shadow(TQuickFont& Font, const std::u16string& s, TRect& R, uint32_t Format, uint32_t Color,
                           uint32_t ShadowColor, int32_t Alpha, float ShadowDepth)
{
    if (Alpha <= 0)
        return;
    // The vertical alignment bits stay; horizontal alignment and all other flags are dropped.
    Format &= 0x38;
    TRectA<double> E = TextRectOf(R);
    DrawText(Font, s, E, Format | TextMeasureBits, 0, 256);
    // Both edges move outwards to whole pixels: 10.2 and 20.3 become 10 and 21. With 3 pixels for
    // the blur on each side, W is then 17.
    E.Left = double(Round(E.Left - 0.49999999999999994));
    E.Right = double(Round(E.Right + 0.49999999999999994));
    const int32_t W = std::max<int32_t>(1, int32_t(Round(E.Right - E.Left + 6)));
    const int32_t Hh = std::max<int32_t>(1, int32_t(Round(E.Bottom - E.Top + 6.5)));
    // Every pixel is cleared next, so the old picture need not be kept.
    SetSize(W, Hh, 32);
    NoClipR();
    const TRect All = ClipR();
    FillRect(All, 0, 256);
    const TRectA<double> Q{3 - E.Left, 3, double(W), double(Hh + 3)};

    std::u16string Plain = s;
    // Icon glyphs cast no shadow.
    StripIconGlyphs(Plain);
    TRectA<double> ShadowQ = Q;
    DrawText(Font, Plain, ShadowQ, Format | TextShadowPass, ShadowColor, Alpha);
    for (int32_t Pass = 0; Pass < 2; ++Pass)
        BlurRect(All, {3, 3}, {1, 1});
    // The shadow has to be finished before the text is drawn, or blur and lightening would change
    // the text too.
    Lighten_Mul(All, ShadowDepth);

    TRectA<double> TextQ = Q;
    DrawText(Font, s, TextQ, Format, Color, Alpha);
    // R takes the size from before the trim of one pixel on each side below.
    R = {0, 0, W, Hh};
    Inflate({-1, -1, -1, -1}, 0, 0);
}
