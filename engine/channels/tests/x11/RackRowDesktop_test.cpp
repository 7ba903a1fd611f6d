#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "engine/channels/tests/RackRowModel.h"
#include "engine/channels/tests/RackRowPictures.h"
#include "platform/win/MouseInput.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// A row's step grid in a real window at (10, 10) of the desktop kit's host.
class RackRowDesktop : public ::testing::Test, public TRackRowModel {
protected:
    // The grid's bounds on the screen.
    static TRect ScreenArea()
    {
        const TRect R = StepRowBounds(10, 10);
        const TPoint O{TDesktopKit::HostBounds.Left, TDesktopKit::HostBounds.Top};
        return {O.X + R.Left, O.Y + R.Top, O.X + R.Right, O.Y + R.Bottom};
    }
    // The screen point of a shown step's centre.
    static std::string StepOnScreen(int32_t Shown)
    {
        const TRect A = ScreenArea();
        return std::to_string(A.Left + 1 + Shown * 20 + 10) + " " + std::to_string(A.Top + 15);
    }
    std::vector<int32_t> SetSteps() const
    {
        std::vector<int32_t> On;
        for (int32_t S = 0; S < 16; ++S)
            if (C.SSGrid.PRGetBit(S))
                On.push_back(S);
        return On;
    }

    TPublicChannel& C = F.Chan(1);
};

// The golden the headless test keeps, its bytes as stored.
std::unique_ptr<TDIB> LoadGolden(const std::string& Path)
{
    auto Golden = std::make_unique<TDIB>();
    Golden->PremulAlpha = false;
    Golden->LoadFromPNGFile(std::u16string(Path.begin(), Path.end()));
    return Golden;
}

// The server shows the reviewed pictures of the step row and the overview row.
TEST_F(RackRowDesktop, StepRowShowsAsItsGolden)
{
    VN_REQUIRE_X11("xwd", "convert");
    TDesktopKit Kit(*X11);
    ShowStepRow(*this, Kit.Place<TSSGrid>(StepRowBounds(10, 10), nullptr, C, Rack));
    ASSERT_TRUE(Kit.Shown());
    EXPECT_TRUE(ShownAsHeadless(ScreenArea(), *LoadGolden(VN_TEST_DATA "/RackStepRow.png")));
}

TEST_F(RackRowDesktop, OverviewRowShowsAsItsGolden)
{
    VN_REQUIRE_X11("xwd", "convert");
    TDesktopKit Kit(*X11);
    ShowOverviewRow(*this, Kit.Place<TSSGrid>(StepRowBounds(10, 10), nullptr, C, Rack));
    ASSERT_TRUE(Kit.Shown());
    EXPECT_TRUE(ShownAsHeadless(ScreenArea(), *LoadGolden(VN_TEST_DATA "/RackOverviewRow.png")));
}

// A drag with the user's pointer from step 2 to step 9 sets 2..9, and nothing else.
TEST_F(RackRowDesktop, APointerDragSetsTheStepsPassed)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    Kit.Place<TSSGrid>(StepRowBounds(10, 10), nullptr, C, Rack);
    ASSERT_TRUE(Kit.Shown());
    const std::vector<int32_t> Expected{2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(Kit.User("mousemove " + StepOnScreen(2) + " mousedown 1 mousemove " + StepOnScreen(5) + " mousemove " +
                             StepOnScreen(9) + " mouseup 1",
                         [&] { return SetSteps() == Expected && !GetCapture(); }))
        << SetSteps().size();
    EXPECT_EQ(F.CurNotes().Count(), 8);
}

} // namespace
