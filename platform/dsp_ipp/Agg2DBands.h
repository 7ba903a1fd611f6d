#pragma once
// The bands of lineWidthEx: the area between two outlines of each closed polygon of a path, one
// a gap outside it and one a width further in, filled as one region. The outlines come straight
// from the flattened vertices: each is moved along its corner's mitre, and joins are made only
// where a corner is sharp enough to show one. Where an outline moves further into a bend than
// the bend's radius, the edges whose ends meet on the way are taken out in the order they meet,
// so that it stays within the polygon. The corners' normals are worked out once a path, for all
// the bands drawn with it.
#include <agg_math_stroke.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <vector>

class TCoverageRaster;

class TPathBands {
public:
    // The polygons of a flattened path, every subpath taken as closed; points closer than
    // PointTolerance to the one before are left out.
    void SetPath(agg::path_storage& Flat, double PointTolerance);

    // The band from OuterGap outside the polygons (inside when negative) to Width further in,
    // through the transform. Join shapes the corners a centred line Width wide along the band's
    // middle would round or bevel (its side away from the turn); the other side is mitred.
    // Curves of round joins keep within 1/(8 ApproximationScale) of the circle.
    void AddBand(TCoverageRaster& Raster, const agg::trans_affine& Transform, double OuterGap, double Width,
                 agg::line_join_e Join, double ApproximationScale);
    // The area of each polygon moved in by Inset (out when negative), mitred, through the transform.
    void AddInset(TCoverageRaster& Raster, const agg::trans_affine& Transform, double Inset,
                  double ApproximationScale);

private:
    struct TCorner {
        double x, y;
        double n1x, n1y, n2x, n2y; // outward normals of the edges before and after
        double mx, my;             // the mitre: moving x, y by d times it moves both edges by d
        double px, py, pmx, pmy;   // the point and its mitre on the screen
        double Cos;                // of the turn
        bool Convex;               // turning the polygon's way round
        bool Sharp;                // a mitre longer than four times the distance: bevelled outside
    };
    // An edge of an outline being made, on the screen. While the edge's line moves from the
    // polygon's (through l0x, l0y) to the outline's (through lx, ly), its start moves in a
    // straight line from x0, y0 to x, y.
    struct TOffsetEdge {
        double x0, y0, x, y;
        double l0x, l0y, lx, ly;
        double dx, dy; // the direction
        size_t Prev, Next;
        size_t Join, JoinCount; // points of a join at the start, in FCornerPoints; none: x, y
        double Vanishes;        // the share of the move at which its ends meet; above 1: never
        bool Live;
    };
    struct TPolygon {
        size_t First, Count;
        bool Clockwise; // on the screen, y down
    };

    void AddCorners(const double* Points, size_t Count, double PointTolerance);
    void Place(const agg::trans_affine& Transform);
    void AddOutline(TCoverageRaster& Raster, const TPolygon& P, double d, double Middle, double Side,
                    agg::line_join_e Join, double ApproximationScale);
    bool MoveCorners(const TPolygon& P, double d, double Middle, double Side, agg::line_join_e Join,
                     double ApproximationScale);
    void MakeEdges(const TPolygon& P, double d);
    void TakeOutPassedEdges();
    double VanishingPoint(const TOffsetEdge& E) const;

    std::vector<TCorner> FCorners;
    agg::trans_affine FPlacedBy; // the transform the corners' screen points follow
    bool FPlaced = false;
    std::vector<TPolygon> FPolygons;
    std::vector<double> FRead, FOutline; // x, y of the polygon being read, of the outline being made
    std::vector<agg::point_d> FPoints;   // of the polygon being read, each a corner
    std::vector<size_t> FFirstPoint;     // of each corner of the outline being made, and the end
    std::vector<double> FCornerPoints;   // x, y of its corners' points, while edges are taken out
    std::vector<TOffsetEdge> FEdges;     // of the outline being made, while edges are taken out
};
