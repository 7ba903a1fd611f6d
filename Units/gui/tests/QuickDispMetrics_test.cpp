/*
 * Checks the display metrics contexts against a table of worked-out values and then through a
 * whole start-up. The table rows are grouped by their first field, and each group drives one step:
 * SetPPI, pixel scaling, step lookup, then ApplyPPISettings on the shared contexts. The start-up
 * test replaces the monitor query and counts hook calls around InitDispMetrics and
 * FreeDispMetrics. PPIFlags, MonitorRawPPI and the context pointers are globals, so the order of
 * the steps matters.
 */
#include "Units/gui/QuickDispMetrics.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/VistaUtil.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/MainContextPPI.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "platform/win/Monitors.h"
#include "testing/ScopedOverride.h"

namespace {

// The rows of the worked-out table (disp_metrics_table.py), by kind; comment lines left out.
std::map<std::string, std::vector<std::vector<std::string>>> DispMetricsTable()
{
    // The check does not stop the function, which has a value to return; a missing file yields an
    // empty map, and the test stops on that.
    std::ifstream File(VN_TEST_DATA "/disp_metrics_table.csv");
    EXPECT_TRUE(File) << "disp_metrics_table.csv is missing";
    std::map<std::string, std::vector<std::vector<std::string>>> Rows;
    std::string Line;
    while (std::getline(File, Line)) {
        if (Line.empty() || Line[0] == '#')
            continue;
        std::vector<std::string> Fields;
        std::stringstream S(Line);
        // Empty fields in the middle are kept, but one after a final comma is lost, so the last
        // column must hold a value. The kind stays in the row as field 0, which is why the values
        // are read from index 1.
        for (std::string Field; std::getline(S, Field, ',');)
            Fields.push_back(Field);
        Rows[Fields[0]].push_back(Fields);
    }
    return Rows;
}

int32_t DMInt(const std::string& S) { return std::stoi(S); }
float DMFloat(const std::string& S) { return std::stof(S); }

std::string DMRowText(const std::vector<std::string>& Row)
{
    std::string Joined;
    for (const std::string& F : Row)
        Joined += F + ",";
    return Joined;
}

} // namespace

TEST(QuickDispMetrics, ContextsFollowTheWorkedOutTable)
{
    TGuiServicesScope Scope;
    const auto Table = DispMetricsTable();
    ASSERT_FALSE(Table.empty());

    // at() throws for a missing kind, so a group left out of the table fails the test and is not
    // silently skipped.
    for (const auto& Row : Table.at("setppi")) {
        SCOPED_TRACE(DMRowText(Row));
        // Set before SetPPI so that each row is worked out under its own flags.
        PPIFlags = DMInt(Row[1]);
        TDispMetrics M;
        M.SetPPI(DMInt(Row[2]), DMInt(Row[3]));
        EXPECT_EQ(M.PPI, DMInt(Row[4]));
        EXPECT_EQ(M.PPIScaling, DMFloat(Row[5]));
        EXPECT_EQ(M.DivPPIScaling, DMFloat(Row[6]));
        // Floats are compared exactly, so the table needs enough digits for stof to give back the
        // same value.
        EXPECT_EQ(M.TruePPI, DMInt(Row[7]));
        EXPECT_EQ(M.TruePPIScaling, DMFloat(Row[8]));
        EXPECT_EQ(M.PixelSizeRI, DMInt(Row[9]));
        EXPECT_EQ(M.HalfPixelSizeRI, DMInt(Row[10]));
        EXPECT_EQ(M.PixelSizeR, float(M.PixelSizeRI));
        EXPECT_EQ(M.HalfPixelSizeR, float(M.HalfPixelSizeRI));
        EXPECT_EQ(M.PixelSize, DMFloat(Row[11]));
        EXPECT_EQ(M.HalfPixelSize, DMFloat(Row[12]));
        EXPECT_EQ(M.ScaleOnePixel, DMInt(Row[13]));
        EXPECT_EQ(MoveThreshold, DMInt(Row[14]));
    }
    // The rows above leave their last flags in the global; the groups below expect 1.
    PPIFlags = 1;

    for (const auto& Row : Table.at("scale")) {
        TDispMetrics M;
        M.SetPPI(DMInt(Row[1]));
        EXPECT_EQ(M.ScalePixels(DMFloat(Row[2])), DMInt(Row[3])) << Row[1] << " PPI, " << Row[2];
    }

    for (const auto& Row : Table.at("step")) {
        EXPECT_EQ(GetPPIStepIndex(DMInt(Row[1])), DMInt(Row[2])) << Row[1];
        EXPECT_EQ(GetNearestPPIStepIndex(DMInt(Row[1])), DMInt(Row[3])) << Row[1];
    }

    InitDispMetrics();
    for (const auto& Row : Table.at("apply")) {
        SCOPED_TRACE(DMRowText(Row));
        // The display and the raw PPI have to be in place before ApplyPPISettings is called, as
        // its results are checked against them.
        TGuiServicesScope::SetDisplay(DMInt(Row[1]), uint32_t(DMInt(Row[2])));
        MonitorRawPPI = DMInt(Row[3]);
        ApplyPPISettings(DMInt(Row[4]), DMInt(Row[5]), DMInt(Row[6]), DMInt(Row[7]), DMInt(Row[8]));
        EXPECT_EQ(MainDispMetrics->PPI, DMInt(Row[9]));
        EXPECT_EQ(PopupsDispMetrics->PPI, DMInt(Row[10]));
        EXPECT_EQ(ToolbarsDispMetrics->PPI, DMInt(Row[11]));
        EXPECT_EQ(RoundedDispMetrics->PPI, DMInt(Row[12]));
        for (TDispMetrics* M : {MainDispMetrics, PopupsDispMetrics, ToolbarsDispMetrics, RoundedDispMetrics})
            EXPECT_EQ(M->TruePPI, DMInt(Row[13]));
        EXPECT_EQ(UnscaledDispMetrics->PPI, 96);
        const std::vector<TShownMessageBox> Boxes = TakeShownMessageBoxes();
        ASSERT_EQ(Boxes.size(), size_t(DMInt(Row[14])));
        for (const TShownMessageBox& Box : Boxes) {
            EXPECT_EQ(Box.Caption, u"GUI scaling");
            EXPECT_EQ(Box.Message, u"GUI scaling factor has been clipped for safety on this desktop.");
            EXPECT_EQ(Box.Flags, 0x30u);
        }
    }
}

