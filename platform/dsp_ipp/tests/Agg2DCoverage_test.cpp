#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dsp_ipp/Agg2DCoverage.h"

namespace {

using TCoverageRun = std::tuple<int, int, unsigned, unsigned>; // y, x, length, cover

struct TRunRecorder {
    std::vector<TCoverageRun> Runs;
    int y = 0;
    void Row(int Row) { y = Row; }
    void Run(int x, unsigned Length, unsigned Cover) { Runs.emplace_back(y, x, Length, Cover); }
};

struct TCoverageShape {
    std::vector<double> Points;
    bool Reversed = false;
};

// A rectangle, or the same with a point in the middle of its top side: a polygon the raster
// cannot take for a rectangle, so that its edges are swept.
TCoverageShape Box(double x0, double y0, double x1, double y1, bool Swept = false, bool Reversed = false)
{
    if (Swept)
        return {{x0, y0, (x0 + x1) / 2, y0, x1, y0, x1, y1, x0, y1}, Reversed};
    return {{x0, y0, x1, y0, x1, y1, x0, y1}, Reversed};
}

std::vector<TCoverageRun> Runs(const std::vector<TCoverageShape>& Shapes, const int (&Clip)[4])
{
    TCoverageRaster Raster;
    Raster.ClipBox(Clip[0], Clip[1], Clip[2], Clip[3]);
    for (const TCoverageShape& S : Shapes) {
        Raster.ReverseWinding(S.Reversed);
        Raster.AddPolygon(S.Points.data(), S.Points.size() / 2);
    }
    TRunRecorder Recorder, Again;
    Raster.Paint(Recorder);
    // Each sweep starts afresh from the same polygons.
    Raster.Paint(Again);
    EXPECT_EQ(Again.Runs, Recorder.Runs);
    return Recorder.Runs;
}

} // namespace

// Rectangles on whole pixels are kept out of the sweep: alone, touching, clipped, under other
// shapes, cut by a hole or overlapping, they cover the very runs their swept edges would.
TEST(Agg2DCoverage, PixelRectanglesCoverAsTheirSweptEdges)
{
    const TCoverageShape Triangle{{20, 4, 30, 14, 12, 14}};
    const struct {
        const char* What;
        std::vector<TCoverageShape> Kept, Swept;
        int Clip[4];
    } Cases[] = {
        {"ring of thin sides",
         {Box(0, 0, 40, 1), Box(0, 19, 40, 20), Box(0, 1, 1, 19), Box(39, 1, 40, 19)},
         {Box(0, 0, 40, 1, true), Box(0, 19, 40, 20, true), Box(0, 1, 1, 19, true), Box(39, 1, 40, 19, true)},
         {0, 0, 40, 20}},
        {"touching side by side", {Box(2, 2, 8, 9), Box(8, 4, 15, 12)}, {Box(2, 2, 8, 9, true), Box(8, 4, 15, 12, true)},
         {0, 0, 40, 20}},
        {"clipped on every side", {Box(-5, -3, 50, 4), Box(3, 6, 45, 30)},
         {Box(-5, -3, 50, 4, true), Box(3, 6, 45, 30, true)}, {2, 1, 30, 15}},
        {"under a triangle", {Box(0, 0, 40, 6), Box(25, 10, 40, 12), Triangle},
         {Box(0, 0, 40, 6, true), Box(25, 10, 40, 12, true), Triangle}, {0, 0, 40, 20}},
        {"above and below a triangle", {Box(0, 0, 40, 2), Triangle, Box(0, 12, 40, 20)},
         {Box(0, 0, 40, 2, true), Triangle, Box(0, 12, 40, 20, true)}, {0, 0, 40, 20}},
        {"cut by a hole", {Box(0, 0, 30, 20), Box(5, 5, 10, 10, false, true)},
         {Box(0, 0, 30, 20, true), Box(5, 5, 10, 10, true, true)}, {0, 0, 40, 20}},
        {"in a polygon's hole", {Box(5, 5, 10, 10), Box(0, 0, 30, 20, true), Box(4, 4, 12, 12, true, true)},
         {Box(5, 5, 10, 10, true), Box(0, 0, 30, 20, true), Box(4, 4, 12, 12, true, true)}, {0, 0, 40, 20}},
        {"overlapping", {Box(0, 0, 10, 10), Box(5, 5, 15, 15)}, {Box(0, 0, 10, 10, true), Box(5, 5, 15, 15, true)},
         {0, 0, 40, 20}},
        {"wound against each other", {Box(0, 0, 10, 10), Box(0, 10, 10, 20, false, true)},
         {Box(0, 0, 10, 10, true), Box(0, 10, 10, 20, true, true)}, {0, 0, 40, 20}},
    };
    for (const auto& C : Cases) {
        const std::vector<TCoverageRun> Want = Runs(C.Swept, C.Clip);
        ASSERT_FALSE(Want.empty()) << C.What;
        EXPECT_EQ(Runs(C.Kept, C.Clip), Want) << C.What;
    }
}
