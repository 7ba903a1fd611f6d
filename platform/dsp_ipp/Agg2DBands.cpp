#include "platform/dsp_ipp/Agg2DBands.h"

#include <cmath>

#include "platform/dsp_ipp/Agg2DCoverage.h"
#include "platform/dsp_ipp/Agg2DPolygons.h"

namespace {

// Points closer than this are one.
constexpr double BandPointTolerance = 1e-9;

// A mitre at most this many times its distance long, as AGG's strokes allow; sharper corners
// are bevelled. (1 + cos of the turn below 2 / limit².)
constexpr double BandMitreLimit = 4;
constexpr double BandSharpCos = 2 / (BandMitreLimit * BandMitreLimit) - 1;

} // namespace

void TPathBands::SetPath(agg::path_storage& Flat)
{
    FPlaced = false;
    FCorners.clear();
    FPolygons.clear();
    ForEachPolygon(Flat, FRead, [this](const double* Points, size_t Count) { AddCorners(Points, Count); });
}

// The corners of one polygon, points that would make no edge left out; fewer than three points
// have no band.
void TPathBands::AddCorners(const double* Read, size_t Count)
{
    std::vector<agg::point_d>& Points = FPoints;
    Points.clear();
    const auto Same = [](const agg::point_d& a, double x, double y) {
        return std::fabs(x - a.x) <= BandPointTolerance && std::fabs(y - a.y) <= BandPointTolerance;
    };
    for (size_t i = 0; i < Count; ++i)
        if (Points.empty() || !Same(Points.back(), Read[2 * i], Read[2 * i + 1]))
            Points.push_back({Read[2 * i], Read[2 * i + 1]});
    if (Points.size() > 1 && Same(Points.front(), Points.back().x, Points.back().y))
        Points.pop_back();
    const size_t n = Points.size();
    if (n < 3)
        return;
    const auto Next = [n](size_t i) { return i + 1 < n ? i + 1 : 0; };
    double Area = 0;
    for (size_t i = 0; i < n; ++i) {
        const agg::point_d &a = Points[i], &b = Points[Next(i)];
        Area += a.x * b.y - b.x * a.y;
    }
    const bool Clockwise = Area >= 0;
    const double o = Clockwise ? 1 : -1;
    FPolygons.push_back({FCorners.size(), n, Clockwise});
    // The edge from point i to the next, as a unit vector.
    auto Direction = [&](size_t i, double& ux, double& uy) {
        const agg::point_d &a = Points[i], &b = Points[Next(i)];
        const double dx = b.x - a.x, dy = b.y - a.y, PerLength = 1 / std::sqrt(dx * dx + dy * dy);
        ux = dx * PerLength;
        uy = dy * PerLength;
    };
    double u1x, u1y;
    Direction(n - 1, u1x, u1y);
    for (size_t i = 0; i < n; ++i) {
        double u2x, u2y;
        Direction(i, u2x, u2y);
        TCorner C;
        C.x = Points[i].x;
        C.y = Points[i].y;
        C.n1x = o * u1y;
        C.n1y = -o * u1x;
        C.n2x = o * u2y;
        C.n2y = -o * u2x;
        C.Cos = C.n1x * C.n2x + C.n1y * C.n2y;
        C.Sharp = C.Cos < BandSharpCos;
        const double k = C.Sharp ? 0 : 1 / (1 + C.Cos);
        C.mx = (C.n1x + C.n2x) * k;
        C.my = (C.n1y + C.n2y) * k;
        C.Convex = o * (u1x * u2y - u1y * u2x) > 0;
        FCorners.push_back(C);
        u1x = u2x;
        u1y = u2y;
    }
}

// Most corners are moved along their mitres only: on the screen, straight from their point
// and mitre there.
void TPathBands::Place(const agg::trans_affine& Transform)
{
    if (FPlaced && Transform.is_equal(FPlacedBy, 0))
        return;
    for (TCorner& C : FCorners) {
        C.px = C.x;
        C.py = C.y;
        Transform.transform(&C.px, &C.py);
        C.pmx = C.mx * Transform.sx + C.my * Transform.shx;
        C.pmy = C.mx * Transform.shy + C.my * Transform.sy;
    }
    FPlacedBy = Transform;
    FPlaced = true;
}