TEST(QuickDispMetrics, StartUpScalesForTheScreenAndTheMonitorsRawPPI)
{
    // The raw PPI is the mean of both axes, rounded down and at most 400: 150 and 111 give 130,
    // while 500 and 600 would give 550 and end at 400. A missing or failing query gives 0,
    // whatever values it filled in.
    const struct {
        bool Bound;
        HRESULT Answer;
        UINT X, Y;
        int32_t RawPPI;
    } Cases[] = {
        {false, S_OK, 0, 0, 0},          {true, E_INVALIDARG, 200, 200, 0}, {true, S_OK, 96, 97, 96},
        {true, S_OK, 97, 97, 97},        {true, S_OK, 150, 111, 130},      {true, S_OK, 500, 600, 400},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.RawPPI);
        TGuiServicesScope Scope;
        TGuiServicesScope::SetDisplay(1080, 144);
        // Static, because a lambda that turns into a plain function pointer cannot capture; each
        // case assigns them afresh.
        static UINT AnswerX, AnswerY;
        static HRESULT Answer;
        AnswerX = C.X, AnswerY = C.Y, Answer = C.Answer;
        vntest::TScopedOverride<HRESULT (*)(HANDLE, int32_t, UINT&, UINT&)> Query(
            GetDpiForMonitor, C.Bound ? +[](HANDLE, int32_t Kind, UINT& X, UINT& Y) {
                EXPECT_EQ(Kind, MDT_RAW_DPI);
                X = AnswerX, Y = AnswerY;
                return Answer;
            }
                                      : nullptr);
        int32_t MenuLooksReset = 0;
        ResetDefaultMenuPropHook = [&] { ++MenuLooksReset; };
        int32_t CursorsMade = 0;
        CreateGlyphCursorsHook = [&] { ++CursorsMade; };
        // A temporary DIB is taken and given back first, so the pool count of 0 expected below is
        // not merely that of a pool nobody has used.
        GetTempDIB(8, 8, true)->ReleaseTempDIB();

        InitDispMetrics();
        EXPECT_EQ(MonitorRawPPI, C.RawPPI);
        for (TDispMetrics* M : {MainDispMetrics, PopupsDispMetrics, ToolbarsDispMetrics})
            EXPECT_EQ(M->PPI, 144);
        EXPECT_EQ(RoundedDispMetrics->PPI, 192); // (144 + 48) div 96 x 96
        // With no raw PPI known, the true PPI falls back to the screen's 144.
        EXPECT_EQ(MainDispMetrics->TruePPI, C.RawPPI ? C.RawPPI : 144);
        EXPECT_EQ(MainContextTruePPI(), MainDispMetrics->TruePPI);
        EXPECT_EQ(UnscaledDispMetrics->PPI, 96);
        EXPECT_EQ(TempDIBPoolCount(), 0);
        EXPECT_EQ(MenuLooksReset, 3); // the input device type applied again: screen, read, settings
        EXPECT_EQ(CursorsMade, 1);

        TDispMetrics* Main = MainDispMetrics;
        InitDispMetrics(); // only once
        EXPECT_EQ(MainDispMetrics, Main);
        EXPECT_EQ(CursorsMade, 1);
        // Freeing clears the pointer, and the true PPI then reads as the default 96. As
        // InitDispMetrics works only once, this also lets the next case start up anew.
        FreeDispMetrics();
        EXPECT_EQ(MainDispMetrics, nullptr);
        EXPECT_EQ(MainContextTruePPI(), 96);
    }
}
