/*
 * Turns a caller's text parameters into a measured box or blended pixels, using one face and its
 * cached glyphs. Each call that touches the face holds the face's lock throughout, which also
 * protects the layout reused from call to call. A draw starts a use, lays the text out, and then
 * either reports the box or blends glyphs followed by underlines. The lifetime calls go to the
 * registry.
 */
#include "platform/fontcache/CachedFont.h"

#include <algorithm>
#include <cmath>

#include "platform/fontcache/FontRegistry.h"
#include "platform/fontcache/GlyphBlend.h"

void TCachedFont::Release() { TFontRegistry::Instance().Release(this); }
void TCachedFont::DestroyObject() { TFontRegistry::Instance().Destroy(this); }
void TCachedFont::RemoveFromCache() { TFontRegistry::Instance().Remove(this); }

void TCachedFont::CacheCommonChars()
{
    std::lock_guard<std::mutex> Guard(FFace->Lock());
    FFace->StartUse();
    for (char32_t Code = 32; Code < 127; ++Code)
        FFace->Glyph(Code);
}

void TCachedFont::GetMetrics(TQuickFontMetrics& Metrics)
{
    std::lock_guard<std::mutex> Guard(FFace->Lock());
    Metrics = FFace->Metrics();
}

void TCachedFont::DrawText(TQFTextParams& Params)
{
    std::lock_guard<std::mutex> Guard(FFace->Lock());
    // Starting a use may free glyphs, so it has to come before the layout takes pointers to them.
    FFace->StartUse();
    LayoutText(*FFace, Params, FLayout);
    // Filled for measuring and drawing alike; the caller's array needs room for each position the
    // layout made.
    if ((Params.Format & tfCharPos) && Params.CharPos)
        std::copy(FLayout.CharPos.begin(), FLayout.CharPos.end(), Params.CharPos);
    // Measuring overwrites the caller's rectangle and returns before any blending, so it needs no
    // pixel buffer.
    if (Params.Format & (tfMeasure | tfMeasureUnmoved)) {
        Params.Left = FLayout.Left;
        Params.Top = FLayout.Top;
        Params.Right = FLayout.Right;
        Params.Bottom = FLayout.Bottom;
        if (Params.Format & tfInkBounds)
            InkBounds(Params.Left, Params.Top, Params.Right, Params.Bottom);
        return;
    }
    Draw(Params);
}

void TCachedFont::InkBounds(double& Left, double& Top, double& Right, double& Bottom)
{
    // The limits start inverted, so the first visible glyph sets all four and X1 > X2 afterwards
    // means there was none. Right and bottom are exclusive: a pen at 10 with Left 1 and Width 8
    // covers 11 to 19.
    int64_t X1 = INT64_MAX, Y1 = INT64_MAX, X2 = INT64_MIN, Y2 = INT64_MIN;
    auto Add = [&](int64_t L, int64_t T, int64_t R, int64_t B) {
        X1 = std::min(X1, L), Y1 = std::min(Y1, T), X2 = std::max(X2, R), Y2 = std::max(Y2, B);
    };
    for (const TPlacedGlyph& G : FLayout.Glyphs) {
        const TGlyph& Glyph = *G.Glyph;
        if (Glyph.Width > 0 && Glyph.Rows > 0)
            Add(int64_t(G.X) + Glyph.Left, int64_t(G.Baseline) - Glyph.Top, int64_t(G.X) + Glyph.Left + Glyph.Width,
                int64_t(G.Baseline) - Glyph.Top + Glyph.Rows);
    }
    if (X1 > X2) // nothing visible: an empty box at the text's start
        Right = Left, Bottom = Top;
    else
        Left = double(X1), Top = double(Y1), Right = double(X2), Bottom = double(Y2);
}

void TCachedFont::Draw(const TQFTextParams& Params)
{
    if (Params.Alpha <= 0 || !Params.Buffer || Params.Width <= 0 || Params.Height <= 0)
        return;
    TPixelTarget Target{Params.Buffer, Params.Stride, 0, 0, Params.Width, Params.Height};
    // The rectangle can only narrow the clip; the buffer's own bounds stay in force even when the
    // rectangle reaches outside them.
    if (Params.Format & tfClipToRect) {
        Target.ClipLeft = std::max(Target.ClipLeft, ToPixel(Params.Left));
        Target.ClipTop = std::max(Target.ClipTop, ToPixel(Params.Top));
        Target.ClipRight = std::min(Target.ClipRight, ToPixel(Params.Right));
        Target.ClipBottom = std::min(Target.ClipBottom, ToPixel(Params.Bottom));
    }
    if (Target.ClipLeft >= Target.ClipRight || Target.ClipTop >= Target.ClipBottom)
        return;
    TCoverageRamp Ramp;
    for (const TPlacedGlyph& G : FLayout.Glyphs) {
        Ramp.Prepare(G.Color, Params.Alpha, G.Opacity);
        BlendGlyph(Target, *G.Glyph, G.X, G.Baseline, Ramp);
    }
    const TQuickFontMetrics& M = FFace->Metrics();
    const int32_t Thickness = std::max(1, int32_t(std::lround(M.UnderlineH)));
    // UnderlineY is the bar's middle measured from the line top, so half the thickness comes off
    // to get its top edge, then the baseline to make it relative. With UnderlineY 17.5, UnderlineH
    // 1 and Baseline 15 the bar starts 2 rows below the baseline.
    const int32_t Offset = int32_t(std::lround(M.UnderlineY - M.UnderlineH / 2)) - M.Baseline;
    for (const TPlacedUnderline& U : FLayout.Underlines) {
        Ramp.Prepare(U.Color, Params.Alpha, U.Opacity);
        BlendBar(Target, U.X1, U.Baseline + Offset, U.X2, U.Baseline + Offset + Thickness, Ramp);
    }
}
