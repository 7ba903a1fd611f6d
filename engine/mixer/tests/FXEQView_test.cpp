// The mixer window's EQ panel: the band view's frequency table, its response curve, the band
// nearest to a point, band drags and the large view; the shared panel's slot row measures.
#include "FXFormFixture.h"
#include "../../../Units/gui/tests/DIBGolden.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "engine/mixer/FXSharedPanelLayout.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixerEQView.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/win/Keyboard.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Table rows are grouped by width, so rows of several widths may interleave in the csv, while
// pitch rows stay in file order.
struct TEQScriptRows {
    std::map<int32_t, std::vector<double>> Tables;  // width: frequencies
    struct TPitchRow {
        int32_t Height;
        double Scale;
        int32_t Gap, Pitch, Font;
    };
    std::vector<TPitchRow> Pitches;
};

// Commas are turned into spaces so that stream extraction splits the fields. A first word other
// than "table" makes the line a pitch row. A file that can't be opened gives empty containers,
// which the callers' first assertions catch.
TEQScriptRows ReadEQScriptRows()
{
    TEQScriptRows Rows;
    std::ifstream File(VN_TEST_DATA "/mixer_eq_view.csv");
    std::string Line;
    while (std::getline(File, Line)) {
        std::replace(Line.begin(), Line.end(), ',', ' ');
        std::istringstream In(Line);
        std::string Kind;
        In >> Kind;
        if (Kind == "table") {
            int32_t N, I;
            double F;
            // The index is read only to step past it. Frequencies are appended as they come, so
            // the rows of one width must stand in index order.
            In >> N >> I >> F;
            Rows.Tables[N].push_back(F);
        } else {
            TEQScriptRows::TPitchRow R;
            In >> R.Height >> R.Scale >> R.Gap >> R.Pitch >> R.Font;
            Rows.Pitches.push_back(R);
        }
    }
    return Rows;
}

TEST(MixerEQView, TheTableMatchesTheScript)
{
    const TEQScriptRows Rows = ReadEQScriptRows();
    // The data holds four widths. Without this check an unreadable file would leave the loop below
    // with nothing to compare and the test would pass.
    ASSERT_EQ(Rows.Tables.size(), 4u);
    for (const auto& [N, Expected] : Rows.Tables) {
        const std::vector<float> Table = BuildBandFreqTable(N);
        // A view N pixels wide has N + 1 entries, so that both ends, 10 Hz and 20 kHz, are in the
        // table.
        ASSERT_EQ(Table.size(), size_t(N) + 1);
        EXPECT_FLOAT_EQ(Table.front(), 10.0f);
        EXPECT_FLOAT_EQ(Table.back(), 20000.0f);
        // The tolerance is relative, because the values span over three decades: it is 0.02 Hz at
        // 20 kHz but 0.00001 Hz at 10 Hz.
        for (size_t I = 0; I < Table.size(); ++I)
            EXPECT_NEAR(Table[I], Expected[I], Expected[I] * 1e-6) << N << " " << I;
        // BandViewX undoes the table: the frequency found at the middle pixel must lead back to
        // that pixel.
        EXPECT_NEAR(BandViewX(Table[size_t(N / 2)], N), N / 2, 1e-3);
    }
}

TEST(MixerEQView, SlotRowPitchMatchesTheScript)
{
    const TEQScriptRows Rows = ReadEQScriptRows();
    ASSERT_FALSE(Rows.Pitches.empty());
    for (const auto& R : Rows.Pitches) {
        const TFXSlotRowPitch P = FXSlotRowPitch(R.Height, R.Scale);
        EXPECT_EQ(P.Gap, R.Gap) << R.Height << " at " << R.Scale;
        EXPECT_EQ(P.Pitch, R.Pitch) << R.Height << " at " << R.Scale;
        // The font is sized from the row without its gap, so an error in either the pitch or the
        // gap would show here too.
        EXPECT_EQ(FXSlotNameFontSize(P.Pitch - P.Gap, R.Scale), R.Font) << R.Height << " at " << R.Scale;
    }
}

