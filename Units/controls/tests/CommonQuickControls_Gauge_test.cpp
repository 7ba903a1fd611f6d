/*
 * Checks a quick gauge in its classic and meter looks in two ways: by the drawing calls it makes
 * and by the pixels it leaves. The QuickGauge fixture places 200 x 20 probes with fixed colours
 * and text measures, and helpers gather the texts or outlines of one render. Expected outlines are
 * worked out from a frame description and played through CreateButtonPath, then compared call by
 * call. A TRecordingAggFactory must be alive while outlines are gathered, because the helpers cast
 * the canvas to the recording kind; the pixel comparisons run without one.
 */
#include "Units/controls/CommonQuickControls_Gauge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/VectorFrames.h"
#include "Units/gui/tests/DIBTestHelpers.h"

// GoogleTest finds PrintTo through the argument's namespace, so it has to stand beside TAggCall
// and not in the unnamed namespace below. Without it a failed comparison would not show the
// operation and its arguments.
inline void PrintTo(const TAggCall& C, std::ostream* os)
{
    *os << C.Op;
    for (double A : C.Args)
        *os << " " << A;
}

namespace {

// Counts the repaint requests and still passes them on, so the gauge behaves as usual while a test
// watches when it asks for a repaint.
class TGaugeProbe : public TQuickGauge {
public:
    using TQuickGauge::TQuickGauge;
    int32_t Invalidations = 0;
    void Invalidate() override
    {
        ++Invalidations;
        TQuickGauge::Invalidate();
    }
};

constexpr TColor BarColor = TColor(0x00308050), TrackColor = TColor(0x00403020), FontColor = TColor(0x00E0E0E0);

// 200 x 20 gauges on the kit's host, text measured 7 pixels a character.
class QuickGauge : public ::testing::Test {
protected:
    // Fixed measures make the fit of a text predictable: "50" is 14 pixels wide, and a text of 17
    // characters 119.
    void SetUp() override
    {
        Kit.RecordedFont().WidthPerChar = 7;
        Kit.RecordedFont().MeasuredH = 12;
    }
    // Each call places a further gauge at the same spot. They don't disturb one another, as a
    // render takes one control alone.
    TGaugeProbe& Make(TQuickGaugeStyle Style = QGS_Classic)
    {
        auto& G = Kit.Place<TGaugeProbe>({10, 10, 210, 30}, nullptr);
        G.Style = Style;
        G.SetColor(BarColor);
        G.BackColor = uint32_t(TrackColor);
        G.QuickFont().SetName("arial");
        G.QuickFont().SetColor(FontColor);
        return G;
    }
    // The texts drawn by the last render (measuring left out), with their calls.
    std::vector<std::pair<std::u16string, TRecordedTextCall>> Drawn(TQuickGauge& G)
    {
        auto& F = Kit.RecordedFont();
        F.Calls.clear();
        F.Texts.clear();
        TControlKit::Render(G);
        std::vector<std::pair<std::u16string, TRecordedTextCall>> R;
        // Texts[i] belongs to Calls[i], which is why both lists are cleared together. A call with
        // either bit of 0x300000 set only measured its text and is skipped.
        for (size_t i = 0; i < F.Calls.size(); ++i)
            if (!(F.Calls[i].Format & 0x300000))
                R.emplace_back(F.Texts[i], F.Calls[i]);
        return R;
    }
    TControlKit Kit;
};

// The outlines a canvas was given, each from resetPath to closePolygon.
std::vector<std::vector<TAggCall>> PathsOf(const std::vector<TAggCall>& Calls)
{
    std::vector<std::vector<TAggCall>> Paths;
    bool In = false;
    // The flag is raised before the call is stored and lowered after, so an outline includes both
    // its resetPath and its closePolygon. Calls between outlines, such as fills and colours, are
    // dropped.
    for (const TAggCall& C : Calls) {
        if (C.Op == "resetPath") {
            Paths.emplace_back();
            In = true;
        }
        if (In)
            Paths.back().push_back(C);
        if (C.Op == "closePolygon")
            In = false;
    }
    return Paths;
}

// Paths alike to within float rounding.
void ExpectSamePath(const std::vector<TAggCall>& A, const std::vector<TAggCall>& B, const std::string& What)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The size checks must
    // come first, since the loops index B by A's lengths.
    ASSERT_EQ(A.size(), B.size()) << What;
    for (size_t i = 0; i < A.size(); ++i) {
        ASSERT_EQ(A[i].Op, B[i].Op) << What;
        ASSERT_EQ(A[i].Args.size(), B[i].Args.size()) << What;
        for (size_t k = 0; k < A[i].Args.size(); ++k)
            EXPECT_NEAR(A[i].Args[k], B[i].Args[k], 1e-4) << What << " call " << i << " " << A[i].Op;
    }
}

