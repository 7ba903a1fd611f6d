/*
 * Checks the choice window against installed plugins, first with made-up descriptions and then
 * with real ones from a scan. ShowMorePluginsWindow blocks while its window is open, so WhenShown
 * queues a call beforehand; it runs inside the modal loop, copies what the window shows into the
 * fixture and then closes it. The expectations read those copies after the call has returned. The
 * Debian test opens the list window directly through the rig instead.
 */
#include "Units/host/forms/MorePluginsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Units/host/PluginDatabaseQueries.h"
#include "Units/host/forms/tests/PluginListRig.h"
#include "Units/host/tests/VerifyingScanTree.h"
#include "testing/OutsideTools.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"

namespace morepluginswindow_test {

class MorePluginsWindow : public ::testing::Test {
protected:
    // Once the window runs: what it shows is noted, then the named item is chosen, or Escape
    // pressed when Choose is empty.
    void WhenShown(const std::string& Choose)
    {
        // Has to be queued before the window opens, as the test gets no control back until it
        // closes.
        QueueCall([this, Choose] {
            // The rig opened no window itself, so its Names and Item work on this one.
            Rig.Found = TPluginListRig::RunningWindow();
            ASSERT_NE(Rig.Found, nullptr);
            TPluginListForm& Form = *Rig.Found;
            Caption = Utf16ToUtf8(Form.Caption());
            Names = Rig.Names();
            std::sort(Names.begin(), Names.end()); // all of one format: the database's order
            Height = Form.Height();
            ClientWidth = Form.ClientWidth();
            ClientHeight = Form.ClientHeight();
            FirstColumn = Form.PluginListView->Columns()[0].Caption;
            ListBounds = Form.PluginListView->BoundsRect();
            if (!Choose.empty()) {
                Form.PluginListView->SetSelected(&Rig.Item(Choose));
                // Setting the result ends the modal loop as a confirmed choice, without a double
                // click.
                Form.ModalResult = mrOk;
                return;
            }
            FeedKey(VK_ESCAPE, true);
            FeedKey(VK_ESCAPE, false);
        });
    }
    TPluginListRig Rig;
    std::string Caption;
    std::vector<std::string> Names;
    int32_t Height = 0, ClientWidth = 0, ClientHeight = 0;
    std::u16string FirstColumn;
    TRect ListBounds;
};

TEST_F(MorePluginsWindow, TheGeneratorWindowListsTheInstalledGeneratorsAndAnswersTheChoice)
{
    // Describe writes the description file and takes the record out of the scanner's list again,
    // so these names can reach the window only through the database. Class 4 files the preset
    // under Generators, 0 under Effects.
    Rig.Describe("Kars", "DISTRHO", 4);
    Rig.Describe("Nekobi", "DISTRHO", 4);
    Rig.Describe("Echo", "Acme", 0);
    TPluginScanResult Result;
    Result.Name = u"Mine";
    WhenShown("");
    // Options 28 is 4 + 8 + 16: the scanner button, closing on a double click and the find box
    // taking typed letters. Columns 1078 is 1024 + 32 + 16 + 4 + 2: vendor, bits, format, name and
    // favourite.
    EXPECT_FALSE(ShowMorePluginsWindow(Result, pltGenerator, 28, 1078));
    EXPECT_EQ(Result.Name, u"Mine") << "a cancelled window leaves the record as it was";
    EXPECT_EQ(Caption, "Select generator plugin");
    EXPECT_EQ(Names, (std::vector<std::string>{"Kars", "Nekobi"}));
    EXPECT_EQ(FirstColumn, u"F");
    const TRect WorkArea = Screen->MonitorFromPoint({0, 0})->WorkareaRect();
    EXPECT_EQ(Height, WorkArea.Bottom - WorkArea.Top - 16);
    EXPECT_EQ(ClientWidth, 500);
    // The list fills the window but for the margins and the row of the find box.
    EXPECT_EQ(ListBounds.Left, 5);
    EXPECT_EQ(ListBounds.Top, 5);
    EXPECT_EQ(ListBounds.Right, 495);
    // From the bottom up: a margin of 5, the 25 pixel button row and another margin of 5.
    EXPECT_EQ(ListBounds.Bottom, ClientHeight - 5 - 25 - 5);

    WhenShown("Nekobi");
    EXPECT_TRUE(ShowMorePluginsWindow(Result, pltGenerator, 28, 1078));
    EXPECT_EQ(Result.Name, u"Nekobi");
    EXPECT_EQ(Result.VendorName, u"DISTRHO");

    struct TCase {
        TPluginListShowTypes Types;
        const char* Caption;
    };
    // The generator caption wins when both kinds are asked for, and no kind at all gives the
    // neutral one.
    for (const TCase& C : {TCase{pltEffect, "Select effect plugin"}, TCase{0, "Select plugin"},
                           TCase{pltEffect | pltGenerator, "Select generator plugin"}}) {
        WhenShown("");
        ShowMorePluginsWindow(Result, C.Types, 28, 1078);
        EXPECT_EQ(Caption, C.Caption);
    }
}

// Debian's plugins after a verifying scan that stores their presets, read back from the database.
TEST(MorePluginsWindowDebian, ListsDebiansSynthsAsGeneratorsAndTheEQAsAnEffectWithTheirVendors)
{
    VN_REQUIRE_FILES("/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/Nekobi-vst.so");
    TPluginListRig Rig;
    scan_tree::LayVerifyingTree(Rig.Tree, {});
    // Existing search paths are cleared before the plugin folder is added.
    PluginScanner->SearchPaths.Clear(0);
    PluginScanner->SearchPaths.Clear(7);
    PluginScanner->SearchPaths.Add(TPluginSearchPath::Create(u"/usr/lib/vst", 0));
    PluginScanner->Scan(0x187);
    ScanExistingPresets(*PluginScanner);
    // As the plugins name their makers.
    const std::map<std::string, std::string> Vendors = {
        {"Kars-vst", "falkTX"}, {"Nekobi-vst", "Sean Bolton, falkTX"}, {"3BandEQ-vst", "DISTRHO"}};
    struct TCase {
        TPluginListShowTypes Types;
        std::vector<std::string> Listed, Left;
    };
    // Each case names what must be listed and what must be left out, not the whole list, so other
    // plugins in the folder don't break it.
    for (const TCase& C : {TCase{pltGenerator, {"Kars-vst", "Nekobi-vst"}, {"3BandEQ-vst"}},
                           TCase{pltEffect, {"3BandEQ-vst"}, {"Kars-vst", "Nekobi-vst"}}}) {
        Rig.Open(ploShowScannerBtn | ploCloseOnExecuteItem | ploAutoFocusFindEdit, 1078, C.Types);
        const std::vector<std::string> Names = Rig.Names();
        for (const std::string& Name : C.Listed) {
            ASSERT_NE(std::find(Names.begin(), Names.end(), Name), Names.end()) << Name;
            // Vendor is the last visible column of 1078, hence the last sub-item.
            EXPECT_EQ(Utf16ToUtf8(Rig.Item(Name).SubItems.back()), Vendors.at(Name)) << Name;
        }
        for (const std::string& Name : C.Left)
            EXPECT_EQ(std::find(Names.begin(), Names.end(), Name), Names.end()) << Name;
    }
}

} // namespace morepluginswindow_test