TEST(MixerEQView, NearestBandTiesToTheFirst)
{
    const std::array<double, 3> Handles{10, 30, 50};
    EXPECT_EQ(NearestEQBand(0, Handles), 0);
    // 20 lies 10 away from both 10 and 30, and the lower index wins. One pixel on, at 21, the
    // distances are 11 and 9 and band 1 takes over.
    EXPECT_EQ(NearestEQBand(20, Handles), 0);
    EXPECT_EQ(NearestEQBand(21, Handles), 1);
    EXPECT_EQ(NearestEQBand(40, Handles), 1);
    EXPECT_EQ(NearestEQBand(99, Handles), 2);
    // With all handles in one place each distance is equal, and band 0 is still the answer.
    EXPECT_EQ(NearestEQBand(30, {30, 30, 30}), 0);
}

TEST(MixerEQView, LabelsAndHints)
{
    // The expected texts pin the rounding as well as the layout: 3.25 is exactly halfway and
    // becomes 3.2, 0.06 becomes 0.1, and 2550 Hz, now shown in thousands, becomes 2.5k.
    EXPECT_EQ(EQBandLabel(440.4, 3.25), u"440Hz 3.2");
    EXPECT_EQ(EQBandLabel(999.4, -18), u"999Hz -18.0");
    EXPECT_EQ(EQBandLabel(2550, 0.06), u"2.5k 0.1");
    // Bands count from 0 in code and from 1 in the hint, so band 1 is shown as 2. The frequency is
    // rounded to whole hertz.
    EXPECT_EQ(EQBandHint(1, 1234.6), u"^d^^Tweak band 2^1235Hz");
}

TEST(MixerEQView, TheEQPanelSplit)
{
    // At this height there is no room for the wheels, and the sliders take all 150 pixels.
    const TFXEQPanelSplit Small = FXEQPanelSplit(150, 80, false, 1);
    EXPECT_FALSE(Small.WheelsShown);
    EXPECT_EQ(Small.SliderHeight, 150);
    const TFXEQPanelSplit Tall = FXEQPanelSplit(301, 80, false, 1);
    EXPECT_TRUE(Tall.WheelsShown);
    EXPECT_EQ(Tall.SliderHeight, 154);
    // The same height as above with the third argument true drops the sliders, so it is that
    // argument and not the size that hides them.
    EXPECT_FALSE(FXEQPanelSplit(301, 80, true, 1).SlidersShown);
    EXPECT_EQ(FXEQPanelSplit(199, 40, false, 1).SliderHeight, 158);  // made even
}

// Works on track 2 throughout: it is made current here, SetBand writes to it, and the tests read
// their results from it.
class FXEQPanel : public TFXFormFixture {
protected:
    explicit FXEQPanel(TKitFonts Fonts = TKitFonts::Recording) : TFXFormFixture(Fonts)
    {
        // Makes the links store each value change in the tracks. Without it they only record the
        // change, and a drag in the view would leave the band's parameters as they were.
        Links.ApplyValuesTo = &Mixer;
        Form->SetCurrentFXTrack(2, 0);
    }
    // Writes the band's raw parameters, with Level in hundredths of a decibel (1200 is 12 dB),
    // then has the mixer update the band. The form's sliders and wheels are not refreshed here;
    // tests that look at them call RefreshMixerControls afterwards.
    void SetBand(int32_t Band, int32_t Level, int32_t Freq, int32_t BW)
    {
        TFXEQBand& B = Mixer.Track(2).EQBandParams[Band];
        B.Level = Level;
        B.Freq = Freq;
        B.BW = BW;
        Mixer.UpdateFXEQBand(2, Band);
    }
    // |H|^2 of the band's biquad from its coefficients, in real arithmetic.
    static double PowerOf(const TFilterExParams& F, double Hz, double Rate)
    {
        // Squaring the size of b0 + b1/z + b2/z² on the unit circle leaves only cosines of W and
        // 2W, so no complex numbers are needed. The denominator has the same form with a leading
        // coefficient of 1. At 0 Hz both cosines are 1 and Num becomes (b0 + b1 + b2)².
        const double W = 2 * M_PI * Hz / Rate, C1 = std::cos(W), C2 = std::cos(2 * W);
        const double Num = F.b0 * F.b0 + F.b1 * F.b1 + F.b2 * F.b2 + 2 * (F.b0 * F.b1 + F.b1 * F.b2) * C1 + 2 * F.b0 * F.b2 * C2;
        const double Den = 1 + F.a1 * F.a1 + F.a2 * F.a2 + 2 * (F.a1 + F.a1 * F.a2) * C1 + 2 * F.a2 * C2;
        return Num / Den;
    }
    TQuickPaintBox& View() { return Form->BandVisual(); }
};

