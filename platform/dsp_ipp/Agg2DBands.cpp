#include "platform/dsp_ipp/Agg2DBands.h"

#include <algorithm>
#include <cmath>

#include "platform/dsp_ipp/Agg2DCoverage.h"
#include "platform/dsp_ipp/Agg2DPolygons.h"

namespace {

// A mitre at most this many times its distance long, as AGG's strokes allow; sharper corners
// are bevelled on their outer side. (1 + cos of the turn below 2 / limit².)
constexpr double BandMitreLimit = 4;
constexpr double BandSharpCos = 2 / (BandMitreLimit * BandMitreLimit) - 1;
// Turns closer to a full one than this have no mitre to speak of.
constexpr double BandHairpin = 1e-12;
// Lines closer than this (the sine of their angle) to parallel meet nowhere.
constexpr double BandParallel = 1e-9;

} // namespace

void TPathBands::SetPath(agg::path_storage& Flat, double PointTolerance)
{
    FPlaced = false;
    FCorners.clear();
    FPolygons.clear();
    ForEachPolygon(Flat, FRead,
                   [&](const double* Points, size_t Count) { AddCorners(Points, Count, PointTolerance); });
}

// The corners of one polygon, points that would make no edge left out; fewer than three points
// have no band. A closing point a rounding away from the first would make an edge whose
// direction is noise, and a spike of its mitres.
void TPathBands::AddCorners(const double* Read, size_t Count, double PointTolerance)
{
    std::vector<agg::point_d>& Points = FPoints;
    Points.clear();
    const auto Same = [PointTolerance](const agg::point_d& a, double x, double y) {
        return std::fabs(x - a.x) <= PointTolerance && std::fabs(y - a.y) <= PointTolerance;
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
        const double k = 1 + C.Cos > BandHairpin ? 1 / (1 + C.Cos) : 0;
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
    if (!MoveCorners(P, d, Middle, Side, Join, ApproximationScale)) {
        Raster.AddPolygon(FOutline.data(), FFirstPoint[P.Count]);
        return;
    }
    std::swap(FOutline, FCornerPoints);
    MakeEdges(P, d);
    TakeOutPassedEdges();
    size_t Live = 0, First = 0;
    for (size_t e = 0; e < FEdges.size(); ++e)
        if (FEdges[e].Live) {
            ++Live;
            First = e;
        }
    if (Live < 3)
        return; // moved in further than the polygon is wide
    FOutline.clear();
    size_t e = First;
    do {
        const TOffsetEdge& E = FEdges[e];
        if (E.JoinCount == 0) {
            FOutline.push_back(E.x);
            FOutline.push_back(E.y);
        } else {
            FOutline.insert(FOutline.end(), FCornerPoints.begin() + std::ptrdiff_t(2 * E.Join),
                            FCornerPoints.begin() + std::ptrdiff_t(2 * (E.Join + E.JoinCount)));
        }
        e = E.Next;
    } while (e != First);
    Raster.AddPolygon(FOutline.data(), FOutline.size() / 2);
}

// The outline's points, each corner's from FFirstPoint of it on: one where the corner's mitre
// puts it, or those of its join. True when an edge between two mitres runs against its own
// direction: moved past its length, as both its moved neighbours pass through its ends.
bool TPathBands::MoveCorners(const TPolygon& P, double d, double Middle, double Side, agg::line_join_e Join,
                             double ApproximationScale)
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
    FFirstPoint.resize(P.Count + 1);
    double* const Start = FOutline.data();
    double* Out = Start;
    auto Point = [&](double x, double y) {
        Transform.transform(&x, &y);
        *Out++ = x;
        *Out++ = y;
    };
    const double r = Side * h;
    bool Backwards = false;
    const TCorner* Before = nullptr; // the corner before, when mitred
    const auto RunsBackwards = [&](const TCorner& From, const double* a, const TCorner& To, const double* b) {
        return (b[0] - a[0]) * (To.px - From.px) + (b[1] - a[1]) * (To.py - From.py) < 0;
    };
    for (size_t k = 0; k < P.Count; ++k) {
        const TCorner& C = FCorners[P.First + k];
        FFirstPoint[k] = size_t(Out - Start) / 2;
        const bool Joined = !C.Sharp && !Mitred && (Side > 0) == C.Convex &&
                            (Join == agg::round_join ? C.Cos < RoundCos : std::sqrt((1 + C.Cos) / 2) < BevelHalfCos);
        // Into the turn the mitre lies inside both moved edges, however sharp the corner.
        const bool IntoTheTurn = (d < 0) == C.Convex;
        if (!Joined && (!C.Sharp || IntoTheTurn)) {
            Out[0] = C.px + d * C.pmx;
            Out[1] = C.py + d * C.pmy;
            Backwards = Backwards || (Before && RunsBackwards(*Before, Out - 2, C, Out));
            Before = &C;
            Out += 2;
            continue;
        }
        Before = nullptr;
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
            for (int s = 0; s < Steps; ++s) {
                const double tx = nx * ca - ny * sa;
                ny = nx * sa + ny * ca;
                nx = tx;
                Point(cx + r * nx, cy + r * ny);
            }
        }
        Point(cx + r * C.n2x, cy + r * C.n2y);
    }
    FFirstPoint[P.Count] = size_t(Out - Start) / 2;
    // The closing edge, from the last corner to the first.
    if (Before && FFirstPoint[1] == 1)
        Backwards = Backwards || RunsBackwards(*Before, Out - 2, FCorners[P.First], Start);
    return Backwards;
}

