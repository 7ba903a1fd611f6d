// The kit itself: input arrives in the control's coordinates as the program routes it, a drag
// under the lock measures the real motion across wraps, and the probes read what was painted.
#include "Units/controls/tests/ControlKit.h"

#include <gtest/gtest.h>

#include <numbers>

#include "Units/controls/tests/DragProbe.h"

TEST(ControlKit, InputArrivesInTheControlsCoordinates)
{
    TControlKit Kit;
    auto& Probe = Kit.Place<TDragProbe>({50, 40, 90, 70});
    Kit.Click(Probe, {3, 4});
    EXPECT_EQ(Probe.Downs, (std::vector<TPoint>{{3, 4}}));
    EXPECT_EQ(Probe.Ups, (std::vector<TPoint>{{3, 4}}));
    EXPECT_EQ(Kit.ScreenOf(Probe, {3, 4}), (TPoint{153, 144}));
    Kit.Wheel(Probe, {5, 5}, -240);
    EXPECT_EQ(Probe.Wheels, -240);
}

// Dragged 900 pixels to the left from near the screen's left edge: the cursor wraps round
// and shows again where the press was; the control measured the whole way.
TEST(ControlKit, ALockedDragMeasuresAcrossTheWrap)
{
    TControlKit Kit;
    auto& Probe = Kit.Place<TDragProbe>({0, 0, 40, 30});
    Kit.Drag(Probe, {10, 10}, {-890, 10}, 9);
    EXPECT_EQ(Probe.Moved, (TPoint{900, 0}));
    EXPECT_EQ(TControlKit::CursorPos(), Kit.ScreenOf(Probe, {10, 10}));
    EXPECT_EQ(Probe.Ups.size(), 1u); // the capture kept the release with the control
    const auto Log = TControlKit::TakeCursorLog();
    ASSERT_GE(Log.size(), 3u);
    EXPECT_EQ(Log.front().Kind, THeadlessBackend::TCursorEvent::Hide);
    EXPECT_EQ(Log.back().Kind, THeadlessBackend::TCursorEvent::Show);
    EXPECT_TRUE(std::any_of(Log.begin(), Log.end(), [](const auto& E) { return E.At.X > 1800; }));
}

TEST(ControlKit, ProbesReadThePaintedPixels)
{
    TControlKit Kit;
    auto& Probe = Kit.Place<TDragProbe>({20, 20, 40, 35});
    const auto Alone = TControlKit::Render(Probe);
    EXPECT_EQ(DrawnBounds(*Alone), Probe.Block);
    EXPECT_EQ(PixelAtAngle(*Alone, 4, 8, 0, 5), 0xFF20C040u); // (9, 8)
    EXPECT_EQ(PixelAtAngle(*Alone, 9, 12, std::numbers::pi / 2, 5), 0xFF20C040u); // (9, 7): y grows upwards
    EXPECT_EQ(PixelAtAngle(*Alone, 9, 8, std::numbers::pi, 50), 0u);              // outside
    const auto Shown = Kit.Shown(Probe);
    EXPECT_EQ(Shown->ReadPixel(5, 7), 0xFF20C040u);
    EXPECT_EQ(DrawnBounds(*Shown, Shown->ReadPixel(0, 0)), Probe.Block);
}
