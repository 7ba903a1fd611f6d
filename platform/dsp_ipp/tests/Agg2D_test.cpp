/*
 * Draws with TAgg2D into plain pixel vectors and checks what lands there, either against areas and
 * colours worked out by hand or against cairo drawing the same shape into a second vector.
 * TAggTarget ties a canvas to its pixels, and the tests read those pixels directly after each draw
 * call, with no step in between to fetch a result. Canvas settings such as colours, line widths,
 * blend mode, clip and path stay in force between calls, so a test sets them before drawing and
 * some rely on them lasting. Comparisons with cairo allow small differences at edges, since two
 * rasterizers round coverage differently.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dsp_ipp/Agg2D.h"

namespace {

// The canvas comes from AggCreateInstance and is ended through its own DestroyObject, so the
// pointer needs this deleter instead of a plain delete. It also frees the canvas when an ASSERT
// leaves a test early.
struct TCanvasDeleter {
    void operator()(TAgg2D* A) const { A->DestroyObject(); }
};
using TCanvasPtr = std::unique_ptr<TAgg2D, TCanvasDeleter>;

// Premultiplied 32-bit pixels (0xAARRGGBB as numbers) with a canvas on them.
struct TAggTarget {
    int32_t W, H;
    // The canvas paints straight into this storage, so the vector must not be resized while
    // attached. Being declared before Canvas, it is destroyed after it.
    std::vector<uint32_t> Pixels;
    TCanvasPtr Canvas{AggCreateInstance()};

    TAggTarget(int32_t AW, int32_t AH, uint32_t Background = 0) : W(AW), H(AH), Pixels(size_t(AW * AH), Background)
    {
        // The last argument is the distance between rows in bytes, four per pixel, and not in
        // pixels.
        Canvas->attach(reinterpret_cast<uint8_t*>(Pixels.data()), uint32_t(W), uint32_t(H), W * 4);
    }
    uint32_t At(int32_t x, int32_t y) const { return Pixels[size_t(y * W + x)]; }
    int32_t Alpha(int32_t x, int32_t y) const { return int32_t(At(x, y) >> 24); }
    // Adds up alpha as fractions of a pixel. With opaque paint on a transparent background this is
    // the painted area: a whole pixel counts 1 and a half covered one about 0.5. With translucent
    // paint or an opaque background it is no area.
    double CoverageSum() const
    {
        double Sum = 0;
        for (uint32_t P : Pixels)
            Sum += (P >> 24) / 255.0;
        return Sum;
    }
};

// Channel k counts from the lowest byte: 0 is blue, 1 green, 2 red and 3 alpha.
int32_t AggChannel(uint32_t P, int k) { return int32_t(P >> (8 * k) & 255); }

// Premultiplied pixels never hold more colour than alpha.
void ExpectAggPremultiplied(const TAggTarget& T)
{
    for (size_t i = 0; i < T.Pixels.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_LE(AggChannel(T.Pixels[i], k), AggChannel(T.Pixels[i], 3)) << "pixel " << i;
}

// Makes the ellipse from a unit circle under a scaled matrix. The path is not part of the state
// cairo saves, so it survives cairo_restore and the caller fills it with the matrix back as it
// was.
void CairoEllipse(cairo_t* Cr, double cx, double cy, double rx, double ry)
{
    cairo_save(Cr);
    cairo_translate(Cr, cx, cy);
    cairo_scale(Cr, rx, ry);
    cairo_arc(Cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(Cr);
}

} // namespace

TEST(Agg2D, FilledCircleCoversItsArea)
{
    // No fill colour is set, so the sum equals the area only because a new canvas fills with
    // opaque paint. The tolerance is half a percent: 314.16 give or take 1.57 for radius 10. The
    // centre is off the pixel grid, so the edge is made of partly covered pixels.
    for (double r : {10.0, 17.3, 40.0}) {
        TAggTarget T(100, 100);
        T.Canvas->noLine();
        T.Canvas->resetPath();
        T.Canvas->addEllipse(50.25, 49.6, r, r, TAgg2D::CW);
        T.Canvas->drawPath(TAgg2D::FillOnly);
        EXPECT_NEAR(T.CoverageSum(), M_PI * r * r, 0.005 * M_PI * r * r) << r;
        ExpectAggPremultiplied(T);
    }
}

TEST(Agg2D, FillsMatchCairosInTheSameMemory)
{
    // Each path drawn by both through the same calls.
    struct TPathCase {
        const char* Name;
        std::function<void(TAgg2D&)> Ours;
        std::function<void(cairo_t*)> Cairo;
        // Cases that give no size use these; the two large ones pass 700 and 300.
        int32_t W = 80, H = 64;
    };
    const TPathCase Cases[] = {
        {"disc", [](TAgg2D& A) { A.addEllipse(40.3, 30.7, 22.5, 14.2, TAgg2D::CW); },
         [](cairo_t* Cr) { CairoEllipse(Cr, 40.3, 30.7, 22.5, 14.2); }},
        {"curves",
         [](TAgg2D& A) {
             A.moveTo(5.5, 50);
             A.cubicCurveTo(10, 2, 60, 8, 75.2, 40.4);
             // As a cubic this curve has its control points two thirds of the way from each end to
             // (50, 70): from (75.2, 40.4) that gives (58.4, 60.13), which is what the cairo side
             // computes.
             A.quadricCurveTo(50, 70, 20.7, 55);
             A.closePolygon();
         },
         [](cairo_t* Cr) {
             cairo_move_to(Cr, 5.5, 50);
             cairo_curve_to(Cr, 10, 2, 60, 8, 75.2, 40.4);
             // The quadratic as its cubic.
             cairo_curve_to(Cr, 75.2 + 2.0 / 3 * (50 - 75.2), 40.4 + 2.0 / 3 * (70 - 40.4),
                            20.7 + 2.0 / 3 * (50 - 20.7), 55 + 2.0 / 3 * (70 - 55), 20.7, 55);
             cairo_close_path(Cr);
         }},
        {"slanted polygon",
         [](TAgg2D& A) {
             A.moveTo(10.25, 10.8);
             A.lineTo(70.6, 18.1);
             A.lineTo(44.4, 58.3);
             A.horLineTo(12.1);
             A.closePolygon();
         },
         [](cairo_t* Cr) {
             cairo_move_to(Cr, 10.25, 10.8);
             cairo_line_to(Cr, 70.6, 18.1);
             cairo_line_to(Cr, 44.4, 58.3);
             cairo_line_to(Cr, 12.1, 58.3);
             cairo_close_path(Cr);
         }},
        // Wider and taller than one sweep of rows, and beyond the store on three sides.
        {"large disc beyond the edges", [](TAgg2D& A) { A.addEllipse(560.4, 150.3, 230.2, 190.6, TAgg2D::CCW); },
         [](cairo_t* Cr) { CairoEllipse(Cr, 560.4, 150.3, 230.2, 190.6); }, 700, 300},
        {"polygon beyond the left and bottom",
         [](TAgg2D& A) {
             A.moveTo(-40.5, 20.2);
             A.lineTo(650.3, 60.7);
             A.lineTo(90.1, 340.6);
             A.closePolygon();
         },
         [](cairo_t* Cr) {
             cairo_move_to(Cr, -40.5, 20.2);
             cairo_line_to(Cr, 650.3, 60.7);
             cairo_line_to(Cr, 90.1, 340.6);
             cairo_close_path(Cr);
         },
         700, 300},
    };
    // Both colours are opaque, so a wholly covered pixel holds exactly the paint and an untouched
    // one exactly the background. That makes the strict comparison away from edges possible.
    const uint32_t Background = 0xFF204060, Color = 0xFFE0C010;
    for (const TPathCase& Case : Cases) {
        TAggTarget Ours(Case.W, Case.H, Background), Theirs(Case.W, Case.H, Background);
        Ours.Canvas->noLine();
        Ours.Canvas->fillColor(Color);
        Ours.Canvas->resetPath();
        Case.Ours(*Ours.Canvas);
        Ours.Canvas->drawPath(TAgg2D::FillOnly);

        // CAIRO_FORMAT_ARGB32 is premultiplied with alpha in the top byte of a native 32-bit
        // number, the layout TAggTarget uses, so both pixel vectors can be compared as they are.
        // The canvas belonging to Theirs stays unused.
        cairo_surface_t* S = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Theirs.Pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, Theirs.W, Theirs.H, Theirs.W * 4);
        cairo_t* Cr = cairo_create(S);
        // Cairo's curves as close to the true ones as ours, large ones too.
        cairo_set_tolerance(Cr, 0.01);
        cairo_set_source_rgba(Cr, 0xE0 / 255.0, 0xC0 / 255.0, 0x10 / 255.0, 1);
        Case.Cairo(Cr);
        cairo_fill(Cr);
        cairo_destroy(Cr);
        // Dropping the last reference finishes the surface, so cairo's drawing is complete in
        // Theirs.Pixels before the loop below reads it.
        cairo_surface_destroy(S);

        double DiffSum = 0;
        int32_t Painted = 0;
        for (int32_t y = 0; y < Ours.H; ++y)
            for (int32_t x = 0; x < Ours.W; ++x) {
                const uint32_t P = Ours.At(x, y), Q = Theirs.At(x, y);
                // Counts our own pixels, so a canvas that painted nothing fails the check for more
                // than 500 below.
                Painted += P != Background;
                // Inside or outside the shape where cairo's 3 x 3 neighbourhood is one colour.
                bool Interior = true;
                for (int32_t j = std::max(y - 1, 0); j <= std::min(y + 1, Ours.H - 1); ++j)
                    for (int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, Ours.W - 1); ++i)
                        Interior &= Theirs.At(i, j) == Q;
                for (int k = 0; k < 4; ++k) {
                    const int32_t d = std::abs(AggChannel(P, k) - AggChannel(Q, k));
                    DiffSum += d;
                    if (Interior)
                        ASSERT_EQ(d, 0) << Case.Name << " at " << x << "," << y;
                    else
                        ASSERT_LE(d, 16) << Case.Name << " at " << x << "," << y;
                }
            }
        EXPECT_GT(Painted, 500) << Case.Name;
        // The average over all channels catches a small error along the whole outline that stays
        // within the limit of 16 for each pixel.
        EXPECT_LT(DiffSum / (Ours.W * Ours.H * 4), 1.0) << Case.Name;
        ExpectAggPremultiplied(Ours);
    }
}

namespace {

// The compositing operations on premultiplied values 0..1: the colour channel and the alpha.
struct TAggBlendResult {
    double C, A;
};
using TAggBlendFormula = TAggBlendResult (*)(double Sc, double Sa, double Dc, double Da);

// Separable blend modes: B of the straight colours, combined the standard way.
template <double (*B)(double cs, double cb)> TAggBlendResult Separable(double Sc, double Sa, double Dc, double Da)
{
    // Divides out the alpha, taking 0 for a transparent side to avoid dividing by zero. Multiply
    // with Sc 0.5, Sa 1, Dc 0.25 and Da 0.5 has cs and cb both 0.5, so the colour is 0.25 + 0 +
    // 0.5 * 0.25 = 0.375 and the alpha 1.
    const double cs = Sa > 0 ? Sc / Sa : 0, cb = Da > 0 ? Dc / Da : 0;
    return {Sc * (1 - Da) + Dc * (1 - Sa) + Sa * Da * B(cs, cb), Sa + Da - Sa * Da};
}
double BMultiply(double cs, double cb) { return cs * cb; }
double BScreen(double cs, double cb) { return cs + cb - cs * cb; }
// The source decides: up to 0.5 it multiplies with the source doubled, above that it screens with
// the rest. Both give cb at exactly 0.5, so there is no jump. Overlay is the same with the roles
// swapped, so there the destination decides.
double BHardLight(double cs, double cb) { return cs <= 0.5 ? 2 * cs * cb : BScreen(2 * cs - 1, cb); }
double BOverlay(double cs, double cb) { return BHardLight(cb, cs); }
double BDarken(double cs, double cb) { return std::min(cs, cb); }
double BLighten(double cs, double cb) { return std::max(cs, cb); }
// The order of the tests matters: a black destination stays black even under a full source, and
// only then does cs >= 1 keep the division from reaching zero. For example cs 0.5 and cb 0.3 give
// 0.6.
double BDodge(double cs, double cb) { return cb == 0 ? 0 : cs >= 1 ? 1 : std::min(1.0, cb / (1 - cs)); }
// The mirror of the dodge: a white destination stays white even under a black source, and the
// second test guards the division by cs. With cs 0.5 and cb 0.8 the result is 1 - 0.2 / 0.5 = 0.6.
double BBurn(double cs, double cb) { return cb >= 1 ? 1 : cs <= 0 ? 0 : 1 - std::min(1.0, (1 - cb) / cs); }
double BSoftLight(double cs, double cb)
{
    if (cs <= 0.5)
        return cb - (1 - 2 * cs) * cb * (1 - cb);
    // The two branches meet at cb = 0.25, where the polynomial gives ((4 - 12) * 0.25 + 4) * 0.25
    // = 0.5, the same as the square root.
    const double D = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
    return cb + (2 * cs - 1) * (D - cb);
}
double BDifference(double cs, double cb) { return std::fabs(cs - cb); }
double BExclusion(double cs, double cb) { return cs + cb - 2 * cs * cb; }

TAggBlendResult AggOver(double Sc, double Sa, double Dc, double Da) { return {Sc + Dc * (1 - Sa), Sa + Da * (1 - Sa)}; }

// Indexed by the number given to blendMode, so the order of the entries is what ties a formula to
// its mode. Entries 7 and 8 are source out and destination out, 9 and 10 source atop and
// destination atop.
const TAggBlendFormula AggBlendFormulas[] = {
    [](double, double, double, double) { return TAggBlendResult{0, 0}; },          // 0 clear
    [](double Sc, double Sa, double, double) { return TAggBlendResult{Sc, Sa}; },  // 1 source
    [](double, double, double Dc, double Da) { return TAggBlendResult{Dc, Da}; },  // 2 destination
    AggOver,                                                                          // 3 source over
    [](double Sc, double Sa, double Dc, double Da) { return AggOver(Dc, Da, Sc, Sa); }, // 4 destination over
    [](double Sc, double Sa, double, double Da) { return TAggBlendResult{Sc * Da, Sa * Da}; },   // 5 source in
    [](double, double Sa, double Dc, double Da) { return TAggBlendResult{Dc * Sa, Da * Sa}; },   // 6 destination in
    [](double Sc, double Sa, double, double Da) { return TAggBlendResult{Sc * (1 - Da), Sa * (1 - Da)}; }, // 7
    [](double, double Sa, double Dc, double Da) { return TAggBlendResult{Dc * (1 - Sa), Da * (1 - Sa)}; }, // 8
    [](double Sc, double Sa, double Dc, double Da) { return TAggBlendResult{Sc * Da + Dc * (1 - Sa), Da}; }, // 9
    [](double Sc, double Sa, double Dc, double Da) { return TAggBlendResult{Dc * Sa + Sc * (1 - Da), Sa}; }, // 10
    [](double Sc, double Sa, double Dc, double Da) {
        // Each side shows only where the other is absent. The alpha is Sa * (1 - Da) + Da * (1 -
        // Sa) multiplied out: two halves give 0.5, two opaque sides give 0.
        return TAggBlendResult{Sc * (1 - Da) + Dc * (1 - Sa), Sa + Da - 2 * Sa * Da};
    }, // 11 xor
    [](double Sc, double Sa, double Dc, double Da) {
        // Colour and alpha are each cut off at 1, because the plain sum of two opaque pixels would
        // be 2.
        return TAggBlendResult{std::min(Sc + Dc, 1.0), std::min(Sa + Da, 1.0)};
    },                       // 12 plus
    AggOver,                    // 13 minus: plain alpha blending here
    Separable<BMultiply>,    // 14
    Separable<BScreen>,      // 15
    Separable<BOverlay>,     // 16
    Separable<BDarken>,      // 17
    Separable<BLighten>,     // 18
    Separable<BDodge>,       // 19
    Separable<BBurn>,        // 20
    Separable<BHardLight>,   // 21
    Separable<BSoftLight>,   // 22
    Separable<BDifference>,  // 23
    Separable<BExclusion>,   // 24
    AggOver, AggOver, AggOver, AggOver,  // 25 contrast, 26 invert, 27 invert RGB: plain alpha blending; 28 plain
};

// Scales each colour by alpha and rounds to nearest, leaving alpha alone: 0x80FF8020 becomes
// 0x80804010, as 255, 128 and 32 times 128 / 255 round to 128, 64 and 16.
uint32_t AggPremultiplied(uint32_t Straight)
{
    const uint32_t a = Straight >> 24;
    uint32_t P = a << 24;
    for (int k = 0; k < 3; ++k)
        P |= uint32_t(std::lround((Straight >> (8 * k) & 255) * a / 255.0)) << (8 * k);
    return P;
}

} // namespace

TEST(Agg2D, BlendModesFollowTheirOperations)
{
    const uint32_t Destinations[] = {0x00000000, 0xFF808080, 0xFF10E0F0, 0x80402010, 0xC0B06030, 0xFFFFFFFF,
                                     0xFF000000};
    const uint32_t Sources[] = {0xFFC03090, 0x80FF8020, 0xFF5A5A5A};
    const int32_t N = int32_t(std::size(Destinations));
    // Goes two past the table on purpose: 29 and 30 are looked up as entry 28, so unknown modes
    // are expected to blend plainly.
    for (int32_t Mode = 0; Mode <= 30; ++Mode)
        for (uint32_t Source : Sources) {
            // One pixel for each destination, all wholly covered by a single rectangle, so
            // coverage plays no part and only the blend formula is measured.
            TAggTarget T(N, 1);
            for (int32_t i = 0; i < N; ++i)
                T.Pixels[size_t(i)] = Destinations[i];
            T.Canvas->blendMode(Mode);
            T.Canvas->noLine();
            T.Canvas->fillColor(Source);
            T.Canvas->rectangle(0, 0, N, 1);
            const uint32_t S = AggPremultiplied(Source);
            const TAggBlendFormula Formula = AggBlendFormulas[std::min(Mode, 28)];
            for (int32_t i = 0; i < N; ++i) {
                const uint32_t D = Destinations[i];
                // This AGG's soft light agrees with the standard formula for opaque pixels only.
                if (Mode == 22 && ((S >> 24) != 255 || (D >> 24) != 255))
                    continue;
                const double Sa = AggChannel(S, 3) / 255.0, Da = AggChannel(D, 3) / 255.0;
                // The colours are passed as 0 because no formula's alpha depends on them.
                const double ExpectedA = Formula(0, Sa, 0, Da).A * 255;
                EXPECT_NEAR(T.Alpha(i, 0), ExpectedA, 1.01) << "mode " << Mode << " dest " << i;
                for (int k = 0; k < 3; ++k) {
                    // The upper bound follows the expected alpha, since a premultiplied pixel
                    // can't hold more colour than alpha; the half allows for rounding.
                    const double Expected =
                        std::clamp(Formula(AggChannel(S, k) / 255.0, Sa, AggChannel(D, k) / 255.0, Da).C * 255, 0.0,
                                   ExpectedA + 0.5);
                    EXPECT_NEAR(AggChannel(T.At(i, 0), k), Expected, 1.51)
                        << "mode " << Mode << " source " << std::hex << Source << " dest " << D << " channel " << k;
                }
            }
            ExpectAggPremultiplied(T);
        }
}

TEST(Agg2D, CopyModeReplacesThePixelsUnderTheShapeByCoverage)
{
    const uint32_t Destinations[] = {0x00000000, 0xFFFFFFFF, 0xFF10E0F0, 0x80402010};
    const uint32_t Source = 0x80FF8020;
    const uint32_t S = AggPremultiplied(Source);
    for (uint32_t D : Destinations) {
        TAggTarget T(8, 4, D);
        T.Canvas->blendMode(TAgg2D::BlendCopy);
        T.Canvas->noLine();
        T.Canvas->fillColor(Source);
        // Columns 1 to 4 wholly covered, column 5 half.
        T.Canvas->rectangle(1, 0, 5.5, 4);
        EXPECT_EQ(T.At(0, 1), D);
        EXPECT_EQ(T.At(6, 1), D);
        // Equality with S shows replacement and not blending: over 0xFFFFFFFF plain blending would
        // leave alpha 255, while the copy leaves 0x80.
        for (int32_t x = 1; x < 5; ++x)
            EXPECT_EQ(T.At(x, 1), S) << std::hex << "over " << D;
        // At half coverage the result lies midway between old and new pixel in every channel,
        // alpha included: over 0xFFFFFFFF the alpha is near (128 + 255) / 2 = 191.5.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(AggChannel(T.At(5, 1), k), (AggChannel(S, k) + AggChannel(D, k)) / 2.0, 1.01)
                << std::hex << "over " << D << " channel " << k;
        // Back to plain blending.
        T.Canvas->blendMode(TAgg2D::BlendAlpha);
        // Column 1 holds S by now, whatever D was. Blending the same paint again raises its alpha
        // from 128 to about 192, while a copy mode still in force would leave it at 128.
        T.Canvas->rectangle(1, 0, 2, 4);
        EXPECT_GT(AggChannel(T.At(1, 1), 3), AggChannel(S, 3));
    }
}

TEST(Agg2D, TransformationsComposeInCallOrder)
{
    // Scale then move: the unit square lands at (10, 10)..(14, 14); move then scale: at (40, 40).
    struct {
        bool ScaleFirst;
        int32_t X0;
    } const Cases[] = {{true, 10}, {false, 40}};
    for (const auto& Case : Cases) {
        TAggTarget T(64, 64);
        T.Canvas->noLine();
        T.Canvas->fillColor(0xFFFFFFFF);
        // Each call acts on the result of the ones before it: (1, 1) goes to (4, 4) and then (14,
        // 14), or to (11, 11) and then (44, 44).
        if (Case.ScaleFirst) {
            T.Canvas->scale(4, 4);
            T.Canvas->translate(10, 10);
        } else {
            T.Canvas->translate(10, 10);
            T.Canvas->scale(4, 4);
        }
        T.Canvas->rectangle(0, 0, 1, 1);
        EXPECT_EQ(T.Alpha(Case.X0, Case.X0), 255);
        EXPECT_EQ(T.Alpha(Case.X0 + 3, Case.X0 + 3), 255);
        EXPECT_EQ(T.Alpha(Case.X0 - 1, Case.X0), 0);
        EXPECT_EQ(T.Alpha(Case.X0 + 4, Case.X0), 0);
        // The sum guards against paint anywhere else, as the single pixels above only look at the
        // square's corners and sides.
        EXPECT_NEAR(T.CoverageSum(), 16, 0.01);
    }
}

TEST(Agg2D, ClipBoxIsInStorePixelsRightAndBottomExclusive)
{
    TAggTarget T(20, 20);
    T.Canvas->noLine();
    T.Canvas->clipBox_int(3, 4, 8, 10);
    T.Canvas->rectangle(-100, -100, 100, 100);
    // Columns 3 to 7 and rows 4 to 9 remain. The comparison can be exact because every painted
    // pixel is opaque and adds exactly 1.
    EXPECT_EQ(T.CoverageSum(), 5 * 6);
    EXPECT_EQ(T.Alpha(3, 4), 255);
    EXPECT_EQ(T.Alpha(7, 9), 255);
    EXPECT_EQ(T.Alpha(8, 9), 0);
    // Attaching again clears the clip.
    T.Canvas->attach(reinterpret_cast<uint8_t*>(T.Pixels.data()), 20, 20, 80);
    T.Canvas->rectangle(-100, -100, 100, 100);
    EXPECT_EQ(T.CoverageSum(), 400);
}

TEST(Agg2D, WideLineWithGapBandsOutsideThePath)
{
    // Both windings: the band lies outside either way.
    for (bool Clockwise : {true, false}) {
        TAggTarget T(60, 60);
        T.Canvas->lineColor(0xFFFFFFFF);
        // The first argument is how far the band's outer edge lies outside the path, the second
        // its width measured back from there: the inner edge is 4 - 3 = 1 outside.
        T.Canvas->lineWidthEx(4, 3);
        T.Canvas->resetPath();
        T.Canvas->moveTo(20, 20);
        if (Clockwise) {
            T.Canvas->lineTo(40, 20);
            T.Canvas->lineTo(40, 40);
            T.Canvas->lineTo(20, 40);
        } else {
            T.Canvas->lineTo(20, 40);
            T.Canvas->lineTo(40, 40);
            T.Canvas->lineTo(40, 20);
        }
        T.Canvas->closePolygon();
        T.Canvas->drawPath(TAgg2D::StrokeOnly);
        // Along the middle row: the band's outer edge 4 outside the edge at x = 20, its inner
        // edge 1 outside, over pixels 18..16; likewise 41..43 beyond x = 40.
        EXPECT_EQ(T.Alpha(19, 30), 0) << Clockwise;
        EXPECT_EQ(T.Alpha(18, 30), 255) << Clockwise;
        EXPECT_EQ(T.Alpha(16, 30), 255) << Clockwise;
        EXPECT_EQ(T.Alpha(15, 30), 0) << Clockwise;
        EXPECT_EQ(T.Alpha(30, 30), 0) << Clockwise;
        EXPECT_EQ(T.Alpha(41, 30), 255) << Clockwise;
        EXPECT_EQ(T.Alpha(44, 30), 0) << Clockwise;
    }
}

// A band wider than its gap reaches inside the path: frames overlap their rings this way.
TEST(Agg2D, WideLineWithSmallGapReachesInsideThePath)
{
    TAggTarget T(60, 60);
    T.Canvas->lineColor(0xFFFFFFFF);
    // 1 - 3 = -2, so the inner edge falls 2 inside the path and the left side covers columns 19 to
    // 21.
    T.Canvas->lineWidthEx(1, 3);
    T.Canvas->resetPath();
    T.Canvas->moveTo(20, 20);
    T.Canvas->lineTo(40, 20);
    T.Canvas->lineTo(40, 40);
    T.Canvas->lineTo(20, 40);
    T.Canvas->closePolygon();
    T.Canvas->drawPath(TAgg2D::StrokeOnly);
    // From 1 outside the edge at x = 20 to 2 inside it.
    EXPECT_EQ(T.Alpha(18, 30), 0);
    EXPECT_EQ(T.Alpha(19, 30), 255);
    EXPECT_EQ(T.Alpha(21, 30), 255);
    EXPECT_EQ(T.Alpha(22, 30), 0);
}

// A 20 x 20 square banded from 4 to 1 outside it: 28² - 22² = 300 pixels with mitred corners.
// A round join cuts each outer corner by 1.5² (1 - pi/4) less the little its polygon misses, a
// bevel by 1.5² / 2; the inner corners stay square.
TEST(Agg2D, BandCornersFollowTheLineJoin)
{
    // The areas come to 300, about 298.07 and 295.5. They are further apart than the tolerance of
    // 0.25 used below, so a join mistaken for another fails. The 1.5 is half the band's width of
    // 3.
    const struct {
        int32_t Join;
        double Area;
    } Cases[] = {{TAgg2D::JoinMiter, 300}, {TAgg2D::JoinRound, 300 - 4 * 2.25 * (1 - M_PI / 4)},
                 {TAgg2D::JoinBevel, 300 - 4 * 2.25 / 2}};
    for (const auto& Case : Cases) {
        TAggTarget T(60, 60);
        // A rectangle is both filled and outlined; the transparent fill leaves just the band in
        // the coverage sum.
        T.Canvas->fillColor(0);
        T.Canvas->lineColor(0xFFFFFFFF);
        T.Canvas->lineWidthEx(4, 3);
        T.Canvas->lineJoin(Case.Join);
        T.Canvas->rectangle(20, 20, 40, 40);
        EXPECT_NEAR(T.CoverageSum(), Case.Area, 0.25) << Case.Join;
        EXPECT_EQ(T.Alpha(18, 18), 255) << Case.Join; // at the inner corner
    }
}

// Each polygon's band winds one way whichever way the polygon does: where the bands of a
// clockwise and an anticlockwise square cross, they add up instead of cancelling out.
TEST(Agg2D, BandsOfPolygonsWoundEitherWayAddUp)
{
    TAggTarget T(50, 50);
    T.Canvas->lineColor(0xFFFFFFFF);
    T.Canvas->lineWidthEx(1, 2);
    T.Canvas->resetPath();
    T.Canvas->moveTo(10, 10);
    T.Canvas->lineTo(30, 10);
    T.Canvas->lineTo(30, 30);
    T.Canvas->lineTo(10, 30);
    T.Canvas->closePolygon();
    // This square starts downwards where the first started to the right, so the two wind in
    // opposite directions.
    T.Canvas->moveTo(20, 20);
    T.Canvas->lineTo(20, 40);
    T.Canvas->lineTo(40, 40);
    T.Canvas->lineTo(40, 20);
    T.Canvas->closePolygon();
    T.Canvas->drawPath(TAgg2D::StrokeOnly);
    // The first square's right band covers columns 29 and 30, the second's top band rows 19 and
    // 20, and this pixel is in both. With opposite windings a non-zero fill would add 1 and -1
    // there and leave a hole.
    EXPECT_EQ(T.Alpha(29, 19), 255); // in both bands
    EXPECT_EQ(T.Alpha(29, 15), 255);
    EXPECT_EQ(T.Alpha(25, 25), 0);
}

// Mode 4 fills the path moved in by the band's gap (or half a centred line), whichever way it
// winds, with the fill's paint; the line itself is not drawn, and unknown modes draw nothing.
TEST(Agg2D, FillInsideBandKeepsOffTheOutline)
{
    for (bool Banded : {true, false})
        for (bool Clockwise : {true, false}) {
            TAggTarget T(60, 60);
            T.Canvas->fillColor(0xFFFFFFFF);
            T.Canvas->lineColor(0xFFFF0000);
            // Both settings move the outline in by 2, by the gap itself or by half the centred
            // width of 4, so one set of expectations serves both: 20 - 2 * 2 = 16 pixels a side,
            // columns 22 to 37.
            if (Banded)
                T.Canvas->lineWidthEx(2, -1);
            else
                T.Canvas->lineWidth(4);
            T.Canvas->resetPath();
            T.Canvas->moveTo(20, 20);
            // The first and third corners are shared; swapping the second and fourth reverses the
            // winding without changing the square.
            T.Canvas->lineTo(Clockwise ? 40 : 20, Clockwise ? 20 : 40);
            T.Canvas->lineTo(40, 40);
            T.Canvas->lineTo(Clockwise ? 20 : 40, Clockwise ? 40 : 20);
            T.Canvas->closePolygon();
            T.Canvas->drawPath(TAgg2D::FillInsideBand);
            EXPECT_NEAR(T.CoverageSum(), 16.0 * 16.0, 0.25) << Banded << Clockwise;
            EXPECT_EQ(T.Alpha(21, 30), 0) << Banded << Clockwise;
            // The full value is checked and not just alpha, because red here would mean that the
            // line's paint was used.
            EXPECT_EQ(T.At(22, 30), 0xFFFFFFFFu) << Banded << Clockwise;
            EXPECT_EQ(T.At(37, 37), 0xFFFFFFFFu) << Banded << Clockwise;
            EXPECT_EQ(T.Alpha(38, 30), 0) << Banded << Clockwise;
            // A mode without a meaning must leave the picture alone; filling or stroking the whole
            // path instead would raise the sum above 256.
            T.Canvas->drawPath(6);
            EXPECT_NEAR(T.CoverageSum(), 16.0 * 16.0, 0.25) << Banded << Clockwise;
        }
}

// A band inside the path, deeper than the path's bends are round, as pressed outline frames
// draw it: nothing of it lies outside the path, and the middle stays open. A sharp tip, round
// corners of radius 0.3 on a slanted shape, and a closing point a float rounding off the first.
TEST(Agg2D, BandsInsideThePathStayInsideItAtTightBends)
{
    struct {
        const char* Name;
        std::function<void(TAgg2D&)> Path;
        // A point in the middle of the shape, deeper than the band reaches, that has to stay
        // unpainted.
        int32_t OpenX, OpenY;
    } const Cases[] = {
        {"sharp tip",
         [](TAgg2D& C) {
             C.moveTo(10, 10);
             C.lineTo(70, 20);
             C.lineTo(10, 30);
         },
         20, 20},
        {"tight round corners",
         [](TAgg2D& C) {
             C.moveTo(20.3, 10);
             C.lineTo(59.7, 10);
             C.quadricCurveTo(60, 10, 59.9, 10.3);
             C.lineTo(50.1, 29.7);
             C.quadricCurveTo(50, 30, 49.7, 30);
             C.lineTo(10.3, 30);
             C.quadricCurveTo(10, 30, 10.1, 29.7);
             C.lineTo(19.9, 10.3);
             C.quadricCurveTo(20, 10, 20.3, 10);
         },
         35, 20},
        {"closing point off the first",
         [](TAgg2D& C) {
             C.moveTo(10, 30);
             C.lineTo(50, 30);
             C.lineTo(60, 10);
             C.lineTo(20, 10);
             // With closePolygon following, this leaves a last edge only 4e-7 long. Its direction
             // says nothing about the shape, yet it must not throw the band's corner outside the
             // path.
             C.lineTo(10, 30 + 4e-7);
         },
         35, 20},
    };
    for (const auto& Case : Cases) {
        TAggTarget Band(80, 40), Fill(80, 40);
        // Both canvases get the same path, so the filled one serves as a mask: a pixel with band
        // paint but no fill paint lies outside the shape.
        for (TAggTarget* T : {&Band, &Fill}) {
            T->Canvas->resetPath();
            Case.Path(*T->Canvas);
            T->Canvas->closePolygon();
        }
        Band.Canvas->lineColor(0xFFFFFFFF);
        Band.Canvas->lineJoin(TAgg2D::JoinMiter);
        // A negative first argument puts the outer edge inside the path: the band runs from 0.4 to
        // 2.7 inside it, much deeper than the corner radius of 0.3. The path was built before
        // these calls, so the line settings must take effect at drawing time.
        Band.Canvas->lineWidthEx(-0.4, 2.3);
        Band.Canvas->drawPath(TAgg2D::StrokeOnly);
        Fill.Canvas->fillColor(0xFFFFFFFF);
        Fill.Canvas->drawPath(TAgg2D::FillOnly);
        int32_t Outside = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 80; ++x)
                Outside += Band.Alpha(x, y) > 0 && Fill.Alpha(x, y) == 0;
        EXPECT_EQ(Outside, 0) << Case.Name;
        // Without this an empty band would pass the test, as it has nothing outside the path
        // either.
        EXPECT_GT(Band.CoverageSum(), 100) << Case.Name;
        EXPECT_EQ(Band.Alpha(Case.OpenX, Case.OpenY), 0) << Case.Name;
    }
}

// Coordinates far off or not numbers, and a clip box larger than the store, draw nothing
// outside it: the canvas on the middle of a larger buffer leaves its border alone.
TEST(Agg2D, WildCoordinatesAndClipsStayInTheStore)
{
    constexpr int32_t Border = 8, W = 24, H = 20, BufW = W + 2 * Border;
    std::vector<uint32_t> Buffer(size_t(BufW * (H + 2 * Border)), 0);
    TCanvasPtr Canvas{AggCreateInstance()};
    // Starts the canvas at pixel (8, 8) of the buffer, index 8 * 40 + 8 = 328, but with the whole
    // buffer's row length. A write past any side of the store by up to 8 pixels thus lands in the
    // border, where it can be seen.
    Canvas->attach(reinterpret_cast<uint8_t*>(&Buffer[size_t(Border * BufW + Border)]), W, H, BufW * 4);
    Canvas->clipBox_int(-1000, -1000, 1000, 1000);
    Canvas->fillColor(0xFFFFFFFF);
    Canvas->lineColor(0xFF808080);
    Canvas->lineWidthEx(2, 3);
    // Mixes values that are not numbers or infinite, values too large for integer coordinates, and
    // ordinary points that merely lie outside the store.
    const double Wild[][2] = {{NAN, 5}, {1e30, 1e30}, {-1e300, 12}, {12, INFINITY}, {30, -7}, {-5, 40}};
    Canvas->resetPath();
    Canvas->moveTo(3, 3);
    for (const auto& P : Wild)
        Canvas->lineTo(P[0], P[1]);
    Canvas->closePolygon();
    Canvas->drawPath(TAgg2D::FillAndStroke);
    // What the wild path leaves inside is not predicted; this opaque rectangle covers the whole
    // store so that its content is known. Its own outline lies near -50 and 100, out of sight. It
    // also shows that the canvas still draws normally afterwards.
    Canvas->rectangle(-50, -50, 100, 100);
    for (int32_t y = 0; y < H + 2 * Border; ++y)
        for (int32_t x = 0; x < BufW; ++x) {
            const bool Store = x >= Border && x < Border + W && y >= Border && y < Border + H;
            ASSERT_EQ(Buffer[size_t(y * BufW + x)], Store ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
}

TEST(Agg2D, HitTestAnswersForThePathOutsideTheClipToo)
{
    TAggTarget T(40, 40);
    T.Canvas->translate(5, 0);
    T.Canvas->clipBox_int(0, 0, 1, 1);
    T.Canvas->resetPath();
    T.Canvas->addEllipse(15, 15, 10, 10, TAgg2D::CW);
    EXPECT_TRUE(T.Canvas->HitTestPath(15, 15, 0));
    // The point is taken in the path's own coordinates. There the ellipse spans 5 to 25 and holds
    // x = 6; on the store it is moved to 10 to 30 and would miss it.
    EXPECT_TRUE(T.Canvas->HitTestPath(6, 15, 0));
    EXPECT_FALSE(T.Canvas->HitTestPath(3, 3, 0));
    T.Canvas->lineWidth(2);
    // With 1 as the last argument the line is tested and not the fill: the centre misses it, while
    // (15, 5) is the top of the ellipse and lies on the line.
    EXPECT_FALSE(T.Canvas->HitTestPath(15, 15, 1));
    EXPECT_TRUE(T.Canvas->HitTestPath(15, 5, 1));
}

TEST(Agg2D, GradientsReachTheirLastEntryAtTheirEnd)
{
    // A buffer whose entry i has alpha i: the alpha read back says where a pixel sits on the gradient.
    auto Ramp = [](TAgg2D& A, uint32_t Type) {
        TAgg2DGradientEntry* E = A.getGradientColorBuffer(Type);
        // Channels are 16 bits wide with 128 steps to one 8-bit level, so the last entry, 255 *
        // 128 = 32640, still fits int16_t. Colour equals alpha in each entry, which keeps the ramp
        // validly premultiplied.
        for (int16_t i = 0; i < 256; ++i)
            E[i] = {{int16_t(i * 128), 0, 0, int16_t(i * 128)}};
    };
    TAggTarget T(128, 128);
    T.Canvas->noLine();
    // Turned a quarter and stretched by 2 along the turned axis: the end lies 80 away vertically
    // and 40 horizontally.
    T.Canvas->radialGradientEx(64, 64, 40, M_PI / 2, 2, TAgg2D::FillGradient);
    Ramp(*T.Canvas, TAgg2D::FillGradient);
    T.Canvas->rectangle(0, 0, 128, 128);
    EXPECT_LE(T.Alpha(64, 64), 5);
    // 20 of 40 across and 40 of 80 down are both halfway, hence entry 128. At 41 across the
    // gradient has ended and its last entry carries on, while 60 down is still short of the end.
    EXPECT_NEAR(T.Alpha(64 + 20, 64), 128, 4);
    EXPECT_NEAR(T.Alpha(64, 64 + 40), 128, 4);
    EXPECT_EQ(T.Alpha(64 + 41, 64), 255);
    EXPECT_LT(T.Alpha(64, 64 + 60), 255);
    ExpectAggPremultiplied(T);

    // Straight down: one entry a row.
    TAggTarget V(4, 256);
    V.Canvas->noLine();
    // The gradient is as long as the ramp has entries. Sampling at the pixel centre, y + 0.5,
    // keeps each row half an entry away from its neighbours, so the match can be exact.
    V.Canvas->linearGradient(0, 0, 0, 256, TAgg2D::FillGradient);
    Ramp(*V.Canvas, TAgg2D::FillGradient);
    V.Canvas->rectangle(0, 0, 4, 256);
    for (int32_t y = 0; y < 256; ++y)
        ASSERT_EQ(V.Alpha(3, y), y) << y;
    ExpectAggPremultiplied(V);

    // Lines take the line's gradient; a solid colour ends it.
    TAggTarget L(100, 10);
    L.Canvas->linearGradient(0, 0, 100, 0, TAgg2D::LineGradient);
    Ramp(*L.Canvas, TAgg2D::LineGradient);
    L.Canvas->fillColor(0);
    L.Canvas->lineWidth(4);
    L.Canvas->resetPath();
    L.Canvas->moveTo(0, 5);
    L.Canvas->lineTo(100, 5);
    L.Canvas->drawPath(TAgg2D::StrokeOnly);
    EXPECT_NEAR(L.Alpha(50, 5), 128, 3);
    EXPECT_NEAR(L.Alpha(25, 5), 64, 3);
    L.Canvas->lineColor(0xFF0000FF);
    // Drawing does not use up the path, so the same line is painted again. Its opaque colour hides
    // the gradient completely, and any gradient still in force would show in the exact comparison.
    L.Canvas->drawPath(TAgg2D::StrokeOnly);
    EXPECT_EQ(L.At(25, 5), 0xFF0000FFu);
}

TEST(Agg2D, LineEndsMatchCairosCaps)
{
    const uint32_t Background = 0xFF204060;
    const struct {
        int32_t Ours;
        cairo_line_cap_t Theirs;
    } Caps[] = {{TAgg2D::CapButt, CAIRO_LINE_CAP_BUTT}, {TAgg2D::CapSquare, CAIRO_LINE_CAP_SQUARE},
                {TAgg2D::CapRound, CAIRO_LINE_CAP_ROUND}};
    double Areas[3] = {};
    for (int32_t c = 0; c < 3; ++c) {
        TAggTarget Ours(80, 64, Background), Theirs(80, 64, Background);
        Ours.Canvas->lineColor(0xFFE0C010);
        Ours.Canvas->lineWidth(9);
        Ours.Canvas->lineCap(Caps[c].Ours);
        // A slanted line at fractional coordinates, so sides and ends all cross pixels at an angle
        // and the shape of the cap shows in partial coverage.
        Ours.Canvas->line(14.3, 20.5, 60.7, 41.2);

        cairo_surface_t* S = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Theirs.Pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, Theirs.W, Theirs.H, Theirs.W * 4);
        cairo_t* Cr = cairo_create(S);
        cairo_set_tolerance(Cr, 0.01);
        cairo_set_source_rgba(Cr, 0xE0 / 255.0, 0xC0 / 255.0, 0x10 / 255.0, 1);
        cairo_set_line_width(Cr, 9);
        cairo_set_line_cap(Cr, Caps[c].Theirs);
        cairo_move_to(Cr, 14.3, 20.5);
        cairo_line_to(Cr, 60.7, 41.2);
        cairo_stroke(Cr);
        cairo_destroy(Cr);
        cairo_surface_destroy(S);

        double DiffSum = 0;
        for (int32_t y = 0; y < Ours.H; ++y)
            for (int32_t x = 0; x < Ours.W; ++x) {
                const uint32_t P = Ours.At(x, y), Q = Theirs.At(x, y);
                // Counts every pixel touched, however faintly. This is a rough area, good enough
                // to put the three caps in order.
                Areas[c] += P != Background;
                for (int k = 0; k < 4; ++k) {
                    const int32_t d = std::abs(AggChannel(P, k) - AggChannel(Q, k));
                    DiffSum += d;
                    ASSERT_LE(d, 24) << "cap " << c << " at " << x << "," << y;
                }
            }
        EXPECT_LT(DiffSum / (Ours.W * Ours.H * 4), 0.5) << "cap " << c;
    }
    // Round ends add a half disc at each end, square ones a half square.
    EXPECT_LT(Areas[0], Areas[2]);
    EXPECT_LT(Areas[2], Areas[1]);
}

TEST(Agg2D, RoundedRectanglesAndArcsMatchCairos)
{
    const uint32_t Background = 0xFF204060;
    const struct {
        const char* Name;
        std::function<void(TAgg2D&)> Ours;
        std::function<void(cairo_t*)> Cairo;
    } Cases[] = {
        // Given corner to corner the wrong way round, with a radius above half the height.
        {"rounded rectangle filled",
         [](TAgg2D& A) {
             A.noLine();
             A.fillColor(0xFFE0C010);
             A.roundedRect(70.5, 50.25, 8.5, 12.75, 30);
         },
         [](cairo_t* Cr) {
             // The corners in sorted order with the radius cut to half the height, 37.5 / 2 =
             // 18.75 instead of 30. This is the shape the canvas is expected to make from its
             // swapped corners and oversized radius.
             const double x1 = 8.5, y1 = 12.75, x2 = 70.5, y2 = 50.25, r = (y2 - y1) / 2;
             cairo_new_path(Cr);
             // Only the corners are drawn: cairo_arc joins each arc to the end of the one before
             // with a straight line, which makes the sides. For the same reason the path is
             // cleared first, or a line from an old point would be added.
             cairo_arc(Cr, x2 - r, y1 + r, r, -M_PI / 2, 0);
             cairo_arc(Cr, x2 - r, y2 - r, r, 0, M_PI / 2);
             cairo_arc(Cr, x1 + r, y2 - r, r, M_PI / 2, M_PI);
             cairo_arc(Cr, x1 + r, y1 + r, r, M_PI, 3 * M_PI / 2);
             cairo_close_path(Cr);
             cairo_fill(Cr);
         }},
        {"rounded rectangle outlined, not filled",
         [](TAgg2D& A) {
             // With the fill off the inside must stay background, as cairo's side only strokes.
             A.noFill();
             A.lineColor(0xFFE0C010);
             A.lineWidth(2.5);
             A.roundedRect(10.5, 8.5, 66.5, 54.5, 9);
         },
         [](cairo_t* Cr) {
             const double x1 = 10.5, y1 = 8.5, x2 = 66.5, y2 = 54.5, r = 9;
             cairo_new_path(Cr);
             cairo_arc(Cr, x2 - r, y1 + r, r, -M_PI / 2, 0);
             cairo_arc(Cr, x2 - r, y2 - r, r, 0, M_PI / 2);
             cairo_arc(Cr, x1 + r, y2 - r, r, M_PI / 2, M_PI);
             cairo_arc(Cr, x1 + r, y1 + r, r, M_PI, 3 * M_PI / 2);
             cairo_close_path(Cr);
             cairo_set_line_width(Cr, 2.5);
             cairo_stroke(Cr);
         }},
        // A half ellipse from the bottom through the left to the top.
        {"elliptical arc",
         [](TAgg2D& A) {
             A.lineColor(0xFFE0C010);
             A.lineWidth(3);
             // The last two arguments are start and sweep, whereas cairo takes start and end,
             // hence its 3 * M_PI / 2. With y pointing down, M_PI / 2 is the bottom.
             A.arc(40.5, 32.25, 14, 21, M_PI / 2, M_PI);
         },
         [](cairo_t* Cr) {
             cairo_save(Cr);
             cairo_translate(Cr, 40.5, 32.25);
             cairo_scale(Cr, 14, 21);
             cairo_arc(Cr, 0, 0, 1, M_PI / 2, 3 * M_PI / 2);
             // Restored before stroking, because cairo shapes its pen by the current matrix: under
             // the scale of 14 by 21 the line would be neither 3 wide nor even.
             cairo_restore(Cr);
             cairo_set_line_width(Cr, 3);
             cairo_stroke(Cr);
         }},
    };
    for (const auto& Case : Cases) {
        TAggTarget Ours(80, 64, Background), Theirs(80, 64, Background);
        Case.Ours(*Ours.Canvas);
        cairo_surface_t* S = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Theirs.Pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, Theirs.W, Theirs.H, Theirs.W * 4);
        cairo_t* Cr = cairo_create(S);
        cairo_set_tolerance(Cr, 0.01);
        cairo_set_source_rgba(Cr, 0xE0 / 255.0, 0xC0 / 255.0, 0x10 / 255.0, 1);
        Case.Cairo(Cr);
        cairo_destroy(Cr);
        cairo_surface_destroy(S);

        double DiffSum = 0;
        int32_t Painted = 0;
        for (int32_t y = 0; y < Ours.H; ++y)
            for (int32_t x = 0; x < Ours.W; ++x) {
                const uint32_t P = Ours.At(x, y), Q = Theirs.At(x, y);
                // Counts cairo's pixels, so a reference that drew nothing is noticed. Ours can't
                // be empty then either, as paint and background differ by far more than 24.
                Painted += Q != Background;
                for (int k = 0; k < 4; ++k) {
                    const int32_t d = std::abs(AggChannel(P, k) - AggChannel(Q, k));
                    DiffSum += d;
                    ASSERT_LE(d, 24) << Case.Name << " at " << x << "," << y;
                }
            }
        EXPECT_GT(Painted, 150) << Case.Name;
        EXPECT_LT(DiffSum / (Ours.W * Ours.H * 4), 0.5) << Case.Name;
    }
}

// A radius is a length: r and -r (with the aspect made from it) paint the same pixels.
TEST(Agg2D, RadialGradientsTakeTheRadiusAsALength)
{
    const auto Paint = [](double r, bool Ex) {
        auto T = std::make_unique<TAggTarget>(64, 64);
        T->Canvas->noLine();
        if (Ex)
            T->Canvas->radialGradientEx(32, 20, r, 0, 30 / r, TAgg2D::FillGradient);
        else
            T->Canvas->radialGradient(32, 20, r, TAgg2D::FillGradient);
        TAgg2DGradientEntry* E = T->Canvas->getGradientColorBuffer(TAgg2D::FillGradient);
        // The same ramp as in the test above, where alpha tells the entry, so alpha can be read as
        // distance from the centre.
        for (int16_t i = 0; i < 256; ++i)
            E[i] = {{int16_t(i * 128), 0, 0, int16_t(i * 128)}};
        T->Canvas->rectangle(0, 0, 64, 64);
        return T;
    };
    for (bool Ex : {false, true}) {
        const auto Plus = Paint(18, Ex), Minus = Paint(-18, Ex);
        EXPECT_EQ(Plus->Pixels, Minus->Pixels) << Ex;
        // The pixel's own centre is about 0.7 away from the gradient's, which is entry 10 of 256
        // for a radius of 18. A ramp running backwards would give a high value here.
        EXPECT_LE(Minus->Alpha(32, 20), 16) << Ex; // the ramp's start at the centre
        // 40 below the centre is past both radii, 18 and 30, so the last entry is due.
        EXPECT_EQ(Minus->Alpha(32, 60), 255) << Ex;
    }
}