// The edges of the outline whose corners' points are in FCornerPoints, with the lines they
// move along.
void TPathBands::MakeEdges(const TPolygon& P, double d)
{
    const size_t n = P.Count;
    FEdges.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const TCorner& C = FCorners[P.First + k];
        const TCorner& Next = FCorners[P.First + (k + 1 < n ? k + 1 : 0)];
        TOffsetEdge& E = FEdges[k];
        E.Prev = k ? k - 1 : n - 1;
        E.Next = k + 1 < n ? k + 1 : 0;
        E.Live = true;
        E.dx = Next.px - C.px;
        E.dy = Next.py - C.py;
        E.x0 = E.l0x = C.px;
        E.y0 = E.l0y = C.py;
        E.lx = C.x + d * C.n2x;
        E.ly = C.y + d * C.n2y;
        FPlacedBy.transform(&E.lx, &E.ly);
        E.Join = FFirstPoint[k];
        E.JoinCount = FFirstPoint[k + 1] - FFirstPoint[k];
        if (E.JoinCount == 1) {
            E.x = FCornerPoints[2 * E.Join];
            E.y = FCornerPoints[2 * E.Join + 1];
            E.JoinCount = 0;
        }
    }
}

// While edges move into a bend further than its radius, their ends meet and the edge between
// runs backwards: the outline would loop out past the edges around it. As the straight skeleton
// of the bend does, the edge whose ends meet first is taken out and its neighbours meet instead,
// until no edge runs backwards at the end of the move. Edges beside a join keep their ends.
void TPathBands::TakeOutPassedEdges()
{
    const size_t n = FEdges.size();
    for (TOffsetEdge& E : FEdges)
        E.Vanishes = VanishingPoint(E);
    size_t Live = n;
    double Now = 0;
    while (Live >= 3) {
        size_t e = n;
        for (size_t i = 0; i < n; ++i)
            if (FEdges[i].Live && FEdges[i].Vanishes <= 1 && (e == n || FEdges[i].Vanishes < FEdges[e].Vanishes))
                e = i;
        if (e == n)
            break;
        TOffsetEdge& E = FEdges[e];
        TOffsetEdge &A = FEdges[E.Prev], &B = FEdges[E.Next];
        Now = std::max(Now, E.Vanishes);
        const double Cross = A.dx * B.dy - A.dy * B.dx;
        if (std::fabs(Cross) > BandParallel * std::hypot(A.dx, A.dy) * std::hypot(B.dx, B.dy)) {
            const double s0 = ((B.l0x - A.l0x) * B.dy - (B.l0y - A.l0y) * B.dx) / Cross;
            const double s1 = ((B.lx - A.lx) * B.dy - (B.ly - A.ly) * B.dx) / Cross;
            B.x0 = A.l0x + s0 * A.dx;
            B.y0 = A.l0y + s0 * A.dy;
            B.x = A.lx + s1 * A.dx;
            B.y = A.ly + s1 * A.dy;
        } else {
            // Parallel neighbours: the edge between them has closed up where its ends met.
            B.x0 = B.x = E.x0 + (E.x - E.x0) * Now;
            B.y0 = B.y = E.y0 + (E.y - E.y0) * Now;
        }
        A.Next = E.Next;
        B.Prev = E.Prev;
        E.Live = false;
        --Live;
        A.Vanishes = VanishingPoint(A);
        B.Vanishes = VanishingPoint(B);
    }
    if (Live < 3)
        for (TOffsetEdge& E : FEdges)
            E.Live = false;
}

// The ends of an edge move in straight lines, so its length along its direction does too: it
// vanishes where that length is 0, if it runs backwards at the end.
double TPathBands::VanishingPoint(const TOffsetEdge& E) const
{
    const TOffsetEdge& B = FEdges[E.Next];
    if (!E.Live || E.JoinCount || B.JoinCount)
        return 2;
    const double Before = (B.x0 - E.x0) * E.dx + (B.y0 - E.y0) * E.dy;
    const double After = (B.x - E.x) * E.dx + (B.y - E.y) * E.dy;
    if (!(After < 0))
        return 2;
    return Before <= 0 ? 0 : Before / (Before - After);
}
