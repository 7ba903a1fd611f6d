#pragma once
// The polygons of an AGG vertex source one after another, every subpath taken as closed: what
// the canvas's rasterizer and its bands read of a path.
#include <agg_basics.h>

#include <cstddef>
#include <vector>

// Polygon(Points, Count) for each polygon, its Count points' x and y after each other; Points is
// the room they are gathered in.
template <class TVertexSource, class TPolygon>
void ForEachPolygon(TVertexSource& Source, std::vector<double>& Points, TPolygon Polygon)
{
    const auto Gathered = [&] {
        if (!Points.empty())
            Polygon(Points.data(), Points.size() / 2);
        Points.clear();
    };
    Points.clear();
    Source.rewind(0);
    double x, y;
    unsigned Cmd;
    while (!agg::is_stop(Cmd = Source.vertex(&x, &y))) {
        if (agg::is_move_to(Cmd))
            Gathered();
        if (agg::is_vertex(Cmd)) {
            Points.push_back(x);
            Points.push_back(y);
        } else if (agg::is_end_poly(Cmd)) {
            Gathered();
        }
    }
    Gathered();
}