// Gives no outlines when the render never made a canvas. Otherwise the cast needs a
// TRecordingAggFactory to be alive in the calling test.
std::vector<std::vector<TAggCall>> RenderedPaths(TQuickGauge& G)
{
    const auto DIB = TControlKit::Render(G);
    auto* Canvas = static_cast<TRecordingAgg2D*>(DIB->DirectAgg2D());
    return Canvas ? PathsOf(Canvas->Calls) : std::vector<std::vector<TAggCall>>{};
}

// Plays the frame into a small throwaway bitmap. Its size doesn't matter, because the recorded
// calls are read and not the pixels. Needs a live TRecordingAggFactory as well.
std::vector<TAggCall> PathOf(const TFrameSpecs& F)
{
    TDIB D(8, 8, 32, true);
    D.CreateButtonPath(F);
    return PathsOf(static_cast<TRecordingAgg2D&>(D.Agg2D()).Calls).front();
}

// The classic look's geometry worked out afresh: cushioned left corners, arrow right ones.
TFrameSpecs ClassicSpecs(TRectA<float> R)
{
    TFrameDesc D;
    D.R = R;
    // The style for all corners goes first; set later, it would overwrite the arrows of the two
    // right corners.
    D.Corners.SetStyle(BC_Cushion_Light_H);
    D.Corners.SetStyle(FrameTopRight, BC_Arrow_Out_H);
    D.Corners.SetStyle(FrameBottomRight, BC_Arrow_Out_H);
    return GetFrameSpecs(D);
}

// Mixes all four bytes, alpha included, each rounded on its own. Of must lie between 0 and 1 to
// keep a byte from spilling into the next: 200 and 100 with Of 0.25 give 125.
uint32_t Mix(uint32_t A, uint32_t B, double Of) // Of parts A
{
    uint32_t R = 0;
    for (int32_t k = 0; k < 4; ++k)
        R |= uint32_t(std::lround(ColorByte(A, k) * Of + ColorByte(B, k) * (1 - Of))) << (8 * k);
    return R;
}

} // namespace

TEST_F(QuickGauge, ValuesAreHeldToTheRangeAndPercentagesReplaceTheText)
{
    auto& G = Make();
    G.SetValue(-5, u"a");
    EXPECT_EQ(G.Value(), 0);
    EXPECT_EQ(G.ValueText(), u"a");
    G.SetValue(500);
    EXPECT_EQ(G.Value(), 100);
    EXPECT_EQ(G.ValueText(), u"a"); // kept
    // With percentages on, the given text is dropped and the share of Max is written without a
    // sign: 50 of 200 gives "25".
    G.Options = qgShowPercents;
    G.Max = 200;
    G.SetValue(50, u"ignored");
    EXPECT_EQ(G.ValueText(), u"25");
    // A Max of zero or less counts as 1, which also keeps the percentage from dividing by zero. So
    // 7 is held to 1 and reads "100", while -2 is held to 0.
    const struct {
        int32_t Max, Set, Value;
        const char16_t* Text;
    } NoRange[] = {{0, 1, 1, u"100"}, {-5, 7, 1, u"100"}, {-5, -2, 0, u"0"}};
    for (const auto& C : NoRange) {
        G.Max = C.Max;
        G.SetValue(C.Set);
        EXPECT_EQ(G.Value(), C.Value) << C.Max;
        EXPECT_EQ(G.ValueText(), C.Text) << C.Max;
    }
}

