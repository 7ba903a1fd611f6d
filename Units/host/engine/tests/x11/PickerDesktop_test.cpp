// The picker on a real X server under a compositor: the screen shows it blended over the window
// below as the window core composes it headless, and that window shows through the background
// at its opacity.
#include <gtest/gtest.h>

#include "Units/base/ProgramPaths.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/host/engine/PlugListForm.h"
#include "Units/host/engine/tests/PlugListFixture.h"
#include "platform/vcl/Application.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"

namespace {

int32_t WorstPickerDifference(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B)
{
    int32_t Worst = A.size() == B.size() ? 0 : 256;
    for (size_t i = 0; i < A.size() && i < B.size(); ++i)
        for (int32_t k = 0; k < 24; k += 8)
            Worst = std::max(Worst, std::abs(int32_t(A[i] >> k & 0xFF) - int32_t(B[i] >> k & 0xFF)));
    return Worst;
}

} // namespace

TEST(PickerDesktop, TheOpenPickerBlendsOverTheWindowBelowAsComposedHeadless)
{
    VN_REQUIRE_X11("xcompmgr");
    std::string Failure;
    ASSERT_TRUE(x11test::StartCompositor(Failure)) << Failure;
    TFontUnitScope Fonts;
    InitDispMetrics();
    vntest::TScopedOverride<int32_t> Level{FancyAnimationsLevel, 0}; // opened at once
    TPlugListFixture DB{"Data/Patches/Plugin database/"};
    vntest::TScopedOverride<std::u16string> Folder{ProgramFolder, Utf8ToUtf16(DB.Root.Slashed())};
    TPlugListLinks Links;
    vntest::TScopedOverride<TPlugListLinks*> Installed{PlugListLinks, &Links};
    auto* App = new TApplication(nullptr);
    {
        // Only over our own window: the desktop under the rest is not the headless one's.
        const TRect Below{0, 100, 700, 500};
        x11test::TPaintedWindow Underneath(RGB(240, 240, 240), Below);
        ShowPluginPicker(0, -1, -10);
        ASSERT_NE(PlugListForm, nullptr);
        TPlugListForm& Form = *PlugListForm;
        x11test::AwaitXWindow(Form.Handle());
        int32_t Worst = 256;
        EXPECT_TRUE(x11test::PumpUntil([&] {
            X11->Backend->Settle();
            Worst = WorstPickerDifference(x11test::BlendedScreenshot(Below), X11->Reference->ComposeScreen(Below));
            return Worst <= 1;
        })) << Worst;
        // Left of the tiles: the background over the window below at 236 of 256.
        const TPoint At{10, 300};
        const uint32_t Picker = Form.DIB()->ReadPixel(At.X - Form.Pos().Left, At.Y - Form.Pos().Top);
        const int32_t Alpha = int32_t(Picker >> 24);
        EXPECT_NEAR(Alpha, 235, 2);
        const std::vector<uint32_t> Shown = x11test::BlendedScreenshot({At.X, At.Y, At.X + 1, At.Y + 1});
        ASSERT_EQ(Shown.size(), 1u);
        for (int32_t k = 0; k < 24; k += 8)
            EXPECT_NEAR(int32_t(Shown[0] >> k & 0xFF), int32_t(Picker >> k & 0xFF) + 240 * (255 - Alpha) / 255, 2) << k;
        HidePluginPicker();
        x11test::PumpUntil([] { return false; }, 200);
    }
    delete App;
    FreeDispMetrics();
}
