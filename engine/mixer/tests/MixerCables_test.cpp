/*
 * Checks the mixer's cable geometry against a CSV table, then a few small formulas by hand. The
 * reader gathers the rows by case number, turning some into the input for ComputeCables and the
 * others into the cables expected per panel, and the comparison goes panel by panel in order. The
 * cable width in the input comes from CableLineWidth, so the table test depends on that function
 * as well.
 */
#include "engine/mixer/MixerCables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

std::vector<std::string> CableCells(const std::string& Line)
{
    // An empty last cell is lost: "a,b," gives two cells, not three.
    std::vector<std::string> Cells;
    std::stringstream In(Line);
    for (std::string Cell; std::getline(In, Cell, ',');)
        Cells.push_back(Cell);
    return Cells;
}

struct TCableCase {
    TCableInput In;
    TPanelCables Expected;
};

std::map<int32_t, TCableCase> ReadCableCases()
{
    std::map<int32_t, TCableCase> Cases;
    std::ifstream File(VN_TEST_DATA "/mixer_cables.csv");
    std::string Line;
    std::getline(File, Line);
    while (std::getline(File, Line)) {
        const std::vector<std::string> C = CableCells(Line);
        // Creates the case the first time its number turns up, so its rows needn't stand together.
        TCableCase& Case = Cases[std::stoi(C[1])];
        TCableInput& In = Case.In;
        if (C[0] == "case") {
            In.Scale = std::stod(C[2]);
            In.StripWidth = std::stoi(C[3]);
            In.SendRowTop = std::stoi(C[4]);
            In.SendRowHeight = std::stoi(C[5]);
            In.LineWidth = CableLineWidth(In.Scale, C[6] == "1");
            In.BoxTop = std::stoi(C[7]);
            for (size_t P = 0; P < 3; ++P)
                In.BoxHeight[P] = std::stoi(C[8 + P]);
            In.Current = std::stoi(C[11]);
            // The current strip gets a panel and an x position but no knob here; a knob comes only
            // from a "send" row.
            In.Strips[size_t(In.Current)].Panel = std::stoi(C[12]);
            In.CurrentX = std::stof(C[13]);
        } else if (C[0] == "send") {
            TCableStrip& S = In.Strips[size_t(std::stoi(C[2]))];
            S.HasKnob = true;
            S.Panel = std::stoi(C[3]);
            S.KnobX = std::stof(C[4]);
        } else {
            // Any other row kind is taken as an expected cable. Their order in the file counts,
            // since the test compares by index.
            TCablePoints Cable;
            Cable.TrackNum = std::stoi(C[3]);
            for (size_t I = 0; I < 10; ++I)
                Cable.P[I] = std::stof(C[4 + I]);
            Case.Expected[size_t(std::stoi(C[2]))].push_back(Cable);
        }
    }
    return Cases;
}

} // namespace

// The table was worked out on its own by tests/data/mixer_cables.py: cables left and right in
// one panel, to both other panels, from a side panel, with their ranks, counts and offsets.
TEST(MixerCables, MatchTheIndependentTable)
{
    const std::map<int32_t, TCableCase> Cases = ReadCableCases();
    // Also catches a file that didn't open, which would give an empty map and let the loop below
    // pass without checking anything.
    ASSERT_EQ(Cases.size(), 3u);
    for (const auto& [Number, Case] : Cases) {
        const TPanelCables Got = ComputeCables(Case.In);
        for (size_t Panel = 0; Panel < MixerDockPanels; ++Panel) {
            // Has to stop the test on a mismatch, because the loop below indexes both lists by the
            // size of the first.
            ASSERT_EQ(Got[Panel].size(), Case.Expected[Panel].size()) << "case " << Number << " panel " << Panel;
            for (size_t I = 0; I < Got[Panel].size(); ++I) {
                EXPECT_EQ(Got[Panel][I].TrackNum, Case.Expected[Panel][I].TrackNum) << "case " << Number;
                for (size_t V = 0; V < 10; ++V)
                    EXPECT_NEAR(Got[Panel][I].P[V], Case.Expected[Panel][I].P[V], 2e-3f)
                        << "case " << Number << " panel " << Panel << " cable " << I << " value " << V;
            }
        }
    }
}

TEST(MixerCables, NothingWithoutSends)
{
    // No strip is given a knob, so there is nothing for a cable to run to, even with a current
    // strip and a strip width set.
    TCableInput In;
    In.Current = 7;
    In.StripWidth = 40;
    for (const auto& Panel : ComputeCables(In))
        EXPECT_TRUE(Panel.empty());
}

TEST(MixerCables, OpacityWidthAndWobble)
{
    // Even at level 0 a cable keeps a third of full opacity: 255 x (1 - 2/3) = 85.
    EXPECT_EQ(CableAlpha(0), 85);
    EXPECT_EQ(CableAlpha(FXMaxLevel), 255);
    EXPECT_EQ(CableAlpha(8000), 212);  // (1 - 2/3 x 1/4) x 255 = 212.5, to even
    EXPECT_FLOAT_EQ(CableLineWidth(1, false), 1.4f);
    EXPECT_FLOAT_EQ(CableLineWidth(2, true), 2.15f * 1.15f);
    EXPECT_EQ(CableWobble(0, 0.3f, 2), 0);
    // The sine is at its lowest point here, so the expected value is -0.5 / 3, about -0.167.
    EXPECT_NEAR(CableWobble(0.5f, 0.25f, 0), std::sin(2 * M_PI * 0.75) * 0.5 / 3, 1e-6);
    EXPECT_FLOAT_EQ(CableEase(-50, 40), -25);
    EXPECT_FLOAT_EQ(CableEase(100, 40), 100);
}