void TPathBands::AddBand(TCoverageRaster& Raster, const agg::trans_affine& Transform, double OuterGap, double Width,
                         agg::line_join_e Join, double ApproximationScale)
{
    if (Width <= 0)
        return;
    Place(Transform);
    const double Middle = OuterGap - Width / 2;
    for (const TPolygon& P : FPolygons) {
        // Outer outline one way round, inner one the other: every band winds the same way.
        Raster.ReverseWinding(!P.Clockwise);
        AddOutline(Raster, P, OuterGap, Middle, 1, Join, ApproximationScale);
        Raster.ReverseWinding(P.Clockwise);
        AddOutline(Raster, P, OuterGap - Width, Middle, -1, Join, ApproximationScale);
    }
    Raster.ReverseWinding(false);
}

void TPathBands::AddInset(TCoverageRaster& Raster, const agg::trans_affine& Transform, double Inset,
                          double ApproximationScale)
{
    Place(Transform);
    for (const TPolygon& P : FPolygons)
        AddOutline(Raster, P, -Inset, -Inset, 1, agg::miter_join, ApproximationScale);
}

// One outline, d outside the polygon; Side 1 for the band's outer one, -1 for its inner one.
void TPathBands::AddOutline(TCoverageRaster& Raster, const TPolygon& P, double d, double Middle, double Side,
                            agg::line_join_e Join, double ApproximationScale)
{
    const double h = std::fabs(d - Middle);
    // A round join's steps, as AGG's strokes take them; turns smaller than one step are mitred,
    // and so are bevels whose corner lies closer to the mitre than AGG's strokes see.
    const double Step = 2 * std::acos(h / (h + 0.125 / ApproximationScale));
    const double RoundCos = std::cos(Step), BevelHalfCos = 1 - 1 / (1024 * ApproximationScale);
    const bool Mitred = Join == agg::miter_join || Join == agg::miter_join_revert;
    const agg::trans_affine& Transform = FPlacedBy;
    // Room for the most points a corner makes: an arc of half a turn.
    const size_t MostPoints = P.Count * (3 + size_t(agg::pi / Step));
    if (FOutline.size() < 2 * MostPoints)
        FOutline.resize(2 * MostPoints);
    double* Out = FOutline.data();
    auto Point = [&](double x, double y) {
        Transform.transform(&x, &y);
        *Out++ = x;
        *Out++ = y;
    };
    const double r = Side * h;
    for (size_t i = P.First; i < P.First + P.Count; ++i) {
        const TCorner& C = FCorners[i];
        const bool Joined = !C.Sharp && !Mitred && (Side > 0) == C.Convex &&
                            (Join == agg::round_join ? C.Cos < RoundCos : std::sqrt((1 + C.Cos) / 2) < BevelHalfCos);
        if (!C.Sharp && !Joined) {
            *Out++ = C.px + d * C.pmx;
            *Out++ = C.py + d * C.pmy;
            continue;
        }
        if (C.Sharp) {
            Point(C.x + d * C.n1x, C.y + d * C.n1y);
            Point(C.x + d * C.n2x, C.y + d * C.n2y);
            continue;
        }
        // Around the middle's corner, from the first edge's normal to the second's.
        const double cx = C.x + Middle * C.mx, cy = C.y + Middle * C.my;
        Point(cx + r * C.n1x, cy + r * C.n1y);
        if (Join == agg::round_join) {
            const double Turn = std::acos(std::fmax(-1.0, C.Cos));
            const int Steps = int(Turn / Step);
            const double a = Turn / (Steps + 1) * (C.n1x * C.n2y - C.n1y * C.n2x < 0 ? -1 : 1);
            const double ca = std::cos(a), sa = std::sin(a);
            double nx = C.n1x, ny = C.n1y;
            for (int k = 0; k < Steps; ++k) {
                const double tx = nx * ca - ny * sa;
                ny = nx * sa + ny * ca;
                nx = tx;
                Point(cx + r * nx, cy + r * ny);
            }
        }
        Point(cx + r * C.n2x, cy + r * C.n2y);
    }
    Raster.AddPolygon(FOutline.data(), size_t(Out - FOutline.data()) / 2);
}
