#include "Units/base/AllTools_Color.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

constexpr uint32_t TrackPanelDark = 0xFF1D262B;

// A piece bounded by a quarter ellipse: the half-transparent edge pxi wide, then the solid part.
void FillTrackPanelPieces(TDIBmp& Strip, uint32_t Color, const auto& Edge, const auto& Solid)
{
    TAgg2D& Agg = Strip.Agg2D();
    Agg.resetPath();
    Edge(Agg);
    Agg.closePolygon();
    Agg.fillColor((Color & 0x00FFFFFF) | 0x7F000000);
    FillSkinPath(Strip);
    Agg.resetPath();
    Solid(Agg);
    Agg.closePolygon();
    Agg.fillColor(Color);
    FillSkinPath(Strip);
}

} // namespace

void BuildTrackPanelImages()
{
    TSkinImageWindows& Windows = *SkinImageWindows;
    const TDispMetrics& Playlist = Windows.PlaylistContext();
    const int32_t h7 = Playlist.ScalePixels(7), pxi = Playlist.PixelSizeRI;
    TDIBmp& Strip = *SharedSkinList(TrackPanelCorners).Glyph();
    PrepareSkinStrip(Strip, h7 + pxi, h7, 4, 0);
    TAgg2D& Agg = Strip.Agg2D();
    Agg.noLine();
    const uint32_t c = Windows.EditorTrackColor() | 0xFF000000;
    const double Wi = h7 + pxi, Hi = h7;

    // Lower end: around the image's top-left corner, from the bottom-left to the top-right corner.
    TRect P = Strip.ILGetRect(0);
    double L = P.Left, T = P.Top, R = P.Right, B = P.Bottom;
    FillTrackPanelPieces(
        Strip, c,
        [&](TAgg2D& A) {
            A.moveTo(R, B);
            A.lineTo(L, B);
            A.arcTo(Wi - pxi, Hi, 0, false, false, R - pxi, T);
            A.lineTo(R, T);
        },
        [&](TAgg2D& A) {
            A.moveTo(R, B);
            A.lineTo(L, B);
            A.arcTo(Wi, Hi, 0, false, false, R, T);
        });

    // Upper end, one pixel higher: the mirror image around the bottom-left corner.
    P = Strip.ILGetRect(1);
    L = P.Left, T = P.Top - 1, R = P.Right, B = P.Bottom - 1;
    FillTrackPanelPieces(
        Strip, c,
        [&](TAgg2D& A) {
            A.moveTo(R, T);
            A.lineTo(R, B);
            A.lineTo(R - pxi, B);
            A.arcTo(Wi - pxi, Hi, 0, false, false, L, T);
        },
        [&](TAgg2D& A) {
            A.moveTo(R, T);
            A.lineTo(R, B);
            A.arcTo(Wi, Hi, 0, false, false, L, T);
        });

    // A checkered corner in step with the editor's checkerboard, with a disc cut out at its
    // top-right corner behind a thin dark rim.
    const int32_t QL = Strip.ILGetRect(2).Left, QB = Strip.Height();
    const TRect Q{QL, 0, QL + QB, QB};
    TRect Saved;
    Strip.SaveClipR(Saved);
    Strip.MergeClipR(Q, 3);
    Strip.SetDitherOrigin(0, EditorScaledSizes.Size16 - QB);
    Strip.FillRect_Pattern(Q, BrightenColor(TrackPanelDark, 18), BrightenColor(TrackPanelDark, 10),
                           BrightenColor(TrackPanelDark, 14), 0);
    const float r = float(Hi) + 0.5f;
    Strip.DrawCircle_A(float(QL) + r - 1, -0.5f, 0, r + 0.5f, TrackPanelDark, 1);
    Strip.DrawCircle_A(float(QL) + r - 1, -0.5f, 0, r, 0, 1);
    Strip.RestoreClipR(Saved, 3);
    Strip.ResetDitherOrigin();
    Strip.Agg2D_Free();
}
