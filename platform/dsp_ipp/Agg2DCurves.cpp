#include "platform/dsp_ipp/Agg2DCurves.h"

#include <algorithm>
#include <cmath>

namespace {

// However large a curve, no more steps than this.
constexpr double CurveMaxSteps = 1024;

// Steps for a curve whose control points' second differences reach Reach: the chords of n equal
// steps stay within Reach x k / n² of a curve of degree d, k = d (d - 1) / 8.
int CurveSteps(double Reach, double k, double Tolerance)
{
    const double n = std::ceil(std::sqrt(Reach * k / Tolerance));
    return n >= 1 ? int(std::min(n, CurveMaxSteps)) : 1; // one for a curve of points not numbers
}

double CurveSecondDifference(double x0, double y0, double x1, double y1, double x2, double y2)
{
    const double dx = x0 - 2 * x1 + x2, dy = y0 - 2 * y1 + y2;
    return std::sqrt(dx * dx + dy * dy);
}

// The points after the first of p0 + t (c + t (b + t a)), t in n equal steps, the last one exact.
void AddCurveSteps(agg::path_storage& Flat, int n, double x0, double y0, double ax, double ay, double bx,
                   double by, double cx, double cy, double xn, double yn)
{
    const double h = 1.0 / n, h2 = h * h, h3 = h2 * h;
    double x = x0, y = y0;
    double dx = ax * h3 + bx * h2 + cx * h, dy = ay * h3 + by * h2 + cy * h;
    double ddx = 6 * ax * h3 + 2 * bx * h2, ddy = 6 * ay * h3 + 2 * by * h2;
    const double dddx = 6 * ax * h3, dddy = 6 * ay * h3;
    for (int i = 1; i < n; ++i) {
        x += dx;
        y += dy;
        dx += ddx;
        dy += ddy;
        ddx += dddx;
        ddy += dddy;
        Flat.line_to(x, y);
    }
    Flat.line_to(xn, yn);
}

} // namespace

void FlattenCurves(const agg::path_storage& Path, double Tolerance, agg::path_storage& Flat)
{
    Flat.remove_all();
    // Curves start where the last command left off, as AGG's converter has it.
    double LastX = 0, LastY = 0;
    const unsigned Count = Path.total_vertices();
    for (unsigned i = 0; i < Count; ++i) {
        double x, y;
        const unsigned Cmd = Path.vertex(i, &x, &y);
        if (Cmd == agg::path_cmd_curve3 && i + 1 < Count) {
            double x2, y2;
            Path.vertex(++i, &x2, &y2);
            const int n = CurveSteps(CurveSecondDifference(LastX, LastY, x, y, x2, y2), 0.25, Tolerance);
            // p0 + t (2 (p1 - p0) + t (p0 - 2 p1 + p2))
            AddCurveSteps(Flat, n, LastX, LastY, 0, 0, LastX - 2 * x + x2, LastY - 2 * y + y2, 2 * (x - LastX),
                          2 * (y - LastY), x2, y2);
            x = x2;
            y = y2;
        } else if (Cmd == agg::path_cmd_curve4 && i + 2 < Count) {
            double x2, y2, x3, y3;
            Path.vertex(++i, &x2, &y2);
            Path.vertex(++i, &x3, &y3);
            const double Reach = std::max(CurveSecondDifference(LastX, LastY, x, y, x2, y2),
                                          CurveSecondDifference(x, y, x2, y2, x3, y3));
            const int n = CurveSteps(Reach, 0.75, Tolerance);
            AddCurveSteps(Flat, n, LastX, LastY, 3 * (x - x2) + x3 - LastX, 3 * (y - y2) + y3 - LastY,
                          3 * (LastX - 2 * x + x2), 3 * (LastY - 2 * y + y2), 3 * (x - LastX), 3 * (y - LastY), x3,
                          y3);
            x = x3;
            y = y3;
        } else if (agg::is_move_to(Cmd)) {
            Flat.move_to(x, y);
        } else if (agg::is_end_poly(Cmd)) {
            Flat.end_poly(Cmd & agg::path_flags_mask);
        } else {
            // Lines, and a curve cut short by the path's end: a line to where it got.
            Flat.line_to(x, y);
        }
        LastX = x;
        LastY = y;
    }
}
