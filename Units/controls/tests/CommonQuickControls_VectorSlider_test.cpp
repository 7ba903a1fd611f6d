/*
 * Checks a slider drawn from vector shapes: its defaults, the geometry of handle, rail and ruler,
 * automatic sizing to whole-pixel steps, mapping between pointer and value, repeat zones, the
 * cursor after a drag and random styles. Many tests use a probe class and recalculate the geometry
 * explicitly before reading it. The computed rail base and length then tie pixels to values, with
 * the length negative because values grow towards smaller coordinates. Most of the geometry is
 * compared with an independent Python script, which receives its cases as a CSV file and returns
 * its results in another.
 */
#include "Units/controls/CommonQuickControls_VectorSlider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Units/base/Rounding.h"
#include "Units/base/mt19937.h"
#include "Units/controls/Slider_CursorDragLock.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorSliderProbe.h"
#include "Units/gui/QuickDispMetrics.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

void ExpectRect(const TRectA<float>& R, float L, float T, float Ri, float B)
{
    EXPECT_FLOAT_EQ(R.Left, L);
    EXPECT_FLOAT_EQ(R.Top, T);
    EXPECT_FLOAT_EQ(R.Right, Ri);
    EXPECT_FLOAT_EQ(R.Bottom, B);
}

} // namespace

TEST(VectorSlider, DefaultsAndTheSmallestGeometry)
{
    TControlKit Kit;
    auto& S = Kit.Place<TVectorSlider>({0, 0, 29, 29}, nullptr);
    EXPECT_EQ(S.Orientation(), trVertical);
    EXPECT_EQ(S.FillColor(), -1);
    EXPECT_EQ(S.HandleColor(), 0x978E8B);
    EXPECT_EQ(uint32_t(S.HandlePressedColor()), clNone);
    EXPECT_EQ(S.HandleSize(), 30);
    EXPECT_EQ(S.HandleStyle(), VSH_Classic);
    EXPECT_EQ(S.PointerStyle(), VSP_CarvedLine);
    EXPECT_EQ(S.VectorOptions(), vwSnapRuler | vwSnapHandle | vwFillRail);
    EXPECT_EQ(S.Options(), wwAutoSize);
    EXPECT_EQ(S.FXWhen(), FX_OnDemand);
    EXPECT_EQ(S.Max(), 65536);
    EXPECT_TRUE(S.Transparent());
    // The handle rectangle is relative to the handle's centre, while the rail is in the control's
    // own coordinates. In a control 29 wide the middle is 14.5, so a rail 2 wide runs from 13.5 to
    // 15.5.
    EXPECT_TRUE(S.QuickControlStyle() & csNoDC);
    // 18 across takes the control's odd width: 19.
    ExpectRect(S.HandleR, -9.5f, -14, 9.5f, 16);
    EXPECT_FLOAT_EQ(S.RailR.Left, 13.5f);
    EXPECT_FLOAT_EQ(S.RailR.Right, 15.5f);
}