TEST_F(QuickGauge, SetValueAlwaysRepaintsTheTextWritersOnlyOnAChange)
{
    auto& G = Make();
    G.SetValue(30, u"30");
    // Zeroed here because the set-up may have asked for repaints already. From now on the repeated
    // SetValue adds one, the unchanged texts none, and the two changed texts one each, which makes
    // three.
    G.Invalidations = 0;
    G.SetValue(30, u"30");
    EXPECT_EQ(G.Invalidations, 1);
    G.SetValueText(u"30");
    G.SetMaxText(u"");
    EXPECT_EQ(G.Invalidations, 1);
    G.SetValueText(u"31");
    G.SetMaxText(u"5000");
    EXPECT_EQ(G.Invalidations, 3);
    EXPECT_EQ(G.MaxText(), u"5000");
}

TEST_F(QuickGauge, ScalingScalesTheFixedTextWidthTruncated)
{
    auto& G = Make();
    // 41 * 3 / 2 is 61.5, and the half is cut off.
    G.ValueTextWidth = 41;
    G.ChangeScale(3, 2);
    EXPECT_EQ(G.ValueTextWidth, 61);
}

TEST_F(QuickGauge, AMaximumOfZeroOrLessDrawsAsOne)
{
    auto& G = Make();
    for (TQuickGaugeStyle S : {QGS_Classic, QGS_Meter, QGS_FlatMeter}) {
        G.Style = S;
        // A full gauge with Max 1 is the model for the others. Max is written before SetValue,
        // which holds the value to the range in force at that moment.
        G.Max = 1;
        G.SetValue(1);
        const auto One = TControlKit::Render(G);
        for (int32_t Max : {0, -5}) {
            G.Max = Max;
            G.SetValue(1);
            const auto Drawn = TControlKit::Render(G);
            // ASSERT stops at the first differing pixel; with EXPECT one fault could report all
            // 4000.
            for (int32_t y = 0; y < 20; ++y)
                for (int32_t x = 0; x < 200; ++x)
                    ASSERT_EQ(Drawn->ReadPixel(x, y), One->ReadPixel(x, y)) << S << " " << Max << " " << x << "," << y;
        }
    }
}

// Frame plans on the recording canvas: the track, then the bar, each on its own outline.
TEST_F(QuickGauge, ClassicEmptyShowsOnlyTheTrackAndFullOnlyTheBar)
{
    // Must exist before the first render, so that the canvas made there is a recording one.
    TRecordingAggFactory Recording;
    auto& G = Make();
    G.SetMaxText(u"5000");
    G.SetValue(0, u"0");
    // At 0 the single outline is the track, 2.1 pixels inside the control, and the only text is
    // the maximum, aligned right.
    auto Paths = RenderedPaths(G);
    ASSERT_EQ(Paths.size(), 1u);
    ExpectSamePath(Paths[0], PathOf(ClassicSpecs({2.1f, 2.1f, 197.9f, 17.9f})), "track");
    auto Texts = Drawn(G);
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0].first, u"5000");
    EXPECT_EQ(Texts[0].second.Format & 0xFF, 0x21u);

    // At 100 the track and the maximum text both go. The bar reaches further out than the track,
    // to 1.1 pixels from the edge, and its left corners are (20 - 2.2) * 0.2 = 3.56 wide.
    G.SetValue(100, u"100");
    Paths = RenderedPaths(G);
    ASSERT_EQ(Paths.size(), 1u);
    TFrameSpecs Bar = ClassicSpecs({1.1f, 1.1f, 198.9f, 18.9f});
    Bar.Width[FrameTopLeft] = Bar.Width[FrameBottomLeft] = (20 - 2.2f) * 0.2f;
    ExpectSamePath(Paths[0], PathOf(Bar), "bar");
    Texts = Drawn(G);
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0].first, u"100");
}

