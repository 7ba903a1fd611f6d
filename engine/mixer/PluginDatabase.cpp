/*
 * Adds a plugin to the plugin database by saving its state as a preset into the folders picked in
 * the browser, with a picture and a description file beside each. AddToPDB finds the target
 * folder, collects the picked leaves and asks the user before anything is written. It then has
 * SavePresetWithThumbnail write each copy, and rereads the browser.
 */
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "Units/base/MessageBoxHook.h"
#include "Units/base/ProgramPaths.h"
#include "Units/gui/DIBmp.h"
#include "engine/mixer/PluginDatabase.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace {

constexpr uint32_t PDBQuestionFlags = 0x01 | 0x20;  // OK and Cancel, the question icon
constexpr char16_t PDBModularPrefix[] = u"SynthMaker - ";
constexpr char16_t PDBWrapperPrefix[] = u"Brivo Wrapper - ";

std::u16string PDBCompanionName(const std::u16string& FileName, const char16_t* Ext)
{
    const size_t Dot = FileName.rfind(u'.');
    const size_t Slash = FileName.find_last_of(u"/\\");
    // A dot counts only after the last slash, so "a.b/Kick" becomes "a.b/Kick.png" and the
    // folder's name stays whole.
    const bool HasExt = Dot != std::u16string::npos && (Slash == std::u16string::npos || Dot > Slash);
    return (HasExt ? FileName.substr(0, Dot) : FileName) + Ext;
}

bool PDBWriteDescription(const std::u16string& FileName, const std::u16string& PictureName)
{
    const std::string Path = Utf16ToUtf8(FileName);
    // A description left read-only would keep that mode across the replace.
    struct stat St;
    if (stat(Path.c_str(), &St) == 0)
        chmod(Path.c_str(), St.st_mode | S_IWUSR);
    const std::string Line = "Bitmap=" + Utf16ToUtf8(PictureName) + "\r\n";
    return SaveFileThroughTemp(Path, Line.data(), Line.size());
}

struct TPDBChoice {
    int32_t Counted = 0;
    // Points into the tree given to PDBCollect, which must stay alive and unchanged while the
    // choice is used.
    std::vector<const TBrowserFolder*> Chosen;
};

// The leaves of the tree that the user can see count; the opened or focused ones are chosen.
void PDBCollect(const TBrowserFolder& Folder, bool IsTarget, TPDBChoice& Choice)
{
    // A folder with children never counts itself, even when opened or focused; only its leaves can
    // be chosen.
    if (!Folder.Children.empty()) {
        for (const TBrowserFolder& Child : Folder.Children)
            PDBCollect(Child, false, Choice);
        return;
    }
    // The target folder itself counts even when not visible, so a database without subfolders can
    // still be chosen.
    if (!IsTarget && !Folder.Visible)
        return;
    ++Choice.Counted;
    if (Folder.Expanded || Folder.Focused)
        Choice.Chosen.push_back(&Folder);
}

std::u16string PDBFolderPath(const std::u16string& Path)
{
    return !Path.empty() && (Path.back() == u'/' || Path.back() == u'\\') ? Path : Path + u"/";
}

} // namespace

std::u16string PluginDatabaseEntryName(const std::u16string& UID)
{
    const std::u16string Modular = PDBModularPrefix;
    const std::u16string Wrapper = PDBWrapperPrefix;
    if (UID.find(Modular) != std::u16string::npos)
        return UID.substr(Modular.size());
    // "Brivo Wrapper - Reverb" gives "Reverb"; a UID shorter than the prefix does not match and is
    // kept as it is.
    if (UID.compare(0, Wrapper.size(), Wrapper) == 0)
        return UID.substr(Wrapper.size());
    return UID;
}

bool TExPlugin::SavePresetWithThumbnail(const std::u16string& FileName, const TDIB* Picture)
{
    // The state goes first: if it cannot be saved, no companion files are written.
    if (Hosting.PresetLinks->SavePluginState(*this, FileName) != 0)
        return false;
    if (!Picture)
        return true;
    // Linux has no hidden attribute: the browser hides the companions itself.
    const std::u16string PictureName = PDBCompanionName(FileName, u".png");
    // An exception from copying or saving the picture becomes a false result; the preset saved
    // above stays on disk.
    try {
        TDIB Copy(*Picture, true);
        Copy.SaveToFile(PictureName);
    } catch (...) {
        return false;
    }
    const size_t Slash = PictureName.find_last_of(u"/\\");
    // The description names the picture without its folder, as in "Bitmap=Reverb.png", so the
    // files can be moved together.
    return PDBWriteDescription(PDBCompanionName(FileName, u".nfo"),
                               Slash == std::u16string::npos ? PictureName : PictureName.substr(Slash + 1));
}

void TExPlugin::AddToPDB(std::unique_ptr<TDIB> Snapshot)
{
    TPluginPresetLinks& PL = *Hosting.PresetLinks;
    PL.ShowBrowser();
    // The object's actual type decides the folder: a mixer slot goes under Effects, any other
    // plugin under Generators.
    const bool MixerSlot = dynamic_cast<const TPluginRack*>(this) != nullptr;
    const std::u16string Target =
        ProgramFolder + u"Data/Patches/Plugin database/" + (MixerSlot ? u"Effects" : u"Generators");
    if (PL.BrowserOnAutomaticState())
        PL.SetBrowserState(0);
    TBrowserFolder Root;
    // A failed search is tried once more after the browser has been switched to its plugin
    // database state.
    if (!PL.LocateBrowserFolder(Target, Root)) {
        PL.ShowPluginDatabaseState();
        if (!PL.LocateBrowserFolder(Target, Root)) {
            HintMessageBox(u"Error|Could not find the plugin database folder.", MB_ICONERROR);
            return;
        }
    }
    TPDBChoice Choice;
    PDBCollect(Root, true, Choice);
    // Without a choice nothing is saved: the browser jumps to the target so that the user can pick
    // folders and run the command again.
    if (Choice.Chosen.empty()) {
        PL.BrowserJumpTo(Target);
        HintMessageBox(u"Plugin database|Please first |select| or |open| the plugin database subcategory folder(s) that "
                       u"describe this plugin best, then select add to plugin database again.",
                       MB_ICONINFORMATION);
        return;
    }
    const std::u16string Name = PluginDatabaseEntryName(GetUID());
    std::u16string Question = u"Confirm||" + Name + u"| will be added to ";
    // Folders are listed by name only when there was more than one to pick from; a single one is
    // presented as a favorite.
    if (Choice.Counted > 1) {
        Question += Choice.Chosen.size() == 1 ? u"this subcategory:" : u"these subcategories:";
        Question += u"\r";
        for (const TBrowserFolder* F : Choice.Chosen)
            Question += u"\r" + F->Name;
    } else {
        Question += u"the plugin database, as a favorite.\r\rRemember that you can create your own category folders in "
                    u"the plugin database.";
    }
    if (HintMessageBox(Question, PDBQuestionFlags) != IDOK)
        return;
    // Made only after the user agrees, and once for all folders. The snapshot is moved away here
    // and must not be used afterwards.
    const std::shared_ptr<TDIB> Thumbnail = MakeThumbnail(std::move(Snapshot));
    for (const TBrowserFolder* F : Choice.Chosen)
        SavePresetWithThumbnail(PDBFolderPath(F->Path) + Name + u".bst", Thumbnail.get());
    PL.RereadBrowser();
}
