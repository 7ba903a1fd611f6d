/*
 * Checks the wallpaper form's layout arithmetic against tables that a Python script computes
 * independently. The script writes one case per line, a kind word followed by integers, and the
 * reader groups the lines by kind. The first test feeds each row's leading numbers to the function
 * for that kind and compares the result with the row's expected numbers. The column positions are
 * therefore a contract with the script: moving a column there means changing the indexes here. The
 * second test needs no script and pins down degenerate inputs by hand.
 */
#include "Units/gui/WPFormGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Units/gui/WallPaper.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

struct TGeometryRow {
    // The raw text, printed when a row fails so that the case can be found in the table.
    std::string Line;
    std::vector<int64_t> V;
};

std::map<std::string, std::vector<TGeometryRow>> ReadGeometryTables()
{
    vntest::TTempFolder Folder;
    const std::string Out = Folder.Path("tables.txt");
    // EXPECT, because ASSERT cannot return from a function with a result. If the script fails, the
    // tables stay empty and the caller's size checks stop the test.
    EXPECT_EQ(std::system(("python3 " + std::string(VN_TEST_DATA) + "/wp_form_tables.py " + Out).c_str()), 0);
    std::map<std::string, std::vector<TGeometryRow>> Tables;
    std::ifstream In(Out);
    std::string Line;
    while (std::getline(In, Line)) {
        std::istringstream S(Line);
        std::string Kind;
        S >> Kind;
        TGeometryRow Row{Line, {}};
        for (int64_t V; S >> V;)
            Row.V.push_back(V);
        Tables[Kind].push_back(Row);
    }
    return Tables;
}

// at() throws on a short row, so a truncated line fails the test instead of reading past its
// numbers.
int32_t At(const TGeometryRow& R, size_t I) { return int32_t(R.V.at(I)); }
TRect RectAt(const TGeometryRow& R, size_t I) { return {At(R, I), At(R, I + 1), At(R, I + 2), At(R, I + 3)}; }

} // namespace

TEST(WPFormGeometry, MatchesTheTableScript)
{
    VN_REQUIRE_TOOLS("python3");
    auto Tables = ReadGeometryTables();
    // Indexing a missing kind yields an empty list, over which the loops below would pass without
    // testing anything.
    ASSERT_GT(Tables["cells"].size(), 50u);
    ASSERT_GT(Tables["size"].size(), 300u);
    ASSERT_GT(Tables["pos"].size(), 40u);
    ASSERT_GT(Tables["hit"].size(), 1000u);

    for (const TGeometryRow& R : Tables["cells"]) {
        const auto Cells = WallPaperCells(At(R, 0), At(R, 1), RectAt(R, 2), {At(R, 6), At(R, 7)}, At(R, 8), At(R, 9),
                                          At(R, 10), At(R, 11));
        std::vector<TWallPaperCell> Want;
        for (size_t i = 0; i < size_t(At(R, 12)); ++i) {
            // Six numbers per cell follow the count in column 12, so cell 0 starts at 13 and cell
            // 1 at 19.
            const size_t B = 13 + 6 * i;
            Want.push_back({At(R, B), At(R, B + 1), At(R, B + 2), At(R, B + 3), At(R, B + 4), At(R, B + 5)});
        }
        EXPECT_EQ(Cells, Want) << R.Line;
    }

    for (const TGeometryRow& R : Tables["size"]) {
        TRect Rect = RectAt(R, 1);
        TWPSizeLimits L{RectAt(R, 5), {At(R, 9), At(R, 10)}, {At(R, 11), At(R, 12)}, RectAt(R, 13)};
        std::vector<TRect> Others;
        for (size_t i = 0; i < size_t(At(R, 23)); ++i)
            Others.push_back(RectAt(R, 24 + 4 * i));
        const TSnapTargets Snap{Others, RectAt(R, 19), At(R, 18)};
        ClipMoveRect(At(R, 0), Rect, L, At(R, 17) ? &Snap : nullptr);
        // The expected rectangle follows a list of varying length, so it is found from the end:
        // with two others in columns 24 to 31 it is in 32 to 35.
        EXPECT_EQ(Rect, RectAt(R, R.V.size() - 4)) << R.Line;
    }

    for (const TGeometryRow& R : Tables["pos"]) {
        int32_t X = At(R, 1), Y = At(R, 2);
        if (At(R, 0))
            ClipChildPos(X, Y, At(R, 3), RectAt(R, 4));
        else
            ClipTopLevelPos(X, Y, At(R, 3), RectAt(R, 4));
        EXPECT_EQ((TPoint{X, Y}), (TPoint{At(R, 8), At(R, 9)})) << R.Line;
    }

    for (const TGeometryRow& R : Tables["hit"]) {
        TWPSizeLimits L;
        L.NCBorder = RectAt(R, 4);
        L.MinMax = RectAt(R, 8);
        EXPECT_EQ(WPBorderHitTest(At(R, 0), At(R, 1), At(R, 2), At(R, 3), L), R.V.at(12)) << R.Line;
    }
}

// Regression: these used to divide by zero or loop for ever.
TEST(WPFormGeometry, ZeroStepsAndUntileableWallpapersEnd)
{
    EXPECT_EQ(CheckExtent(123, 100, 8192, 0), 123);
    EXPECT_EQ(CheckExtent(123, 100, 8192, -4), 123);
    TRect R{0, 0, 123, 77};
    TWPSizeLimits L{{100, 60, 8192, 8192}, {0, 0}, {100, 60}, {}};
    ClipMoveRect(8, R, L, nullptr);
    EXPECT_EQ(R, (TRect{0, 0, 123, 77}));

    // 8 x 8 with margins 4 all round has no middle: drawn once, cut to the control.
    EXPECT_EQ(WallPaperCells(8, 8, {4, 4, 4, 4}, {0, 0}, 500, 500, 500, 500),
              (std::vector<TWallPaperCell>{{0, 0, 8, 8, 0, 0}}));
    // The offset skips 2 columns and 3 rows: 17 of the 20 rows remain, and the 28 remaining
    // columns are cut to 3.
    EXPECT_EQ(WallPaperCells(30, 20, {4, 3, 5, 2}, {-2, -3}, 3, 500, 500, 500),
              (std::vector<TWallPaperCell>{{2, 3, 3, 17, 0, 0}}));
}
