#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "Units/controls/CommonQuickControls2_BitTable.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/win/Keyboard.h"

namespace {

constexpr TColor OffColor = 0x00302010, OnColorT = 0x0040C0F0;
constexpr uint32_t Back = 0xFF000000;

// The MIDI channel filter's shape: 16 cells, 32 per line, one row; cells 10 x 20.
class BitTable : public ::testing::Test {
protected:
    BitTable()
    {
        T.SetParentColor(false);
        T.SetColor(OffColor);
        T.SetOnColor(OnColorT);
        T.BeginLoading();
        T.EndLoading();
        T.QuickFont().SetColor(0x00FFFFFF);
    }
    // The middle of cell n in the table's coordinates.
    TPoint CellAt(int32_t n) const { return {n % 32 * T.DotW() + T.DotW() / 2, n / 32 * T.DotH() + T.DotH() / 2}; }
    std::vector<bool> States() const
    {
        std::vector<bool> S;
        for (int32_t n = 0; n <= T.Max(); ++n)
            S.push_back(T.BitState(n));
        return S;
    }

    TControlKit Kit;
    TQuickBitTable& T = Kit.Place<TQuickBitTable>({10, 10, 10 + 321, 10 + 21}, nullptr);
};

TEST_F(BitTable, OneRowOfSixteenInTheLeftHalf)
{
    EXPECT_EQ(T.DotW(), 10);
    EXPECT_EQ(T.DotH(), 20);
    EXPECT_EQ(States(), std::vector<bool>(16, false)); // new bytes start off
    Kit.RecordedFont().Texts.clear();
    const auto D = Kit.Render(T, Back);
    EXPECT_EQ(DrawnBounds(*D, Back), (TRect{1, 1, 160, 20}));
    std::vector<std::u16string> Numbers;
    for (int32_t n = 1; n <= 16; ++n)
        Numbers.push_back(IntToStrPadded(n, 0, u' '));
    EXPECT_EQ(Kit.RecordedFont().Texts, Numbers);
}

// Off cells are filled and numbered in the font's colour; on cells are outlined, filled at a
// quarter and numbered in the on colour brightened.
TEST_F(BitTable, OffAndOnCellsPaint)
{
    T.SetBit(1);
    Kit.RecordedFont().Calls.clear();
    const auto D = Kit.Render(T, Back);
    const uint32_t On = OpaqueFromTColor(OnColorT);
    EXPECT_EQ(D->ReadPixel(2, 2), OpaqueFromTColor(OffColor)); // cell 0's inside
    EXPECT_EQ(D->ReadPixel(10, 5), On);                         // cell 1's outline, left
    EXPECT_EQ(D->ReadPixel(15, 20), On);                        // ... and bottom
    const uint32_t Quarter = D->ReadPixel(12, 3);
    for (int Shift : {0, 8, 16})
        EXPECT_NEAR(int((Quarter >> Shift) & 0xFF), int(((On >> Shift) & 0xFF) * 64 / 256), 2) << Shift;
    const auto& Calls = Kit.RecordedFont().Calls;
    ASSERT_EQ(Calls.size(), 16u);
    EXPECT_EQ(Calls[0].Color & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Calls[1].Color & 0xFFFFFF, OpaqueFromTColor(BrightenColor(OnColorT, 52)) & 0xFFFFFF);
    EXPECT_EQ(Calls[1].Alpha, 272);
}

// A stroke does what its first cell asks: from an off cell it only sets, from an on cell it
// only clears; the right button the same, captured past the edge.
TEST_F(BitTable, StrokesSetOrClearByTheirFirstCell)
{
    T.SetBit(2);
    Kit.Drag(T, CellAt(0), CellAt(4), 8);
    EXPECT_EQ(States(), (std::vector<bool>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    T.ClearBit(3);
    Kit.Drag(T, CellAt(1), CellAt(5), 8);
    EXPECT_EQ(States(), (std::vector<bool>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Right button, from cell 13 out past the right end: the cells on the way and the last one.
    Kit.Drag(T, CellAt(13), {T.Width() + 40, 10}, 40, VK_RBUTTON);
    EXPECT_TRUE(T.BitState(13) && T.BitState(14) && T.BitState(15));
    EXPECT_FALSE(T.BitState(12));
    EXPECT_EQ(GetCaptureControl(), nullptr);
    // The spare pixels right of the last column belong to no cell, not to the next row's first.
    T.SetMax(63);
    T.SetBounds(10, 10, 330, 41);
    ASSERT_EQ(T.DotW(), 10);
    Kit.Click(T, {325, 5});
    EXPECT_FALSE(T.BitState(32));
}

// Bits past Max in the last byte are inverted too: they show once the range reaches them.
TEST_F(BitTable, MiddleClickInvertsHiddenBitsToo)
{
    T.SetMax(11);
    T.SetBit(0);
    Kit.Click(T, CellAt(3), VK_MBUTTON);
    EXPECT_FALSE(T.BitState(0));
    EXPECT_TRUE(T.BitState(11));
    T.SetMax(23);
    EXPECT_TRUE(T.BitState(15));
    EXPECT_FALSE(T.BitState(16)); // a new byte
}

TEST_F(BitTable, SetBitShowsOnlyAtTheNextPaint)
{
    const auto Before = Kit.Shown(T);
    T.SetBit(3);
    T.ClearBit(7);
    Kit.Pump();
    const auto Still = Kit.Shown(T, false);
    EXPECT_EQ(DrawnBounds(*Still, Before->ReadPixel(0, 0)), DrawnBounds(*Before, Before->ReadPixel(0, 0)));
    EXPECT_EQ(Still->ReadPixel(35, 5), Before->ReadPixel(35, 5));
    T.Invalidate();
    const auto After = Kit.Shown(T);
    EXPECT_NE(After->ReadPixel(35, 5), Before->ReadPixel(35, 5));
}

// Numbers outside the range neither read nor write past the bits; fewer than one cell per row
// counts as one; cells of no size leave the mouse without effect.
TEST_F(BitTable, OutOfRangeNumbersAndDegenerateGrids)
{
    for (int32_t Num : {-1, 16, 17, 1 << 30, -(1 << 30)}) {
        T.SetBit(Num);
        T.ClearBit(Num);
        EXPECT_FALSE(T.BitState(Num)) << Num;
    }
    EXPECT_EQ(States(), std::vector<bool>(16, false));

    T.SetDotsPerLine(0);
    T.SetBounds(10, 10, 21, 161);
    EXPECT_EQ(T.DotW(), 20);
    EXPECT_EQ(T.DotH(), 10);
    Kit.Click(T, {5, 35});
    EXPECT_TRUE(T.BitState(3));
    Kit.Render(T, Back);

    auto& Tiny = Kit.Place<TQuickBitTable>({10, 200, 30, 210}, nullptr);
    EXPECT_EQ(Tiny.DotW(), 0);
    Kit.Drag(Tiny, {1, 1}, {18, 8});
    Kit.Click(Tiny, {5, 5}, VK_RBUTTON);
    for (int32_t n = 0; n <= 15; ++n)
        EXPECT_FALSE(Tiny.BitState(n));
    Kit.Render(Tiny, Back);
}

} // namespace