namespace {

// One slider setup for the script. Across and Along are measured relative to the rail, so they
// become width and height or the reverse depending on Horizontal.
struct TGeometryCase {
    int32_t Ppi;
    bool Horizontal;
    float Pan;
    bool AltPan;
    bool Carved;
    TVectorSliderPauseStepStyle Markers; // VSPS_None: no markers can show
    TVectorSliderHandleStyle Handle;
    int32_t Across, Along, HandleSize;
};

// Loops over resolution, direction, pan and alternative pan, 3 * 2 * 5 * 2 = 60 cases, and varies
// the other settings with the running index instead of multiplying the loops further. Case 1, for
// example, has dots, the soft knob, 31 across, 123 along and a handle size of 26.
std::vector<TGeometryCase> GeometryCases()
{
    std::vector<TGeometryCase> Cases;
    const TVectorSliderPauseStepStyle Markers[] = {VSPS_None, VSPS_Dot, VSPS_Bar, VSPS_Ruler, VSPS_HorseShoe};
    int32_t i = 0;
    for (int32_t Ppi : {96, 144, 192})
        for (bool Horizontal : {false, true})
            for (float Pan : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
                for (bool AltPan : {false, true}) {
                    Cases.push_back({Ppi, Horizontal, Pan, AltPan, i % 3 == 0, Markers[i % 5],
                                     i % 4 == 1 ? VSH_SoftBumpKnob : VSH_Classic, 30 + i % 7, 120 + 3 * i,
                                     25 + i % 9});
                    ++i;
                }
    return Cases;
}

// The geometry's fields in the script's order.
std::vector<double> GeometryOf(const TVectorSlider& S)
{
    // The order matters because the comparison goes by position alone. The checks after the loop
    // also rely on index 0 being the handle's left and index 4 the rail's left.
    const TRect& O = S.Rect_Outside();
    return {S.HandleR.Left, S.HandleR.Top, S.HandleR.Right, S.HandleR.Bottom, S.RailR.Left, S.RailR.Top,
            S.RailR.Right,  S.RailR.Bottom, S.RulerLeft,  S.RulerRight,  S.RailBase, S.RailMul,
            S.ShadowHeight, double(O.Left), double(O.Top), double(O.Right), double(O.Bottom)};
}

} // namespace

// Every case, also the smallest slider, against vector_slider_geometry.py's reading of the rules.
TEST(VectorSlider, GeometryMatchesTheWorkedOutScript)
{
    VN_REQUIRE_TOOLS("python3");
    vntest::TTempFolder Folder;
    std::ofstream In(Folder.Path("cases.csv"));
    std::vector<std::vector<double>> Got;
    std::vector<TGeometryCase> Cases = GeometryCases();
    // Has to stay the last case, as the hand-worked values are checked against Got.back().
    Cases.push_back({96, false, 0, false, false, VSPS_None, VSH_Classic, 29, 29, 30});
    for (size_t i = 0; i < Cases.size(); ++i) {
        const TGeometryCase& C = Cases[i];
        TControlKit Kit(TKitFonts::Recording, uint32_t(C.Ppi));
        auto& S = Kit.Place<TVectorSliderProbe>({0, 0, 29, 29});
        S.SetOptions(0);
        S.SetOrientation(C.Horizontal ? trHorizontal : trVertical);
        S.RulerPan = C.Pan;
        S.SetVectorOptions(C.AltPan ? S.VectorOptions() | vwAltRulerPan : S.VectorOptions());
        S.RailStyle = C.Carved ? VSR_Carved : VSR_Line;
        S.PauseStepStyle = C.Markers;
        S.SetPauseSteps({50});
        S.SetHandleStyle(C.Handle);
        S.RailSize = 2 + int32_t(i % 3);
        // 30 is the default size, so these cases keep the size the slider has by itself. The file
        // gets what HandleSize() returns, not the number in the case.
        if (C.HandleSize != 30)
            S.SetHandleSize(C.HandleSize);
        if (C.Horizontal)
            S.SetBounds(0, 0, C.Along, C.Across);
        else
            S.SetBounds(0, 0, C.Across, C.Along);
        // Several settings above are plain fields, and assigning them recalculates nothing.
        S.CalcGeometry();
        Got.push_back(GeometryOf(S));
        // The script gets the control's own pixel sizes and scaled widths, so both sides start
        // from the same rounding and only the geometry rules are compared.
        const TDispMetrics& M = *GetDispMetrics(S);
        // Nine significant digits are enough to carry a float through text unchanged.
        In.precision(9);
        In << i << "," << S.Width() << "," << S.Height() << "," << C.Horizontal << "," << S.HandleSize() << ","
           << S.HandleSizeAspect << "," << (C.Handle == VSH_SoftBumpKnob) << "," << S.RailSize << "," << S.RailOutline
           << "," << S.ShadowSize << "," << S.RulerPan << "," << C.AltPan << "," << C.Carved << ","
           << (C.Markers == VSPS_None ? 0 : int32_t(C.Markers)) << "," << M.PixelSizeR << "," << M.HalfPixelSizeR
           << "," << M.ScalePixels(1) << "," << M.ScalePixels(2) << "," << M.ScalePixels(3) << "\n";
    }
    // The rows may still sit in the stream's buffer, and the script needs the complete file.
    In.close();
    const std::string Command = std::string("python3 ") + VN_TEST_DATA + "/vector_slider_geometry.py " +
                                Folder.Path("cases.csv") + " " + Folder.Path("out.csv");
    ASSERT_EQ(std::system(Command.c_str()), 0);
    std::ifstream Out(Folder.Path("out.csv"));
    size_t Rows = 0;
    for (std::string Line; std::getline(Out, Line); ++Rows) {
        std::istringstream Fields(Line);
        std::string Field;
        std::getline(Fields, Field, ',');
        // Each row begins with its case number, so the script is free to write the rows in another
        // order.
        const size_t i = std::stoul(Field);
        ASSERT_LT(i, Got.size());
        for (size_t k = 0; std::getline(Fields, Field, ','); ++k) {
            ASSERT_LT(k, Got[i].size());
            EXPECT_NEAR(Got[i][k], std::stod(Field), 1e-4) << "case " << i << " field " << k;
        }
    }
    // Without this count an empty or shortened output would pass, since the loop only checks the
    // rows it finds.
    EXPECT_EQ(Rows, Cases.size());
    // The smallest slider as worked out by hand.
    EXPECT_DOUBLE_EQ(Got.back()[0], -9.5);
    EXPECT_DOUBLE_EQ(Got.back()[4], 13.5);
}

TEST(VectorSlider, AutoSizeFitsStepsOnWholePixels)
{
    for (bool Horizontal : {false, true}) {
        TControlKit Kit;
        // 130 along: a rail of 100 pixels.
        auto& S = Kit.Place<TVectorSliderProbe>(Horizontal ? TRect{10, 10, 140, 40} : TRect{10, 10, 40, 140});
        S.SetOptions(0);
        S.SetOrientation(Horizontal ? trHorizontal : trVertical);
        S.CalcGeometry();
        // The length of 130 loses 30 to the room around the rail.
        ASSERT_EQ(S.RulerSize(), 100);
        // Step is a fraction of the rail. An eighth of 100 is 12.5 pixels, cut to 12, so the rail
        // shrinks to 8 * 12 = 96 and the slider gets 4 shorter. The anchor of -0.5 moves it by
        // half of that, 2 pixels. Zero and negative steps change nothing. The eighth comes last
        // because it alters the size that the other cases start from.
        const struct {
            double Step;
            int32_t StepSize, Shorter, Moved;
        } Cases[] = {{0.1, 10, 0, 0}, {0, 0, 0, 0}, {-1, 0, 0, 0}, {1.0 / 8, 12, 4, 2}};
        for (const auto& C : Cases) {
            int32_t StepSize = 0;
            S.AutoSize(C.Step, StepSize, -0.5f);
            EXPECT_EQ(StepSize, C.StepSize) << C.Step;
            EXPECT_EQ(Horizontal ? S.Width() : S.Height(), 130 - C.Shorter) << C.Step;
            EXPECT_EQ(Horizontal ? S.Left() : S.Top(), 10 + C.Moved) << C.Step;
        }
        EXPECT_EQ(S.RulerSize(), 96);
        EXPECT_EQ(Horizontal ? S.Height() : S.Width(), 30);
    }
}

TEST(VectorSlider, NewRulersSizeTheSliderOnlyWhenLoadedWithTwoMarks)
{
    TControlKit Kit;
    auto& S = Kit.Place<TVectorSliderProbe>({0, 0, 30, 130});
    S.SetRulerSteps(std::vector<int32_t>{50}, 1);
    EXPECT_EQ(S.Height(), 130) << "one mark";
    S.BeginLoading();
    S.SetRulerSteps(8, 1, 0);
    EXPECT_EQ(S.Height(), 130) << "loading";
    S.EndLoading(); // the ruler is rebuilt from its counts: 8 x 4
    // The rebuilt ruler has 32 steps on 100 pixels, 3.125 each, cut to 3. The rail becomes 96 long
    // and the slider 126.
    EXPECT_EQ(S.Height(), 130 - 100 + 3 * 32);
    S.SetOptions(0);
    S.SetRulerSteps(8, 1, 0);
    EXPECT_EQ(S.Height(), 126) << "without automatic size";
    S.SetOptions(wwAutoSize);
    S.SetRulerSteps(8, 1, 0); // 12 x 8 for 96
    EXPECT_EQ(S.Height(), 126);
    // 96 / 5 is 19.2, cut to 19, so the rail shrinks to 95 and the slider to 125.
    S.SetRulerSteps(5, 1, 0); // 19 x 5
    EXPECT_EQ(S.Height(), 125);
    // Steps of less than a pixel: left as it is.
    S.SetRulerSteps(200, 1, 0);
    EXPECT_EQ(S.Height(), 125);
}

TEST(VectorSlider, ScalingKeepsTheParityOfSizes)
{
    TControlKit Kit;
    auto& S = Kit.Place<TVectorSliderProbe>({0, 0, 29, 200});
    S.SetOptions(0);
    S.RailSize = 3;
    S.RailPressedSize = 4;
    // Scales by 3 / 2. An odd size must stay odd and an even one even, or a centred part would
    // move by half a pixel against its neighbours.
    S.ChangeScale(3, 2);
    EXPECT_EQ(S.Width() & 1, 1) << "across";
    EXPECT_EQ(S.RailSize, 5);     // 4.5 rounds to 4, odd again
    EXPECT_EQ(S.RailPressedSize, 6);
    EXPECT_EQ(S.HandleSize() & 1, GetDispMetrics(S)->HalfPixelSizeRI & 1);
    // 30 * 1.5 is 45. The lowest bit is masked out because it depends on the display metrics,
    // which the line above checks.
    EXPECT_EQ(S.HandleSize() & ~1, 44);
}

TEST(VectorSlider, PointsMapOntoValuesAndPixelsBack)
{
    for (bool Horizontal : {false, true}) {
        TControlKit Kit;
        auto& S = Kit.Place<TVectorSliderProbe>(Horizontal ? TRect{0, 0, 230, 30} : TRect{0, 0, 30, 230}, 0, 1000);
        S.SetOptions(0);
        S.SetOrientation(Horizontal ? trHorizontal : trVertical);
        S.CalcGeometry();
        const int32_t Top = int32_t(S.RailR.Top), Base = int32_t(S.RailBase);
        // Takes a pixel along the rail, counted from the end with the highest value. On a
        // horizontal slider that end is the right one, so the coordinate is mirrored.
        const auto At = [&](int32_t p) {
            int32_t V = -1;
            EXPECT_EQ(Horizontal ? S.ValueAtPoint(S.Width() - p - 1, 5, V) : S.ValueAtPoint(5, p, V), 3);
            return V;
        };
        EXPECT_EQ(At(Top), 1000);
        EXPECT_EQ(At(Base), 0);
        // Points beyond either end of the rail give the limit instead of a value outside the
        // range.
        EXPECT_EQ(At(Top - 20), 1000);
        EXPECT_EQ(At(Base + 20), 0);
        EXPECT_EQ(At((Top + Base) / 2), 500);
        for (double p : {0.0, 13.0, 57.5, 99.0, double(S.RulerSize())}) {
            S.SetPixelValue(p);
            // A value is a whole number, so a pixel cannot come back exactly. The tolerance is the
            // length of one value out of 1000; RailMul is negative, hence the minus sign.
            EXPECT_NEAR(S.PixelValue(), p, -S.RailMul / 1000.0) << p;
        }
    }
}

TEST(VectorSlider, IncrementZonesBesideTheHandle)
{
    TControlKit Kit;
    auto& S = Kit.Place<TVectorSliderProbe>({0, 0, 30, 230});
    S.SetOptions(wwSliderIncMode);
    S.Put(50);
    const int32_t y = int32_t(S.RailBase + 0.5f * S.RailMul); // the handle's centre row
    const int32_t Top = int32_t(S.RailR.Top), Bottom = int32_t(S.RailR.Bottom);
    // The handle (-14..16 around y) grown by 6 each way.
    const struct {
        // The grown handle covers y - 20 up to but not including y + 22, so y + 21 is still
        // neutral. Past the ends of the rail the number grows with the distance: 5 pixels above
        // the top gives 6, and 3 below the bottom gives -4.
        int32_t p, Zone;
    } Idle[] = {{y - 21, 1}, {y - 20, 0}, {y + 21, 0}, {y + 22, -1}, {Top - 5, 6}, {Bottom + 3, -4}};
    for (const auto& C : Idle)
        EXPECT_EQ(S.HitZoneAt(C.p), C.Zone) << C.p - y;
    // No zone is repeating yet, so there is no value to stop at.
    EXPECT_EQ(S.LastStopValue(), NoSelectorValue);
    // While a zone repeats, only the handle's centre line is neutral, and the value under the
    // pointer is where the repeat stops (two pixels a value: the pixels beside the line round
    // to the value itself).
    S.SetCurrentAction(waZoneRepeat);
    EXPECT_EQ(S.HitZoneAt(y - 2), 1);
    EXPECT_EQ(S.LastStopValue(), 51);
    EXPECT_EQ(S.HitZoneAt(y - 1), 0);
    EXPECT_EQ(S.HitZoneAt(y), 0);
    EXPECT_EQ(S.HitZoneAt(y + 2), -1);
    EXPECT_EQ(S.LastStopValue(), 49);
    EXPECT_EQ(S.HitZoneAt(Top), 1);
    EXPECT_EQ(S.LastStopValue(), 100);
    S.SetCurrentAction(waNone);
    // Without wwSliderIncMode there are no zones, so even a point past the rail is neutral.
    S.SetOptions(0);
    EXPECT_EQ(S.HitZoneAt(Top - 5), 0);
}

TEST(VectorSlider, AHeldZoneStopsAtTheValueUnderThePointer)
{
    TControlKit Kit;
    auto& S = Kit.Place<TVectorSliderProbe>({0, 0, 30, 230});
    S.SetOptions(wwSliderIncMode);
    S.Put(20);
    // Between the lines of 60 and 61 (two pixels a value): 60.5 rounds to 60, whose line is
    // the next pixel down. The handle stops there instead of stepping to and fro.
    const TPoint At{15, int32_t(S.RailBase + 0.6f * S.RailMul)};
    Kit.MouseMove(S, At);
    Kit.MouseDown(S, At);
    // Lets the repeat run long enough to climb from 20 to 60 and beyond if nothing stopped it.
    Kit.Step(3000);
    EXPECT_EQ(S.Value(), 60);
    Kit.MouseUp(S, At);
    EXPECT_EQ(S.Value(), 60);
}

TEST(VectorSlider, TheCursorShowsAgainOnTheHandle)
{
    using TEv = THeadlessBackend::TCursorEvent;
    for (bool Horizontal : {false, true})
        for (bool Relocate : {true, false}) {
            TControlKit Kit;
            auto& S = Kit.Place<TVectorSliderProbe>(Horizontal ? TRect{20, 30, 250, 60} : TRect{20, 30, 50, 260});
            // With wwNoMouseRelocation the cursor reappears where the drag began, otherwise on the
            // handle at its new place.
            S.SetOptions(Relocate ? TWheelOptions(0) : TWheelOptions(wwNoMouseRelocation));
            S.SetOrientation(Horizontal ? trHorizontal : trVertical);
            S.CalcGeometry();
            const TPoint From = Horizontal ? TPoint{100, 15} : TPoint{15, 100};
            const TPoint To = Horizontal ? TPoint{160, 15} : TPoint{15, 40};
            Kit.Drag(S, From, To);
            const auto Log = TControlKit::TakeCursorLog();
            ASSERT_FALSE(Log.empty());
            EXPECT_EQ(Log.back().Kind, TEv::Show);
            // The handle's centre along the rail for the value the drag left. It is worked out
            // afterwards, since the handle has moved.
            const int32_t y = int32_t(Round(S.RailBase + float(S.NormalizedValue()) * S.RailMul));
            // Only the coordinate along the rail follows the handle; the one across it stays where
            // the button was pressed.
            const TPoint Handle = Kit.ScreenOf(S, Horizontal ? TPoint{S.Width() - y - 1, From.Y} : TPoint{From.X, y});
            // Makes sure the drag really changed the value, as an unmoved handle would say little
            // about the cursor's place.
            EXPECT_NE(S.Value(), 0);
            EXPECT_EQ(Log.back().At, Relocate ? Handle : Kit.ScreenOf(S, From))
                << "horizontal " << Horizontal << " relocate " << Relocate;
        }
}

TEST(VectorSlider, RandomLooksStayInRange)
{
    // A fixed seed gives the same styles on each run, so a failure can be repeated.
    GlobalRandom().init_genrand(104);
    TControlKit Kit;
    for (int32_t Width : {1, 2, 3, 9, 40}) {
        auto& S = Kit.Place<TVectorSliderProbe>({0, 0, Width, 120});
        for (int32_t i = 0; i < 40; ++i) {
            S.RandomizeStyle();
            EXPECT_GE(S.RailSize, 0);
            // Narrow sliders push the limit below zero, where it is held at 0: width 1 gives 0 -
            // 1, width 9 gives 2 and width 40 gives 12.
            EXPECT_LE(S.RailSize, std::max(Width / 3 - 1, 0));
            EXPECT_GE(S.RailPressedSize, 0);
            EXPECT_GE(S.HandleCornerAspect, 0.25f);
            EXPECT_LE(S.HandleCornerAspect, 4.0f);
        }
    }
}