// The arrow head grows with the bar until the bar is one height past its left corners (half
// that with qgFastFullArrow).
TEST_F(QuickGauge, AShortClassicBarShrinksItsArrowHead)
{
    TRecordingAggFactory Recording;
    auto& G = Make();
    const float u = 2.2f, v = (20 - u) * 0.2f;
    const struct {
        int32_t Value;
        bool Fast;
    } Cases[] = {{5, false}, {5, true}, {1, false}, {0, false}, {40, false}};
    for (const auto& C : Cases) {
        G.Options = C.Fast ? qgFastFullArrow : 0;
        G.SetValue(C.Value);
        // Where the bar ends. Any value above 0 starts from v + u = 5.76, which leaves room for
        // the left corners, and the other 194.24 pixels are shared out evenly: 5 gives 15.47 and
        // 40 gives 83.46. At 0 there is no bar, so the end is 0 and not 5.76.
        const float x = C.Value <= 0 ? 0 : v + u + (200 - v - u) * float(C.Value) / 100;
        const auto Paths = RenderedPaths(G);
        ASSERT_EQ(Paths.size(), C.Value > 0 ? 2u : 1u) << C.Value;
        // The track starts half a height, 10 pixels, before the bar's end, so that it runs under
        // the arrow head without a gap. It is held between 0 and 185: for a value of 1 the end is
        // 7.70 and the track starts at 0.
        const float b = std::max(std::min(200 - 15.0f, x - 10), 0.0f);
        ExpectSamePath(Paths[0], PathOf(ClassicSpecs({b + 2.1f, 2.1f, 197.9f, 17.9f})), "track " + std::to_string(C.Value));
        if (C.Value <= 0)
            continue;
        TFrameSpecs Bar = ClassicSpecs({1.1f, 1.1f, x - 1.1f, 18.9f});
        Bar.Width[FrameTopLeft] = Bar.Width[FrameBottomLeft] = v;
        // The share of the arrow head that is shown. At 5 the bar has 9.71 pixels past its left
        // corners, so f is 0.49, or 0.97 with the fast option; at 1 it is about 0.10. At 40 it is
        // 3.88, which leaves the head at full width.
        float f = (Bar.R.Right - Bar.R.Left - v) / 20 * (C.Fast ? 2 : 1);
        if (f < 1) {
            Bar.Width[FrameTopRight] *= std::max(f, 0.0f);
            Bar.Width[FrameBottomRight] *= std::max(f, 0.0f);
        }
        ExpectSamePath(Paths[1], PathOf(Bar), "bar " + std::to_string(C.Value) + (C.Fast ? " fast" : ""));
    }
}

TEST_F(QuickGauge, AClassicValueTextSitsOnTheBarWhenItFitsElseBesideIt)
{
    auto& G = Make();
    const float u = 2.2f, v = (20 - u) * 0.2f;
    const struct {
        int32_t Value;
        const char16_t* Text;
        int32_t FixedWidth;
        bool OnBar;
    } Cases[] = {{50, u"50", 0, true},
                 {50, u"50", 150, false},
                 {10, u"a long value text", 0, false},
                 {90, u"a long value text", 0, true}};
    for (const auto& C : Cases) {
        G.ValueTextWidth = C.FixedWidth;
        G.SetValue(C.Value, C.Text);
        // The visible right end of the bar, half a line width inside its outline; both text
        // positions are measured from it.
        const float s = v + u + (200 - v - u) * float(C.Value) / 100 - 1.1f;
        const auto Texts = Drawn(G);
        ASSERT_EQ(Texts.size(), 1u) << C.Value;
        const TRecordedTextCall& T = Texts[0].second;
        // On the bar the text ends 8 pixels before s, in the bar's colour darkened. Beside it the
        // text starts 6 pixels after s, in the font's own colour, and may run to the control's
        // edge.
        if (C.OnBar) {
            EXPECT_NEAR(T.Right, s - 0.4 * 20, 1e-3) << C.Value;
            EXPECT_EQ(T.Format & 0xFF, 0x21u);
            EXPECT_EQ(T.Color, SwapRB(BrightenColor(uint32_t(BarColor), -144)) | 0xFF000000);
        } else {
            EXPECT_NEAR(T.Left, s + 0.3 * 20, 1e-3) << C.Value;
            EXPECT_EQ(T.Right, 200);
            EXPECT_EQ(T.Format & 0xFF, 0x20u);
            EXPECT_EQ(T.Color, G.QuickFont().GetDrawColor());
        }
        EXPECT_EQ(T.Alpha, 272);
    }
}

