// A sampler's plugin window on the desktop, its function sheet shown: what the server shows of
// it is kept for a person to look at (beside the test's output; also when VN_SCREENSHOTS names
// a folder).
#include <gtest/gtest.h>

#include <string>

#include "Units/controls/ControlsStartup.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/tests/x11/RealAnimClock.h"
#include "Units/gui/tests/x11/ScreenPicture.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "platform/vcl/Application.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

TEST(PluginWindowDesktop, ASamplersFunctionSheet)
{
    VN_REQUIRE_X11("xwd");
    static std::string Failure;
    TFontUnitScope Fonts;
    TRealAnimClock Clock;
    TDesktopKit Kit(*X11);
    InitQuickControls();
    vntest::TTempFolder Pictures;
    {
        // Destruction runs backwards through this block: the form goes first, then the links and
        // the engine it refers to, and all of them before DoneQuickControls.
        TEngineRig Engine;
        TPublicChannel& Sampler = *Engine.E.Rack().ChanList.GetChannel(0);
        // Gives the root note caption checked below a known value: 60 is 5 times 12 with remainder
        // 0, hence C5 with octaves counted from 0.
        Sampler.WAVSample->MiddleNote = 60;
        TPluginFormLinks Links;
        TPluginForm Form(nullptr, Links);
        Form.SetPlugin(&Sampler);
        Form.SetBounds(420, 100, 700, 620);
        Form.SetSheetIndex(psFunc);
        Form.Show();
        // Waits until the server has a window for the form; a screenshot taken earlier could miss
        // it.
        ASSERT_TRUE(x11test::PumpUntil([&] {
            gdkdesk::TGdkBackend& B = *x11test::Session(Failure)->Backend;
            return B.Settle() && B.XWindowOf(Form.Handle());
        }));
        EXPECT_EQ(Form.SheetIndex(), psFunc);
        EXPECT_EQ(Form.ChannelControls().Panel(fpKeyboard).Caption(), u"Root note: C5");
        // The condition is never true, so this pumps messages for the whole 300, giving the sheet
        // time to finish drawing before the picture is taken. The result is ignored on purpose.
        x11test::PumpUntil([] { return false; }, 300);
        const TPoint O = Form.ClientToScreen({0, 0});
        const TRect Area{O.X, O.Y, O.X + Form.Width(), O.Y + Form.Height()};
        const std::string Path = Pictures.Path("SamplerFunctionSheet.png");
        // No pixels are compared here; the test only checks the sheet index and the caption.
        SaveScreenPicture(Area, {Path});
        KeepScreenPicture(Area, "SamplerFunctionSheet.png");
        ::testing::Test::RecordProperty("SamplerFunctionSheet.png", Path);
        // Messages still queued by hiding are handled while the form exists, before the block ends
        // and destroys it.
        Form.Hide();
        Application->ProcessMessages();
    }
    DoneQuickControls();
}

} // namespace
