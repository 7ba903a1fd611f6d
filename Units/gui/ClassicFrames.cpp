/*
 * Paints the classic button frames, normal and pressed, with one function per look. The entry
 * point picks the way to the pixels: one style goes straight into the bitmap, the others through a
 * canvas, whose origin and clipping a scope object sets for the frame and restores after it. A
 * bitmap without a canvas context gets its frame by way of a pooled bitmap, on which the entry
 * point is called again. The painters work from the outside in, and later operations deliberately
 * overwrite parts of earlier ones.
 */
#include "Units/gui/ClassicFrames.h"

#include <algorithm>

#include "Units/base/AllTools_Geometry.h"
#include "Units/base/Rounding.h"
#include "Units/gui/BevelPainter.h"
#include "Units/gui/ClassicFramesGDI.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/win/Regions.h"

namespace {

constexpr uint32_t ClassicBlack = 0;

// Takes the rectangle by value, so the caller's stays as it is: 0 to 10 shrunk by 1 is 1 to 9.
TRect Shrunk(TRect R, int32_t D)
{
    InflateRectAll(R, -D);
    return R;
}

// Points the canvas of a section bitmap at the bitmap's origin and clip rectangle for one frame.
class TClassicCanvasScope {
public:
    explicit TClassicCanvasScope(TDIB& DIB)
    {
        const TRect Clip = DIB.ClipR();
        FCanvas = &DIB.GetCanvas();
        if (FCanvas->OnChanging)
            FCanvas->OnChanging();
        FDC = FCanvas->Handle;
        // The window origin is subtracted from drawing coordinates, hence the minus signs: with
        // the bitmap's origin at (5, 3), a point (0, 0) lands on pixel (5, 3).
        SetWindowOrgEx(FDC, -DIB.OrgP().X, -DIB.OrgP().Y, &FOldOrg);
        FSavedClip = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn returns 1 only when the context has a clip region; otherwise the destructor
        // passes null, which removes the clipping set here.
        FHadClip = GetClipRgn(FDC, FSavedClip) == 1;
        // The rectangle is read in logical coordinates, so the origin must be set before this.
        IntersectClipRect(FDC, Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
    }
    ~TClassicCanvasScope()
    {
        // GDI selects a copy of the region, so the saved one can be deleted right after.
        SelectClipRgn(FDC, FHadClip ? FSavedClip : nullptr);
        DeleteObject(FSavedClip);
        SetWindowOrgEx(FDC, FOldOrg.X, FOldOrg.Y, nullptr);
    }
    // A copy would restore the context and delete the region a second time.
    TClassicCanvasScope(const TClassicCanvasScope&) = delete;
    TClassicCanvasScope& operator=(const TClassicCanvasScope&) = delete;

    TCanvas& Canvas() const { return *FCanvas; }

private:
    TCanvas* FCanvas = nullptr;
    HDC FDC = nullptr;
    TPoint FOldOrg{};
    HRGN FSavedClip = nullptr;
    bool FHadClip = false;
};

// Pressed, the body sits one pixel lower and further right, its band split with it.
void PaintRuv3D(TBevelPainter& P, const TRect& R, const TBevelCol& B, bool Down)
{
    // The body covers this frame except for one row and one column: the bottom and right ones
    // normally, the top and left ones when pressed.
    P.Frame(R, ClassicBlack);
    // For a height of 21 from row 0 this is 9. The face then spans rows 2 to 17: nine lighter rows
    // from 2 to 10, the dividing row 11, and the darker rows 12 to 17.
    const int32_t UpperRows = int32_t(Round((R.Bottom - R.Top - 3) * 0.5));
    TRect Body{R.Left, R.Top, R.Right - 1, R.Bottom - 1};
    if (Down) {
        OffsetRectBy(Body, 1, 1);
        P.Frame3D(Body, B.TLColor, GetColorShade(B, -0.72f));
    } else {
        P.Frame3D(Body, B.BRColor, B.TLColor);
        P.Pixel(Body.Left, Body.Top, GetColorShade(B, 1.65f));
    }
    Body = Shrunk(Body, 1);
    P.Frame3D(Body, ClassicBlack, GetColorShade(B, 0.25f));
    P.Pixel(Body.Right - 1, Body.Bottom - 1, GetColorShade(B, 0.55f));
    const TRect Face = Shrunk(Body, 1);
    // The limit keeps the upper part inside the face when the frame is very low.
    const int32_t Split = std::min(Face.Top + UpperRows, Face.Bottom);
    P.Fill({Face.Left, Face.Top, Face.Right, Split}, BrightenColor(B.Color, Down ? 4 : 5));
    P.Fill({Face.Left, Split, Face.Right, std::min(Split + 1, Face.Bottom)}, BrightenColor(B.Color, -2));
    P.Fill({Face.Left, Split + 1, Face.Right, Face.Bottom}, BrightenColor(B.Color, -4));
}

// Needs the canvas painter itself, because FrameAndFill works on a canvas. Old changes the pressed
// look alone: a TLColor edge and a plain face instead of a black edge and a framed face.
void PaintRuvFlat(TCanvasBevelPainter& P, const TRect& R, const TBevelCol& B, bool Down, bool Old)
{
    if (Down) {
        const uint32_t Edge = Old ? B.TLColor : ClassicBlack;
        P.Fill({R.Left, R.Top, R.Right, R.Top + 1}, Edge);
        P.Fill({R.Left, R.Top + 1, R.Left + 1, R.Bottom}, Edge);
        const TRect Inside{R.Left + 1, R.Top + 1, R.Right, R.Bottom};
        if (Old)
            P.Fill(Inside, B.Color);
        else
            FrameAndFill(P.Canvas, Inside, B.TLColor, B.Color);
        return;
    }
    P.Frame3D(R, B.BRColor, B.TLColor);
    P.Pixel(R.Left, R.Top, GetColorShade(B, 1.75f));
    const TRect Ring = Shrunk(R, 1);
    P.Frame3D(Ring, GetColorShade(B, -0.3f), GetColorShade(B, 0.25f));
    P.Fill(Shrunk(Ring, 1), B.Color);
    P.Pixel(Ring.Right - 1, Ring.Bottom - 1, GetColorShade(B, 0.55f));
}

// Black lines run along the bottom and right normally and right round when pressed. Pressed, the
// gradient also starts from a darker shade, -0.5 instead of -0.1.
void PaintRuvGradient(TCanvasBevelPainter& P, const TRect& R, const TBevelCol& B, bool Down)
{
    if (Down) {
        P.Frame(R, ClassicBlack);
        P.Fill({R.Left + 1, R.Top + 1, R.Right - 1, R.Top + 2}, B.TLColor);
        P.Fill({R.Left + 1, R.Top + 2, R.Left + 2, R.Bottom - 1}, B.TLColor);
        // Starts two pixels in at the top and left, past the black frame and the TLColor line, but
        // one pixel in at the right and bottom, where there is no such line.
        FillVGradient(P.Canvas, {R.Left + 2, R.Top + 2, R.Right - 1, R.Bottom - 1}, GetColorShade(B, -0.5f),
                      GetColorShade(B, 0.5f));
        return;
    }
    P.Fill({R.Left, R.Bottom - 1, R.Right, R.Bottom}, ClassicBlack);
    P.Fill({R.Right - 1, R.Top, R.Right, R.Bottom - 1}, ClassicBlack);
    const TRect Body{R.Left, R.Top, R.Right - 1, R.Bottom - 1};
    P.Frame3D(Body, B.BRColor, B.TLColor);
    const TRect Ring = Shrunk(Body, 1);
    P.Frame3D(Ring, GetColorShade(B, -0.3f), GetColorShade(B, 0.25f));
    FillVGradient(P.Canvas, Shrunk(Ring, 1), GetColorShade(B, -0.1f), GetColorShade(B, 0.55f));
    P.Pixel(Ring.Right - 1, Ring.Bottom - 1, GetColorShade(B, 0.5f));
}

// Pressing just swaps the two edge colours; the face does not move.
void PaintRaised(TBevelPainter& P, const TRect& R, const TBevelCol& B, bool Down)
{
    if (Down)
        P.Frame3D(R, B.TLColor, B.BRColor);
    else
        P.Frame3D(R, B.BRColor, B.TLColor);
    P.Fill(Shrunk(R, 1), B.Color);
}

void PaintEngraved(TBevelPainter& P, const TRect& R, const TBevelCol& B, bool Down)
{
    P.Frame3D(R, B.TLColor, B.BRColor);
    TRect In = Shrunk(R, 1);
    // The outer bevel is the same in both states. Pressed, a black line at the top and left
    // replaces the inner bevel, and the face reaches to the inner right and bottom edges.
    if (Down) {
        P.Fill({In.Left, In.Top, In.Right, In.Top + 1}, ClassicBlack);
        P.Fill({In.Left, In.Top + 1, In.Left + 1, In.Bottom}, ClassicBlack);
        P.Fill({In.Left + 1, In.Top + 1, In.Right, In.Bottom}, B.Color);
        return;
    }
    P.Frame3D(In, B.BRColor, B.TLColor);
    P.Fill(Shrunk(In, 1), B.Color);
}

// A frame w wide inside R.
void FillFrame(TBevelPainter& P, const TRect& R, int32_t w, uint32_t Color)
{
    P.Fill({R.Left, R.Top, R.Right, R.Top + w}, Color);
    P.Fill({R.Left, R.Bottom - w, R.Right, R.Bottom}, Color);
    // The sides leave out the rows already filled: with w = 2 and a rectangle from 0 to 10 they
    // cover rows 2 to 7.
    P.Fill({R.Left, R.Top + w, R.Left + w, R.Bottom - w}, Color);
    P.Fill({R.Right - w, R.Top + w, R.Right, R.Bottom - w}, Color);
}

void PaintFlatBorder(TBevelPainter& P, const TRect& R, const TBevelCol& B, bool Down)
{
    // Before the main metrics exist the lines are one pixel wide.
    const int32_t px = MainDispMetrics ? MainDispMetrics->PixelSizeRI : 1;
    FillFrame(P, R, px, ClassicBlack);
    const TRect In = Shrunk(R, px);
    if (Down) {
        // The face moves over the black frame's lower right; the strips fill the gap it leaves.
        TRect Face = In;
        OffsetRectBy(Face, px, px);
        P.Fill(Face, B.Color);
        P.Fill({In.Left, In.Top, In.Right, In.Top + px}, B.TLColor);
        P.Fill({In.Left, In.Top + px, In.Left + px, In.Bottom}, B.TLColor);
        return;
    }
    FillFrame(P, In, px, GetColorShade(B, 1.4f));
    P.Fill(Shrunk(In, px), B.Color);
}

void PaintGlass(TBevelPainter& P, const TRect& R, const TBevelCol& B, bool Down)
{
    // One less than the height, so the bottom row of the rectangle is left as it was.
    const int32_t n = R.Bottom - R.Top - 1;
    const int32_t DownShift = Down ? 6 : 0;
    const uint32_t Face = Down ? BrightenColor(B.Color, 16) : B.Color;
    for (int32_t i = 0; i < n; ++i) {
        // Two rows or fewer have no curve to follow (and would divide by zero).
        const float g = n > 1 ? 1.0f - float(i) * 0.5f / (0.8f * float(n - 1)) : 1.0f;
        const uint32_t Base = BrightenColor(Face, -int32_t(Round((1.0f - g * g) * 14.0f)) - 16);
        const bool Outer = i == 0 || i == n - 1;
        const bool Second = i == 1 || i == n - 2;
        const int32_t y = R.Top + i;
        const uint32_t Side = BrightenColor(Base, (Outer ? 28 : 16) - DownShift);
        P.Pixel(R.Left, y, Side);
        P.Pixel(R.Right - 1, y, Side);
        // In a tall frame the rows get 18, -6 and -16 from the top, -18 in the middle, and -8 and
        // 16 at the end; pressed, each is 6 lower. The end pixels of a row, drawn above, are
        // lighter than its middle.
        const int32_t Light = (Outer ? 34 : 0) + (Second ? 10 : 0) + (i < 3 ? 2 : 0) - 18 - DownShift;
        P.Fill({R.Left + 1, y, R.Right - 1, y + 1}, BrightenColor(Base, Light));
    }
}

// Has no pressed look. The corner pixels follow their frames because they overwrite them.
void PaintGlass2(TBevelPainter& P, const TRect& R, const TBevelCol& B)
{
    P.Frame3D(R, GetColorShade(B, 0.7f), ClassicBlack);
    P.Pixel(R.Left, R.Top, GetColorShade(B, 2.0f));
    const TRect Ring = Shrunk(R, 1);
    P.Frame3D(Ring, ClassicBlack, GetColorShade(B, -0.7f));
    P.Pixel(Ring.Right - 1, Ring.Bottom - 1, B.Color);
    P.Fill(Shrunk(Ring, 1), ClassicBlack);
}

// A bitmap of memory pixels (a window's back buffer among them) would copy them into a section
// of its own for its first canvas, and all that is drawn later would miss them: the frame is
// drawn in a section of the pool over the part it covers, then copied back.
void PaintThroughSection(TBtnFrameStyle Style, TDIB& DIB, const TRect& R, const TBevelCol& Bevel, bool Down)
{
    TRect K;
    // Nothing visible means nothing to draw; leaving here, before a pool bitmap is taken, leaves
    // none to release.
    if (!DIB.IntersectClipR(R, K))
        return;
    TDIB* Layer = GetTempDIB(K.Right - K.Left, K.Bottom - K.Top, false);
    // Shifts the layer so that it takes the same coordinates as the bitmap: with K starting at
    // (40, 10), that point falls on the layer's first pixel.
    Layer->MoveOrg(-K.Left, -K.Top, 1);
    // The existing pixels are needed too: a frame may leave some untouched, such as the bottom row
    // of FS_Glass, and the copy back covers the whole of K.
    DIB.DrawPart(*Layer, K.Left, K.Top, K);
    // Passes R and not K, so a partly clipped frame keeps its proportions. The layer must have a
    // canvas context, or this call would come back here without end.
    PaintClassicFrame(Style, *Layer, R, Bevel, Down);
    Layer->DrawPart(DIB, K.Left, K.Top, K);
    // The shift is undone before the bitmap returns to the pool, where it can be taken again.
    Layer->MoveOrg(K.Left, K.Top, 1);
    Layer->ReleaseTempDIB();
}

} // namespace

void PaintClassicFrame(TBtnFrameStyle Style, TDIB& DIB, const TRect& R, const TBevelCol& Bevel, bool Down)
{
    // Relies on the enumeration keeping the classic styles between these two; a style outside the
    // range draws nothing.
    if (Style < FS_Ruv3D || Style > FS_RuvFlatOld)
        return;
    // Same drawing as FS_Ruv3D, but with the bitmap's own routines, so it needs no canvas.
    if (Style == FS_RuvFlat2) {
        TDIBBevelPainter P(DIB);
        PaintRuv3D(P, R, Bevel, Down);
        return;
    }
    if (!DIB.CanvasDC()) {
        PaintThroughSection(Style, DIB, R, Bevel, Down);
        return;
    }
    // Declared before the painter, so the context is set up when the painter starts and restored
    // once the frame is done.
    TClassicCanvasScope Scope(DIB);
    TCanvasBevelPainter P(Scope.Canvas());
    switch (Style) {
    case FS_Ruv3D:
    case FS_Ruv3D2: PaintRuv3D(P, R, Bevel, Down); break;
    case FS_RuvFlat:
    case FS_RuvFlatOld: PaintRuvFlat(P, R, Bevel, Down, Style == FS_RuvFlatOld); break;
    case FS_RuvGradient: PaintRuvGradient(P, R, Bevel, Down); break;
    case FS_Raised: PaintRaised(P, R, Bevel, Down); break;
    case FS_Engraved: PaintEngraved(P, R, Bevel, Down); break;
    case FS_Plain: P.Fill(R, Bevel.Color); break;
    case FS_FlatBorder: PaintFlatBorder(P, R, Bevel, Down); break;
    case FS_Glass: PaintGlass(P, R, Bevel, Down); break;
    case FS_Glass2: PaintGlass2(P, R, Bevel); break;
    default: break;
    }
}