TEST_F(FXEQPanel, TheTableFollowsTheViewWidth)
{
    EXPECT_EQ(Form->BandFreqTable().size(), size_t(View().Width()) + 1);
    const int32_t Small = View().Width();
    // A click near the bottom right corner switches the large view on or off. The point is worked
    // out anew for the second click, because the corner has moved with the view's size.
    Kit.Click(View(), {View().Width() - 2, View().Height() - 2});
    EXPECT_TRUE(Mixer.Options.LargeEQ);
    EXPECT_GT(View().Width(), Small);
    EXPECT_FALSE(Form->EQLevelSlider(0).Visible());
    EXPECT_FALSE(Form->EQFreqWheel(0).Visible());
    // The table must be rebuilt on each resize, since it is indexed by pixel.
    EXPECT_EQ(Form->BandFreqTable().size(), size_t(View().Width()) + 1);
    Kit.Click(View(), {View().Width() - 2, View().Height() - 2});
    EXPECT_FALSE(Mixer.Options.LargeEQ);
    EXPECT_EQ(View().Width(), Small);
    EXPECT_TRUE(Form->EQLevelSlider(0).Visible());
}

TEST_F(FXEQPanel, TheCurveIsTheProductOfTheActiveBands)
{
    SetBand(0, 600, 12000, 30000);
    SetBand(1, -900, 36000, 20000);
    SetBand(2, 1200, 56000, 40000);
    const double Rate = Mixer.Hosting.Mix.MixSampleRate;
    const std::vector<float>& Table = Form->BandFreqTable();
    // The bands are fetched after the SetBand calls. Once band 1 has changed, the test below asks
    // for them again and does not reuse this value.
    const TEQViewBands Bands = Form->CurrentEQBands();
    std::vector<float> DB, Middle;
    // A band index of -1 asks for the product of the bands; an index from 0 asks for that band
    // alone.
    EQResponseCurve(Bands, Table, Rate, -1, DB);
    EQResponseCurve(Bands, Table, Rate, 1, Middle);
    // The curve has one point per pixel, so the table's last entry, the right edge, has none.
    ASSERT_EQ(DB.size(), Table.size() - 1);
    // Gains in series multiply, so the bands' powers are multiplied before the logarithm is taken.
    // PowerOf already gives a squared size, hence the factor 10 and not 20: a power of 4 is about
    // 6.02 dB.
    for (size_t I = 0; I < DB.size(); ++I) {
        double Power = 1;
        for (int32_t B = 0; B < 3; ++B)
            Power *= PowerOf(Mixer.Track(2).EQBandParams[B].Filter, Table[I], Rate);
        EXPECT_NEAR(DB[I], 10 * std::log10(Power), 0.01) << I;
        EXPECT_NEAR(Middle[I], 10 * std::log10(PowerOf(Mixer.Track(2).EQBandParams[1].Filter, Table[I], Rate)), 0.01);
    }
    // A band at 0 dB is flat.
    SetBand(1, 0, 36000, 20000);
    EQResponseCurve(Form->CurrentEQBands(), Table, Rate, 1, Middle);
    for (float V : Middle)
        EXPECT_EQ(V, 0.0f);
    // The view spans 18 dB each way, with +18 at the top, 0 dB halfway down and -18 at the bottom.
    EXPECT_EQ(EQViewY(18, 100), 0.0f);
    EXPECT_EQ(EQViewY(0, 100), 50.0f);
    EXPECT_EQ(EQViewY(-18, 100), 100.0f);
}

