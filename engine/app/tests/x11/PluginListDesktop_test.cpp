// The channel menus' plugin list window (generators) in a real window over a generated plugin
// database, shown as the window core composes it and kept for a person to look at when
// VN_SCREENSHOTS names a folder.
#include <gtest/gtest.h>

#include <string>

#include "Units/controls/ControlsStartup.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/x11/ScreenPicture.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/forms/MorePluginsWindow.h"
#include "Units/host/tests/PluginScanTree.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/Focus.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// Installed descriptions and presets of a few generators and an effect, by vendor.
void DescribePlugins(const scan_tree::TScanTree& Tree)
{
    struct TPlugin {
        const char* Name;
        const char* Vendor;
        int32_t PlugClass;
    };
    for (const TPlugin& P : {TPlugin{"Kars", "falkTX", 4}, TPlugin{"Nekobi", "Sean Bolton, falkTX", 4},
                             TPlugin{"Organ", "Acme Audio", 8}, TPlugin{"Strings", "Brick Labs", 4},
                             TPlugin{"3BandEQ", "DISTRHO", 0}}) {
        const std::string Kind = P.PlugClass == 0 ? "Effects" : "Generators";
        const std::string Folder = P.PlugClass == 8 ? "/VST3/" : "/VST/";
        const std::string Stem = "Data/Patches/Plugin database/Installed/" + Kind + Folder + P.Name;
        TPluginScanResult R;
        R.Init(Tree.Path16(std::string("Plugins/VST/") + P.Name + ".so"), true, P.PlugClass);
        R.Name = Utf8ToUtf16(P.Name);
        R.VendorName = Utf8ToUtf16(P.Vendor);
        R.Flags = srfWasVerified | srf64Bit;
        R.PresetFilename = Tree.Path16(Stem + ".bst");
        Tree.File(Stem + ".bst", "preset");
        UpdatePluginNFOFile(Tree.Path16(Stem + ".nfo"), false, R, nullptr);
    }
}

} // namespace

TEST(PluginListDesktop, TheGeneratorWindowShowsAsComposed)
{
    VN_REQUIRE_X11("xwd");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    InitQuickControls();
    scan_tree::TScanTree Tree;
    DescribePlugins(Tree);
    PluginScanner = Tree.MakeScanner();

    bool Shown = false;
    int32_t Difference = 256;
    QueueCall([&] {
        // The modal window is the active one.
        auto* Window = dynamic_cast<TCustomForm*>(TWinControl::FromHandle(GetActiveWindow()));
        EXPECT_TRUE(Window && Window->Caption() == u"Select generator plugin");
        Shown = Window && x11test::PumpUntil([&] {
                    gdkdesk::TGdkBackend& B = *X11->Backend;
                    return B.Settle() && B.XWindowOf(Window->Handle());
                });
        if (Shown) {
            const TPoint Origin = Window->ClientToScreen({0, 0});
            const TRect Area{Origin.X, Origin.Y, Origin.X + Window->ClientWidth(), Origin.Y + Window->ClientHeight()};
            Difference = ScreenDifferenceOnceSettled(*X11, Area);
            KeepScreenPicture(Area, "PluginListWindow.png");
        }
        if (Window)
            Window->ModalResult = mrCancel;
    });
    TPluginScanResult Result;
    EXPECT_FALSE(ShowMorePluginsWindow(Result, pltGenerator, 28, 1078));
    EXPECT_TRUE(Shown);
    EXPECT_LE(Difference, 1);
    PluginScanner.reset();
    DoneQuickControls();
}
