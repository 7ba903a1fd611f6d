// An effect slot's window with the Editor test plugin on the desktop: the editor's pattern shows
// centred in the plugin sheet, as the window core composes it.
#include <gtest/gtest.h>

#include <vector>

#include "Units/host/engine/PluginForm.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/host/tests/plugins/EditorPlug.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/tests/PluginSlotRig.h"
#include "platform/win/WindowTree.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

TEST(PluginFormDesktop, TheEditorsPatternShowsCentredInThePluginSheet)
{
    VN_REQUIRE_X11("xwd");
    TEngineRig Rig;
    TPluginFormLinks Links;
    TPluginRack& Slot = *Rig.E.Mixer().Track(1).PluginsT[0];
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Editor/Editor.dll", PlugClass_NativeEffect)), 0);
    TEditorPlugSetup Setup;
    Setup.AnswerLimits = true;
    Setup.MinWidth = Setup.MaxWidth = 24;  // narrower than the sheet selector: the window is wider
    Setup.MinHeight = Setup.MaxHeight = 40;
    Slot.BrivoPlug->Dispatcher(EditorPlugSetupID, 0, reinterpret_cast<intptr_t>(&Setup));
    Slot.EditorFlags &= ~EditorFlag_PluginEditor;  // with the top panel

    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& Form = Kit.Place<TPluginForm>({20, 20, 320, 220}, nullptr, Links);
    Form.SetPlugin(&Slot);
    Form.SetSheetIndex(psPlugin);
    Form.Show();
    ASSERT_TRUE(Kit.Shown());

    const HWND Editor = Slot.BrivoPlug->EditorHandle;
    ASSERT_NE(Editor, nullptr);
    TRect Shown;
    ASSERT_TRUE(GetWindowRect(Editor, Shown));
    TVectorSheet& Sheet = Form.Sheet(psPlugin);
    const TRect Inner = Sheet.InnerRect();
    const TPoint InnerOnScreen = Sheet.ClientToScreen({Inner.Left, Inner.Top});
    ASSERT_EQ(Shown.Right - Shown.Left, 24);
    ASSERT_GT(Inner.Right - Inner.Left, 24);
    EXPECT_EQ(Shown.Left - InnerOnScreen.X, (Inner.Right - Inner.Left - 24) / 2) << "centred";
    EXPECT_EQ(Shown.Top, InnerOnScreen.Y);

    EXPECT_LE(ScreenDifferenceOnceSettled(*X11, Shown), 1);
    const std::vector<uint32_t> Pixels = x11test::Screenshot(Shown);
    ASSERT_EQ(Pixels.size(), size_t(24 * 40));
    // The first square in the pattern's first colour, the next one in its second (COLORREF).
    EXPECT_TRUE(NearColor(Pixels[0], 0xFFF0C030, 1, 3)) << std::hex << Pixels[0];
    EXPECT_TRUE(NearColor(Pixels[EditorPatternCell], 0xFF102060, 1, 3)) << std::hex << Pixels[EditorPatternCell];
}

} // namespace