TEST_F(FXEQPanel, DraggingABandMovesItsFrequencyAndLevel)
{
    SetBand(0, 0, 8000, 30000);
    SetBand(1, 0, 32000, 30000);
    SetBand(2, 0, 60000, 30000);
    Form->RefreshMixerControls();
    Kit.Render(View());  // the handles' places are set by painting
    const std::array<double, 3> Handles = Form->BandHandleX();
    // All levels are 0, so the handles sit at half height and the drag starts on band 1's.
    const TPoint From{int32_t(Handles[1]), View().Height() / 2};
    const TPoint To{From.X + 20, View().Height() / 4};
    Kit.Drag(View(), From, To);
    const TFXEQBand& B = Mixer.Track(2).EQBandParams[1];
    // The frequency is the table's entry under the pointer where the drag ends, not the old
    // frequency plus an offset.
    EXPECT_NEAR(FXEQFrequency(B.Freq), Form->BandFreqTable()[size_t(To.X)], 1.0);
    // The level runs from 1800 at the top to -1800 at the bottom. A quarter of the way down gives
    // (1 - 0.5) * 1800 = 900, or 9 dB.
    EXPECT_NEAR(B.Level, (1 - 2.0 * To.Y / View().Height()) * 1800, 1);
    EXPECT_EQ(Mixer.Track(2).EQBandParams[0].Level, 0);
    EXPECT_EQ(Form->EQLevelSlider(1).Value(), B.Level);

    // The right button drags the width; the wheel goes to the nearest band's level.
    const int32_t Width = B.BW;
    // The drag has moved band 1, so the view is painted again before its handle's place is read.
    Kit.Render(View());
    Kit.Drag(View(), {int32_t(Form->BandHandleX()[1]), 40}, {int32_t(Form->BandHandleX()[1]), 30}, 4, VK_RBUTTON);
    EXPECT_GT(B.BW, Width);
    const int32_t Level = Form->EQLevelSlider(2).Value();
    // 120 is one notch of the wheel. Band 2's own handle is used as the target so that no other
    // band can be nearer.
    Kit.Wheel(View(), {int32_t(Form->BandHandleX()[2]), 10}, 120);
    EXPECT_GT(Form->EQLevelSlider(2).Value(), Level);
}

// Alt with the right button hands the click to the nearest band's three controls, which reset
// to their defaults when no value menu takes it; no drag starts.
TEST_F(FXEQPanel, AltRightClickResetsTheNearestBandsControls)
{
    SetBand(0, 500, 8000, 30000);
    SetBand(1, 700, 32000, 20000);
    Form->RefreshMixerControls();
    Kit.Render(View());
    const TPoint At{int32_t(Form->BandHandleX()[1]) + 1, View().Height() / 4};
    // Alt has to be down for the whole click and is let go afterwards, so that the mouse move
    // below is a plain one.
    Kit.Key(VK_MENU, true);
    Kit.Click(View(), At, VK_RBUTTON);
    Kit.Key(VK_MENU, false);
    const TFXEQBand& B = Mixer.Track(2).EQBandParams[1];
    EXPECT_EQ(B.Level, 0);
    EXPECT_EQ(B.Freq, FXDefaultEQFreq);
    EXPECT_EQ(B.BW, FXDefaultEQBW);
    EXPECT_EQ(Form->EQFreqWheel(1).Value(), FXDefaultEQFreq);
    // Band 0 keeps its level, which shows that the reset reached the nearest band alone.
    EXPECT_EQ(Mixer.Track(2).EQBandParams[0].Level, 500);
    // Had the click begun a drag, this move would have changed the frequency.
    Kit.MouseMove(View(), {At.X + 30, 4});
    EXPECT_EQ(B.Freq, FXDefaultEQFreq);
}

class FXEQGolden : public FXEQPanel {
protected:
    FXEQGolden() : FXEQPanel(TKitFonts::Real) {}
};

TEST_F(FXEQGolden, ThreeActiveBands)
{
    SetBand(0, 600, 12000, 30000);
    SetBand(1, -900, 36000, 20000);
    SetBand(2, 1200, 56000, 40000);
    Form->RefreshMixerControls();
    Kit.Click(View(), {View().Width() - 2, View().Height() - 2});  // the large view
    // This first painting is needed only to place the handles in the enlarged view; the next line
    // aims at one of them.
    Kit.Render(View());
    // The button stays down while the picture is taken, so the picture shows the view with band 1
    // held.
    Kit.MouseDown(View(), {int32_t(Form->BandHandleX()[1]), View().Height() / 2});
    auto Shown = Kit.Render(View(), 0xFF252830);
    Kit.MouseUp(View(), {int32_t(Form->BandHandleX()[1]), View().Height() / 2});
    ExpectDIBGolden(*Shown, VN_TEST_DATA "/MixerEQBands.png", 0);
}

} // namespace
