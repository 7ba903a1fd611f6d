// A sampler channel's window on the desktop at its sample sheet and its envelope sheet: each
// shows as the window core composes it, and its picture is written for review.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Units/gui/tests/FontUnitScope.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"
#include "testing/GoldenPng.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// Sets up one looped sampler channel with an enabled envelope, then shows the same form at each
// sheet in turn, compares it with the composed picture and writes a PNG.
TEST(PluginSheetsDesktop, TheSampleAndEnvelopeSheetsShowAsComposed)
{
    VN_REQUIRE_X11("xwd");
    TEngineRig Rig;
    TPublicChannel& C = InsertChannel(Rig.E.Rack(), InsertAtEnd, false);
    C.SetType(ChanType_Sampler, true);
    const std::string Bar = VN_TEST_DATA "/bar.wav";
    LoadChannelSample(Rig.E.SampleWork(), C, std::u16string(Bar.begin(), Bar.end()), 0);
    // Needs the sample loaded first, since both points come from its length: a length of 1000
    // loops from 250 to 500.
    C.WAVSample->SetLoopPoints(C.WAVSample->Length / 4, C.WAVSample->Length / 2);
    C.WAVSample->Envelopes.Env[1].Enabled = true;
    C.WAVSample->Envelopes.Env[1].LFOAmt = 96;

    TPluginFormLinks Links; // outlives the window
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    constexpr int32_t W = 740, H = 520;
    Kit.Host().SetBounds(0, 100, W, H);
    auto& Form = Kit.Place<TPluginForm>({0, 0, W, H}, nullptr, Links);
    Form.SetPlugin(&C);
    for (const TPluginSheet Sheet : {psSmp, psIns}) {
        SCOPED_TRACE(Sheet);
        Form.SetSheetIndex(Sheet);
        Form.Show();
        Form.SetBounds(0, 0, W, H);
        ASSERT_TRUE(Kit.Shown());
        // The form's position is relative to the host's client area, while the screenshot needs
        // screen coordinates. The size is read back from the form, so the area follows its actual
        // bounds, not the ones asked for.
        const TPoint O = Kit.Host().ClientToScreen({Form.Left(), Form.Top()});
        const TRect Area{O.X, O.Y, O.X + Form.Width(), O.Y + Form.Height()};
        const int32_t AreaW = Area.Right - Area.Left, AreaH = Area.Bottom - Area.Top;
        // Waits for the screen to settle before the capture below. A mismatch does not end the
        // test, so the picture is still written.
        EXPECT_LE(ScreenDifferenceOnceSettled(*X11, Area), 1);
        std::vector<uint32_t> Screen = x11test::Screenshot(Area);
        // The encoder gets a bare pointer and trusts these dimensions, so a short capture must
        // stop here.
        ASSERT_EQ(Screen.size(), size_t(AreaW) * size_t(AreaH));
        // The server's pixels carry no alpha.
        for (uint32_t& P : Screen)
            P |= 0xFF000000u;
        // The name is joined on without a separator, so VN_BUILD_TREE has to end in one.
        const std::string Review =
            std::string(VN_BUILD_TREE) + (Sheet == psSmp ? "PluginSampleSheet.png" : "PluginEnvSheet.png");
        // The row stride is in bytes: 740 pixels of four bytes make 2960.
        std::ofstream(Review, std::ios::binary)
            << EncodePng(reinterpret_cast<const uint8_t*>(Screen.data()), AreaW * 4, AreaW, AreaH);
        RecordProperty(Sheet == psSmp ? "review_sample_sheet" : "review_envelope_sheet", Review);
    }
}

} // namespace
