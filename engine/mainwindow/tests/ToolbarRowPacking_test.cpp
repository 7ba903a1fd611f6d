#include "engine/mainwindow/ToolbarRowPacking.h"

#include <gtest/gtest.h>

TEST(ToolbarRowPacking, BarsFillRowsLeftToRightAndMoveDownWhenFull)
{
    TToolbarRowPacking Rows;
    Rows.RowSize = 40;
    Rows.Overlap = 2;
    Rows.AvailableWidth = 500;
    Rows.MinMovedY = 0;
    EXPECT_EQ(Rows.Place(200, 40), (TPoint{0, 0}));
    EXPECT_EQ(Rows.Place(200, 40), (TPoint{202, 0}));
    // 404 + 200 is past 500: the next row.
    EXPECT_EQ(Rows.Place(200, 40), (TPoint{0, 40}));
    // A two-row bar starts after the longest of the rows it covers.
    Rows.Y = 0;
    EXPECT_EQ(Rows.Place(50, 80), (TPoint{404, 0}));
    EXPECT_EQ(Rows.RowEnds[0], 456);
    EXPECT_EQ(Rows.RowEnds[1], 456);
}

TEST(ToolbarRowPacking, AMovedBarGoesBelowTheControlBarAndATooWideOneStaysAtTheLastRow)
{
    TToolbarRowPacking Rows;
    Rows.RowSize = 40;
    Rows.AvailableWidth = 300;
    Rows.MinMovedY = 100;
    Rows.Place(250, 40);
    EXPECT_EQ(Rows.Place(100, 40), (TPoint{0, 100}));
    const TPoint TooWide = Rows.Place(400, 40);
    // From 100 down in whole rows: 620 is the last y in row 15.
    EXPECT_EQ(TooWide.Y, 620);
    EXPECT_EQ(TooWide.X, 0);
    EXPECT_EQ(Rows.RowEnds[15], 400);
}