TEST_F(QuickGauge, TheGlowSweepsOverTheBarOnly)
{
    {
        // The recording canvas is confined to this block, since the second half compares pixels
        // and needs real drawing.
        TRecordingAggFactory Recording;
        auto& G = Make();
        G.SetValue(60);
        G.FGlowPos = 0.35f;
        const auto DIB = TControlKit::Render(G);
        const auto& Calls = static_cast<TRecordingAgg2D*>(DIB->DirectAgg2D())->Calls;
        // These calls must follow one another directly. The last one sets the blend mode back to
        // normal, so that nothing drawn after the glow is blended its way.
        const std::vector<TAggCall> Glow = {{"lineWidthEx", {0.55, -1}},
                                            {"blendMode", {16}},
                                            {"drawPath", {TAgg2D::FillInsideBand}},
                                            {"blendMode", {TAgg2D::BlendAlpha}}};
        EXPECT_NE(std::search(Calls.begin(), Calls.end(), Glow.begin(), Glow.end()), Calls.end());
        // The gradient is 16 heights long, 320 pixels, and its end travels 200 + 2 * 320 = 840. At
        // 0.35 the end is at 294 and the start at -26. Position 0 puts the end on the left edge,
        // and position 1 puts the start at 520, beyond the right one.
        const float g = 16 * 20, gx = 0.35f * (200 + 2 * g);
        EXPECT_NE(std::find(Calls.begin(), Calls.end(), TAggCall{"linearGradient", {gx - g, 0, gx, 0, 1}}),
                  Calls.end());
    }
    auto& G = Make();
    G.GlowColor = 0x00FFFFFF;
    G.SetValue(60);
    const auto Plain = TControlKit::Render(G);
    G.FGlowPos = 0.35f;
    const auto Lit = TControlKit::Render(G);
    // For 60 the bar ends at 5.76 + 116.54 - 1.1 = 121.20, rounded up to 122, so no pixel from
    // column 122 on may change.
    const int32_t BarEnd = int32_t(std::ceil((20 - 2.2f) * 0.2f + 2.2f + (200 - 5.76f) * 0.6f - 1.1f));
    int32_t Changed = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (Lit->ReadPixel(x, y) != Plain->ReadPixel(x, y)) {
                ++Changed;
                EXPECT_LT(x, BarEnd) << x << "," << y;
            }
    // Without a lower limit the test would also pass if no glow were drawn at all.
    EXPECT_GT(Changed, 100);
    G.FGlowPos = 0;
    const auto None = TControlKit::Render(G);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 200; ++x)
            ASSERT_EQ(None->ReadPixel(x, y), Plain->ReadPixel(x, y)) << x << "," << y;
}

// The meters draw the text twice: in the font's colour, then clipped to the bar in the back
// colour darkened.
TEST_F(QuickGauge, AMeterTextChangesColourAtTheBarsEdge)
{
    for (TQuickGaugeStyle S : {QGS_Meter, QGS_FlatMeter}) {
        auto& G = Make(S);
        G.SetValue(43, u"43");
        // The framed meter fills the 198 pixels inside its one-pixel edges, the flat one all 200.
        // At 43 the ends are 86.14 and 86, so the clip for the second text is 87 and 86 pixels
        // wide.
        const float x = S == QGS_Meter ? 1 + 198 * 0.43f : 200 * 0.43f;
        const int32_t xr = int32_t(std::ceil(x));
        const auto Texts = Drawn(G);
        ASSERT_EQ(Texts.size(), 2u) << S;
        const double Right = S == QGS_Meter ? 198 - 0.1 * 20 : 200 - 0.15 * 20;
        for (const auto& T : Texts) {
            EXPECT_NEAR(T.second.Right, Right, 1e-3) << S;
            EXPECT_EQ(T.second.Format & 0xFF, 0x21u);
        }
        EXPECT_EQ(Texts[0].second.Color, G.QuickFont().GetDrawColor());
        EXPECT_EQ(Texts[0].second.Width, 200); // the whole control
        EXPECT_EQ(Texts[1].second.Color, SwapRB(BrightenColor(uint32_t(TrackColor), -32)) | 0xFF000000) << S;
        EXPECT_EQ(Texts[1].second.Width, xr) << S; // left of the bar's rounded-up end
    }
}

