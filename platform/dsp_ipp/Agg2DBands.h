#pragma once
// The bands of lineWidthEx: the area between two outlines of each closed polygon of a path, one
// a gap outside it and one a width further in, filled as one region. The outlines come straight
// from the flattened vertices: each is moved along its corner's mitre, and joins are made only
// where a corner is sharp enough to show one. The corners' normals are worked out once a path,
// for all the bands drawn with it.
#include <agg_math_stroke.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <vector>

class TCoverageRaster;

class TPathBands {
public:
    // The polygons of a flattened path, every subpath taken as closed.
    void SetPath(agg::path_storage& Flat);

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
        bool Sharp;                // a mitre longer than four times the distance: bevelled
    };
    struct TPolygon {
        size_t First, Count;
        bool Clockwise; // on the screen, y down
    };

    void AddCorners(const double* Points, size_t Count);
    void Place(const agg::trans_affine& Transform);
    void AddOutline(TCoverageRaster& Raster, const TPolygon& P, double d, double Middle, double Side,
                    agg::line_join_e Join, double ApproximationScale);

    std::vector<TCorner> FCorners;
    agg::trans_affine FPlacedBy; // the transform the corners' screen points follow
    bool FPlaced = false;
    std::vector<TPolygon> FPolygons;
    std::vector<double> FRead, FOutline; // x, y of the polygon being read, of the outline being made
    std::vector<agg::point_d> FPoints;   // of the polygon being read, each a corner
};
