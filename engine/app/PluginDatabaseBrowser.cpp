/*
 * Opens the chosen branches of the plugin database in the browser and jumps to their parent
 * folder, with automatic expansion switched off meanwhile and restored before the jump.
 */
#include "engine/app/PluginDatabaseBrowser.h"

#include <string>

#include "Units/base/ProgramPaths.h"
#include "Units/host/PluginDatabaseNames.h"
#include "engine/app/MainWindowLinks.h"

void ShowPluginDatabaseInBrowser(int32_t Flags)
{
    std::u16string Path = ProgramFolder + PluginDatabaseFolder;
    if (Flags & 4)
        Path += InstalledFolder;
    TBrowserLinks& Browser = *MainWindowLinks().Browser;
    Browser.SwitchBrowserStateToShow(true);
    Browser.CollapseTree();
    const bool AutoExpand = Browser.AutoExpand();
    Browser.SetAutoExpand(false);
    // Flags 13 (8 + 4 + 1) opens Generators and its New folder in the installed part.
    const struct { int32_t Bit; const char16_t* Branch; } Branches[] = {{2, u"Effects"}, {1, u"Generators"}};
    for (const auto& B : Branches)
        if (Flags & B.Bit) {
            Browser.ExpandFolderNode(Path + B.Branch);
            if (Flags & 8)
                Browser.ExpandFolderNode(Path + B.Branch + u"/New");
        }
    Browser.SetAutoExpand(AutoExpand);
    // Cuts the separator that the branch names needed.
    Path.pop_back();
    Browser.JumpToFile(Path);
}