// Column xr - 1 is the bar where covered and what lay under it elsewhere: mixed by the covered
// part of the pixel.
TEST_F(QuickGauge, AMetersLastColumnMixesBarAndBackground)
{
    for (TQuickGaugeStyle S : {QGS_Meter, QGS_FlatMeter})
        for (int32_t Value : {43, 71, 12}) {
            auto& G = Make(S);
            G.SetValue(0);
            // An empty and a full gauge show what each pixel looks like without and with the bar;
            // the partly filled one is checked against these two.
            const auto Empty = TControlKit::Render(G);
            G.SetValue(100);
            const auto Full = TControlKit::Render(G);
            G.SetValue(Value);
            const auto Part = TControlKit::Render(G);
            const float x = S == QGS_Meter ? 1 + 198 * float(Value) / 100 : 200 * float(Value) / 100;
            const int32_t xr = int32_t(std::ceil(x));
            // For the framed meter at 43, x is 86.14 and xr 87, so column 86 is 0.14 bar. In the
            // flat meter a value is worth exactly 2 pixels, so x is whole, Covered is 1 and the
            // last column must be pure bar.
            const double Covered = 1 - (xr - x);
            for (int32_t y = 0; y < 20; ++y) {
                const uint32_t Expected = Mix(Full->ReadPixel(xr - 1, y), Empty->ReadPixel(xr - 1, y), Covered);
                EXPECT_TRUE(NearColor(Part->ReadPixel(xr - 1, y), Expected, 1))
                    << S << " " << Value << " row " << y << std::hex << " " << Part->ReadPixel(xr - 1, y) << " "
                    << Expected;
                // Only one column is mixed: the one before it is pure bar and the one after it
                // pure background.
                EXPECT_EQ(Part->ReadPixel(xr - 2, y), Full->ReadPixel(xr - 2, y)) << S << " " << y;
                EXPECT_EQ(Part->ReadPixel(xr, y), Empty->ReadPixel(xr, y)) << S << " " << y;
            }
        }
}

// The flat meter's light edge lies in the rows from 1 to one display pixel below.
TEST_F(QuickGauge, TheFlatLightTopEdgeKeepsToItsBand)
{
    auto& G = Make(QGS_FlatMeter);
    G.SetValue(100);
    // The metrics are changed in place through this reference, so a copy is kept and put back at
    // the end. The checks in between are EXPECTs, as a failed ASSERT would return before that.
    TDispMetrics& Metrics = *GetDispMetrics(G);
    const TDispMetrics Saved = Metrics;
    for (int32_t Ppi : {96, 192}) {
        Metrics.SetPPI(Ppi);
        const auto DIB = TControlKit::Render(G);
        // One row at 96 PPI, two at 192. Below the band the bar must show its plain colour
        // exactly. The outermost rows, 0 and 19, are not looked at.
        const int32_t Band = Ppi / 96;
        const uint32_t Plain = SwapRB(uint32_t(BarColor)) | 0xFF000000;
        for (int32_t y = 1; y < 19; ++y) {
            const uint32_t Middle = DIB->ReadPixel(100, y);
            if (y <= Band)
                EXPECT_GT(ColorByte(Middle, 1), ColorByte(Plain, 1)) << Ppi << " row " << y;
            else
                EXPECT_EQ(Middle, Plain) << Ppi << " row " << y;
        }
        // Brightest in the middle, fading to the ends.
        EXPECT_GT(ColorByte(DIB->ReadPixel(100, 1), 1), ColorByte(DIB->ReadPixel(20, 1), 1)) << Ppi;
    }
    Metrics = Saved;
}
