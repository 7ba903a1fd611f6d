#include <cmath>

#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/FrameSpecs.h"

namespace {

// A control point K x extent from the corner's vertex lies 0.55228475 x extent from the curve's
// end: the usual cubic of a quarter circle.
const double FrameRoundK = 1 - 4 * (std::sqrt(2.0) - 1) / 3;

// Points closer than this are one point.
constexpr double FramePointTolerance = 1.0 / 65536;

// k0..k5 of the arrow and pad styles, from FC_ArrowH on.
constexpr double FrameCornerShapes[][6] = {
    {1, 0.5, 0, 0, 1, 0.5}, // FC_ArrowH
    {0.5, 1, 0, 0, 0.5, 1}, // FC_ArrowV
    {0, 1, 0, -1, 0, 1},    // FC_ArrowH2
    {1, 0, -1, 0, 1, 0},    // FC_ArrowV2
    {0, 0, 1, -1, 0, 0},    // FC_ArrowH3
    {0, 0, -1, 1, 0, 0},    // FC_ArrowV3
    {1, 0.5, 0, 0, 1, 0.5}, // FC_ArrowH4
    {0.5, 1, 0, 0, 0.5, 1}, // FC_ArrowV4
    {1, 0, 0, 0, 1, 0},     // FC_ArrowH5
    {0, 1, 0, 0, 0, 1},     // FC_ArrowV5
    {1, 1, 0, 0, 1, 1},     // FC_Pad
    {1, 1, 0, 0, 0, 0},     // FC_Pad2
};

struct TFramePoint {
    double X, Y;
};

// Emits path commands, skipping those that would not move the pen.
class TButtonPathWriter {
public:
    explicit TButtonPathWriter(TAgg2D& Canvas) : FCanvas(Canvas) {}

    void MoveTo(TFramePoint P)
    {
        FCanvas.moveTo(P.X, P.Y);
        FLast = P;
    }
    void LineTo(TFramePoint P)
    {
        if (IsLast(P))
            return;
        FCanvas.lineTo(P.X, P.Y);
        FLast = P;
    }
    void CurveTo(TFramePoint C1, TFramePoint C2, TFramePoint P)
    {
        if (IsLast(P))
            return;
        FCanvas.cubicCurveTo(C1.X, C1.Y, C2.X, C2.Y, P.X, P.Y);
        FLast = P;
    }

private:
    bool IsLast(TFramePoint P) const
    {
        return std::fabs(P.X - FLast.X) <= FramePointTolerance && std::fabs(P.Y - FLast.Y) <= FramePointTolerance;
    }
    TAgg2D& FCanvas;
    TFramePoint FLast{};
};

struct TFrameCornerGeometry {
    TFramePoint V, H, E; // the vertex, the point on the horizontal edge, on the vertical edge
    double ox, oy;       // outward signs
};

TFrameCornerGeometry CornerGeometry(const TFrameSpecs& S, int Corner)
{
    const bool Left = Corner == FrameTopLeft || Corner == FrameBottomLeft;
    const bool Top = Corner == FrameTopLeft || Corner == FrameTopRight;
    const double ox = Left ? -1 : 1, oy = Top ? -1 : 1;
    const double x = Left ? S.R.Left : S.R.Right, y = Top ? S.R.Top : S.R.Bottom;
    const double w = S.Width[size_t(Corner)], h = S.Height[size_t(Corner)];
    return {{x, y}, {x + ox * -w, y}, {x, y + oy * -h}, ox, oy};
}

// The corner from E to H (FromE) or from H to E.
void DrawCorner(TButtonPathWriter& Path, const TFrameSpecs& S, int Corner, const TFrameCornerGeometry& G, bool FromE)
{
    const TFramePoint& F = FromE ? G.H : G.E;
    const TFrameCornerStyle Style = S.Style[size_t(Corner)];
    const double w = S.Width[size_t(Corner)], h = S.Height[size_t(Corner)], Roundness = S.Roundness[size_t(Corner)];
    if (Style == FC_None || Style > FC_Pad2) {
        Path.LineTo(F);
        return;
    }
    if (Style == FC_Rounded) {
        const double q = Roundness * FrameRoundK;
        const TFramePoint NextToE{G.V.X, G.V.Y - G.oy * h * q}, NextToH{G.V.X - G.ox * w * q, G.V.Y};
        if (FromE)
            Path.CurveTo(NextToE, NextToH, F);
        else
            Path.CurveTo(NextToH, NextToE, F);
        return;
    }
    const double* k = FrameCornerShapes[Style - FC_ArrowH];
    const double s = std::min(std::fabs(w), std::fabs(h)) * Roundness;
    const double x6 = G.H.X + G.ox * s * k[0], y7 = G.E.Y + G.oy * s * k[1];
    const double x10 = G.V.X + G.ox * s * k[2], y11 = G.V.Y + G.oy * s * k[3];
    const double x12 = G.H.X + G.ox * s * k[4], y13 = G.E.Y + G.oy * s * k[5];
    const TFramePoint M{(x10 + x6) / 2, (y11 + y7) / 2};
    if (FromE) {
        Path.CurveTo({x10, y13}, {x10, y7}, M);
        Path.CurveTo({x6, y11}, {x12, y11}, G.H);
    } else {
        Path.CurveTo({x12, y11}, {x6, y11}, M);
        Path.CurveTo({x10, y7}, {x10, y13}, G.E);
    }
}

} // namespace

void TDIB::CreateButtonPath(const TFrameSpecs& Frame)
{
    TAgg2D& Canvas = Agg2D();
    TFrameCornerGeometry G[4];
    for (int Corner = FrameTopLeft; Corner <= FrameBottomLeft; ++Corner)
        G[Corner] = CornerGeometry(Frame, Corner);
    // The outline closes exactly where the left corners meet.
    if (std::fabs(G[FrameBottomLeft].E.Y - G[FrameTopLeft].E.Y) <= FramePointTolerance)
        G[FrameBottomLeft].E.Y = G[FrameTopLeft].E.Y;

    TButtonPathWriter Path(Canvas);
    Canvas.resetPath();
    Path.MoveTo(G[FrameTopLeft].E);
    DrawCorner(Path, Frame, FrameTopLeft, G[FrameTopLeft], true);
    Path.LineTo(G[FrameTopRight].H);
    DrawCorner(Path, Frame, FrameTopRight, G[FrameTopRight], false);
    Path.LineTo(G[FrameBottomRight].E);
    DrawCorner(Path, Frame, FrameBottomRight, G[FrameBottomRight], true);
    Path.LineTo(G[FrameBottomLeft].H);
    DrawCorner(Path, Frame, FrameBottomLeft, G[FrameBottomLeft], false);
    Canvas.closePolygon();
}
