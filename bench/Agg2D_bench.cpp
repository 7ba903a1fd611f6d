// The vector canvas against cairo drawing the same paths into the same bitmap memory (an ARGB32
// image surface is premultiplied BGRA, like our 32-bit bitmaps): random cubic shapes, a linear
// gradient and a rounded button outline.
#include <cmath>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/FrameSpecs.h"
#include "bench/CairoTarget.h"
#include "bench/RatioReporter.h"

namespace {

// The same size as the bitmap that Target() makes; the random centres are placed by it.
constexpr int32_t W = 1920, H = 1080;

// 10,000 closed paths of 8 cubic segments, each within 80 pixels of a random centre.
struct TCubicPath {
    // The start point; each row of P then holds x and y of the two control points and of the end
    // point, in the order both curve calls take them.
    double X0, Y0;
    double P[8][6];
};

// Generates the shapes once from a fixed seed, so both libraries draw identical paths and runs can
// be compared.
const std::vector<TCubicPath>& Paths()
{
    static const std::vector<TCubicPath> P = [] {
        std::vector<TCubicPath> V(10000);
        uint32_t s = 7;
        auto Next = [&s] {
            // A linear congruential generator that relies on unsigned wrap-around at 32 bits. Its
            // low bits repeat after short periods, so the next line drops 8 of them and scales the
            // rest to 0 up to but not including 1. The first step from 7 gives 1,025,555,898,
            // which becomes about 0.2388 and a first cx of about 500.
            s = s * 1664525u + 1013904223u;
            return double(s >> 8) / 16777216.0;
        };
        for (TCubicPath& Path : V) {
            // Centres stay 80 pixels from the edges and points lie at most 40 from the centre on
            // each axis, so no shape reaches the border and clipping plays no part in the
            // comparison.
            const double cx = 80 + Next() * (W - 160), cy = 80 + Next() * (H - 160);
            Path.X0 = cx + 80 * (Next() - 0.5);
            Path.Y0 = cy + 80 * (Next() - 0.5);
            for (auto& Segment : Path.P)
                for (int k = 0; k < 6; ++k)
                    Segment[k] = (k % 2 ? cy : cx) + 80 * (Next() - 0.5);
        }
        return V;
    }();
    return P;
}

void BM_CubicPaths(benchmark::State& State)
{
    TAgg2D& A = Target().Agg2D();
    A.noLine();
    // Alpha 0xCC is 204 / 255 = 0.8, and the colour bytes are 0.2, 0.4 and 0.6 of 255: the source
    // that CairoOn sets for the other side.
    A.fillColor(0xCC336699);
    for (auto _ : State) {
        for (const TCubicPath& Path : Paths()) {
            // Starts each shape from an empty path, so that it is filled by itself.
            A.resetPath();
            A.moveTo(Path.X0, Path.Y0);
            for (const auto& S : Path.P)
                A.cubicCurveTo(S[0], S[1], S[2], S[3], S[4], S[5]);
            A.closePolygon();
            A.drawPath(TAgg2D::FillOnly);
        }
        benchmark::ClobberMemory();
    }
}

void BM_CairoCubicPaths(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target(), 0.8);
    for (auto _ : State) {
        for (const TCubicPath& Path : Paths()) {
            cairo_move_to(Cr, Path.X0, Path.Y0);
            for (const auto& S : Path.P)
                cairo_curve_to(Cr, S[0], S[1], S[2], S[3], S[4], S[5]);
            cairo_close_path(Cr);
            // cairo_fill also clears the path, so the next shape needs no reset.
            cairo_fill(Cr);
        }
        // Makes cairo finish any pending drawing to the bitmap's memory while the clock still
        // runs.
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    // CairoOn has already given up its own reference to the surface, so destroying the context
    // frees the surface too; the bitmap remains.
    cairo_destroy(Cr);
}

void BM_LinearGradient(benchmark::State& State)
{
    TDIB& B = Target();
    TAgg2D& A = B.Agg2D();
    A.noLine();
    for (auto _ : State) {
        // The vector runs straight down from y = 100 to y = 140, the height of the rectangle.
        // Geometry and colours are set in each iteration because the cairo side builds its pattern
        // anew each time.
        A.linearGradient(100, 100, 100, 140, TAgg2D::FillGradient);
        B.Agg2D_Gradient(0xFF4080C0, 0xFF102030, 0, 0, TAgg2D::FillGradient);
        // These are two corners, whereas cairo_rectangle takes a width and height: 100 to 400 and
        // 100 to 140 match its 300 and 40.
        A.rectangle(100, 100, 400, 140);
        benchmark::ClobberMemory();
    }
}

void BM_CairoLinearGradient(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    for (auto _ : State) {
        cairo_pattern_t* G = cairo_pattern_create_linear(100, 100, 100, 140);
        cairo_pattern_add_color_stop_rgba(G, 0, 0x40 / 255.0, 0x80 / 255.0, 0xC0 / 255.0, 1);
        cairo_pattern_add_color_stop_rgba(G, 1, 0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0, 1);
        cairo_set_source(Cr, G);
        cairo_rectangle(Cr, 100, 100, 300, 40);
        cairo_fill(Cr);
        // The context keeps its own reference to the pattern while it is the source, so this gives
        // up the loop's reference without ending the pattern early; the next cairo_set_source
        // releases it.
        cairo_pattern_destroy(G);
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

TFrameSpecs ButtonSpecs()
{
    TFrameSpecs S;
    // Edges at half pixels make both libraries compute partial coverage along the straight sides
    // as well. The size is 60 x 20, as the ratio's label says.
    S.R = {300.5f, 200.5f, 360.5f, 220.5f};
    S.Width = S.Height = {6, 6, 6, 6};
    S.Style = {FC_Rounded, FC_Rounded, FC_Rounded, FC_Rounded};
    return S;
}

void BM_ButtonOutline(benchmark::State& State)
{
    TDIB& B = Target();
    TAgg2D& A = B.Agg2D();
    A.fillColor(0xFF6080A0);
    const TFrameSpecs S = ButtonSpecs();
    for (auto _ : State) {
        // Building the outline is timed together with filling it, since cairo also gets its path
        // afresh in each iteration.
        B.CreateButtonPath(S);
        A.drawPath(TAgg2D::FillOnly);
        benchmark::ClobberMemory();
    }
}

void BM_CairoButtonOutline(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    // c is how far a control point lies from its arc's end for a cubic to approximate a quarter
    // circle: 6 * 0.55228475 = 3.3137. The first corner thus runs from (300.5, 206.5) through
    // controls (300.5, 203.186) and (303.186, 200.5) to (306.5, 200.5).
    const double L = 300.5, T = 200.5, R = 360.5, Bt = 220.5, r = 6, c = r * (1 - 0.44771525);
    for (auto _ : State) {
        cairo_move_to(Cr, L, T + r);
        cairo_curve_to(Cr, L, T + r - c, L + r - c, T, L + r, T);
        cairo_line_to(Cr, R - r, T);
        cairo_curve_to(Cr, R - r + c, T, R, T + r - c, R, T + r);
        cairo_line_to(Cr, R, Bt - r);
        cairo_curve_to(Cr, R, Bt - r + c, R - r + c, Bt, R - r, Bt);
        cairo_line_to(Cr, L + r, Bt);
        cairo_curve_to(Cr, L + r - c, Bt, L, Bt - r + c, L, Bt - r);
        cairo_close_path(Cr);
        cairo_fill(Cr);
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

} // namespace

// Ours and cairo's are registered in pairs under plain names, which the ratios in main look up
// letter for letter; a renamed function needs its string changed too.
BENCHMARK(BM_CubicPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoCubicPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearGradient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoLinearGradient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonOutline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoButtonOutline)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Selects CPU time for the ratios; all the drawing compared here is called from this one
    // thread.
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("cubic paths", "BM_CubicPaths", "BM_CairoCubicPaths");
    Reporter.PrintRatio("linear gradient 300 x 40", "BM_LinearGradient", "BM_CairoLinearGradient");
    Reporter.PrintRatio("rounded button 60 x 20", "BM_ButtonOutline", "BM_CairoButtonOutline");
    benchmark::Shutdown();
    return 0;
}
