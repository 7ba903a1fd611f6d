/*
 * Checks two plugin database commands by what they leave behind: the calls made to the browser,
 * and the folders and message box left by a scan. The first test puts a recording browser behind
 * the host links and compares its whole call list, so order counts as much as content. The second
 * swaps the process's scanner for one over a small program folder, runs ScanPlugins in each mode
 * and takes the box it presented. Browser links, scanner and presented boxes are shared by the
 * process, so each case has to put them back or empty them before the next.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "Units/base/ProgramPaths.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/tests/PluginScanTree.h"
#include "engine/app/EngineBrivoHostLinks.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/PluginScanStart.h"
#include "engine/app/tests/EngineRig.h"
#include "platform/win/CodePage.h"

namespace plugin_database_commands_test {

namespace fs = std::filesystem;
using TCalls = std::vector<std::u16string>;

// Writes every command down as text in the order it arrives, so one vector comparison covers
// sequence and arguments. AutoExpand is a query: it answers from the last value set and leaves no
// entry.
class TRecordingBrowser final : public TBrowserLinks {
public:
    void SwitchBrowserStateToShow(bool PluginDatabase) override { Calls.push_back(PluginDatabase ? u"show database" : u"show"); }
    void CollapseTree() override { Calls.push_back(u"collapse"); }
    bool AutoExpand() override { return Auto; }
    void SetAutoExpand(bool Value) override
    {
        Auto = Value;
        Calls.push_back(Value ? u"auto on" : u"auto off");
    }
    void ExpandFolderNode(const std::u16string& Path) override { Calls.push_back(u"expand " + Relative(Path)); }
    void JumpToFile(const std::u16string& Path) override { Calls.push_back(u"jump " + Relative(Path)); }

    // Cutting off the program folder keeps the expected texts independent of where the tests run.
    // A path elsewhere gets a prefix, so it cannot pass for a relative one.
    static std::u16string Relative(const std::u16string& Path)
    {
        return Path.starts_with(ProgramFolder) ? Path.substr(ProgramFolder.size()) : u"outside " + Path;
    }
    TCalls Calls;
    bool Auto = true;
};

TEST(PluginDatabaseCommands, TheBrowserOpensTheBranchesTheFlagsAsk)
{
    const std::u16string DB = u"Data/Patches/Plugin database/";
    // In these cases bit 1 goes with Generators, 2 with Effects, 4 with the Installed branch and 8
    // with the New folder inside. So 5 expands Installed/Generators and jumps to Installed, while
    // 3 expands Effects before Generators. Without bit 4 the jump goes to the database folder
    // itself, named without its closing slash.
    const struct {
        int32_t Flags;
        TCalls Expanded;
        std::u16string Jump;
    } Cases[] = {
        {5, {u"expand " + DB + u"Installed/Generators"}, DB + u"Installed"},
        {2 | 8, {u"expand " + DB + u"Effects", u"expand " + DB + u"Effects/New"}, DB.substr(0, DB.size() - 1)},
        {3, {u"expand " + DB + u"Effects", u"expand " + DB + u"Generators"}, DB.substr(0, DB.size() - 1)},
        {0, {}, DB.substr(0, DB.size() - 1)},
    };
    TEngineRig Rig;
    // The links the native plugin host's dispatcher calls.
    TEngineBrivoHostLinks Links(Rig.E);
    for (const auto& C : Cases) {
        TRecordingBrowser Browser;
        InstallBrowserLinks(&Browser);
        Links.ShowPluginDatabaseInBrowser(C.Flags);
        // The links are taken out before Browser leaves scope, so no pointer to a dead object
        // stays installed.
        InstallBrowserLinks(nullptr);
        // Auto expand is off while the tree collapses open branches are added, and on again before
        // the jump.
        TCalls Expected = {u"show database", u"collapse", u"auto off"};
        Expected.insert(Expected.end(), C.Expanded.begin(), C.Expanded.end());
        Expected.push_back(u"auto on");
        Expected.push_back(u"jump " + C.Jump);
        EXPECT_EQ(Browser.Calls, Expected) << C.Flags;
    }
}

// The process's scanner replaced, for one test, by one over a program folder of its own with
// one plugin a fast scan finds.
struct TScannerScope {
    TScannerScope()
    {
        // The plugin file is put in place before the scanner over this tree is made and run.
        Tree.Elf("Plugins/VST/Echo.so");
        Saved = std::move(PluginScanner);
        PluginScanner = Tree.MakeScanner();
    }
    ~TScannerScope()
    {
        // Assigning the saved scanner drops the test's own while Tree, a member, still exists.
        // Taking the boxes afterwards empties the list even when a failed assertion ended the test
        // early.
        PluginScanner = std::move(Saved);
        TakePresentedMsgBoxes();
    }
    bool DatabaseWritten() const { return fs::exists(Tree.Path("Data/Patches/Plugin database/Installed/Effects")); }

    scan_tree::TScanTree Tree;
    std::unique_ptr<TPluginScanner> Saved;
};

TEST(PluginDatabaseCommands, ScansRunFastHereOrInThePluginManagerAndSayWhere)
{
    const std::u16string Notes =
        u"\r\rTo make a |favorite| plugin in the Plugin database, Plugin picker & Plugin list menus, open the plugin "
        u"and |Add to plugin database (flag as favorite)| from the plugin wrapper menu OR use the |More plugins| "
        u"option for quick favoriting.\r\rTo |delete| a plugin from the database, right-click it in the Browser and "
        u"select |Delete file| from the pop-up menu.\r\r|NOTE|: The plugin database is a standard folder on your disk "
        u"so feel free to reorganize and or create/delete categories using any file manager.";
    const std::u16string Fast = u"Fast scan completed|The plugins found in standard and custom search folders have "
                                u"been added to the Browser in |Plugin database\\Installed|. Plugins have not been "
                                u"verified as working or categorized." + Notes;
    const std::u16string Verified =
        u"Plugin manager opened| The plugin manager has now been opened. Click on the |Start scan| button to perform "
        u"a deep scan. This process will take a while, but you may continue using Velvona.\r\rWhen this scan has "
        u"finished, all of your installed plugins will be available in the browser inside |Plugin "
        u"database\\Installed|." + Notes;
    // Modes 0 and 1 scan in this process and write the database; mode 2 opens the plugin manager,
    // so no folder may appear.
    const struct {
        int32_t Mode;
        bool ScannedHere;
        std::u16string Text;
    } Cases[] = {{0, true, Fast}, {1, true, Fast}, {2, false, Verified}};
    for (const auto& C : Cases) {
        // A new scope per case brings its own folder, so the database written for mode 0 cannot
        // satisfy the check for mode 1.
        TScannerScope Scope;
        ScanPlugins(C.Mode);
        EXPECT_EQ(Scope.DatabaseWritten(), C.ScannedHere) << C.Mode;
        const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
        ASSERT_EQ(Boxes.size(), 1u);
        // The first bar parts caption from body: in the fast text it stands at index 19, right
        // after "Fast scan completed". Later bars stay in the body and mark highlights.
        const size_t Bar = C.Text.find(u'|');
        EXPECT_EQ(Boxes[0].Caption, C.Text.substr(0, Bar));
        EXPECT_EQ(Boxes[0].Flags, 0x20040u);
        EXPECT_TRUE(Boxes[0].DontShowAgainVisible);
        EXPECT_EQ(DSTITFIdent, u"PluginScan");
        // The words between bars are highlighted.
        TMsgBoxContent Expected;
        MsgBoxHighlightBars(Expected, C.Text.substr(Bar + 1));
        EXPECT_EQ(Boxes[0].Body, Expected.Body) << C.Mode;
    }
}

} // namespace plugin_database_commands_test
