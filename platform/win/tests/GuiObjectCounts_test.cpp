/*
 * Checks that the counts of GDI and USER objects rise with creation and return to their start
 * after destruction.
 */
#include "platform/win/GuiObjectCounts.h"

#include <gtest/gtest.h>

#include "platform/win/DeviceContext.h"
#include "platform/win/tests/WindowFixture.h"

namespace {

TEST(GuiObjectCounts, DeviceContextsBitmapsAndWindowsCountWhileTheyLive)
{
    wintest::ResetInput();
    // Other tests may leave objects alive, so only differences from this start are compared.
    const TGuiObjectCounts Before = GetGuiObjectCounts();
    {
        wintest::TLog Log;
        wintest::TRecordedWindow Window(Log, {});
        HDC DC = CreateCompatibleDC(nullptr); // with the empty bitmap it starts with
        TBitmapInfoHeader Info;
        Info.Width = 4;
        Info.Height = 4;
        Info.BitCount = 32;
        void* Bits = nullptr;
        HBITMAP Bitmap = CreateDIBSection(DC, Info, 0, &Bits, nullptr, 0);
        ASSERT_NE(Bitmap, nullptr);
        const TGuiObjectCounts During = GetGuiObjectCounts();
        // Three GDI objects: the DC, its initial bitmap and the DIB section. The window counts
        // under USER only.
        EXPECT_EQ(During.GDI, Before.GDI + 3);
        EXPECT_EQ(During.USER, Before.USER + 1);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    wintest::PumpReady();
    const TGuiObjectCounts After = GetGuiObjectCounts();
    EXPECT_EQ(After.GDI, Before.GDI);
    EXPECT_EQ(After.USER, Before.USER);
}

} // namespace
