/*
 * Reads the plugin database's two branches into sorted file and name lists, and fills menus from
 * the names. A name's object carries its index in the file list, which ties the two differently
 * sorted lists together.
 */
#include "engine/mainwindow/PluginDatabaseMenus.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/gui/QuickPopup.h"
#include "Units/host/PluginDatabaseNames.h"
#include "platform/vcl/Menus.h"

namespace {

// The voice effects are chosen elsewhere, never from the plugin menus.
bool IsVoiceEffect(const std::u16string& Path)
{
    // Needs the folder, a separator and at least one character more: "Voice/a.bst" matches,
    // "VoiceBox/a.bst" does not, as its sixth character is no separator.
    return Path.size() > 6 && UpperCase(Path.substr(0, 5)) == u"VOICE" && (Path[5] == u'/' || Path[5] == u'\\');
}

std::u16string MenuName(const std::u16string& Path, bool Flat)
{
    // Without a separator npos + 1 wraps to 0 and the whole path is kept. "Bass/Deep.bst" becomes
    // "Deep" when flat, else "Bass/Deep".
    std::u16string Name = Flat ? Path.substr(Path.find_last_of(u"/\\") + 1) : Path;
    const size_t Dot = Name.rfind(u'.');
    return Dot == std::u16string::npos ? Name : Name.substr(0, Dot);
}

void ReadBranch(const std::u16string& Folder, TAbcStringlist& Files, TAbcStringlist& Names, bool Flat,
                bool DropVoice)
{
    TStringList Found;
    ListFilesInFolder(Folder, {u".BST"}, Found, lfRelativeNames | lfRecursive);
    for (int32_t I = 0; I < Found.Count(); ++I)
        Files.AddAbc(Found.Strings(I));
    // Runs backwards because a deletion shifts later entries down, and before the names are made
    // because their stored indexes must fit the final list.
    if (DropVoice)
        for (int32_t I = Files.Count() - 1; I >= 0; --I)
            if (IsVoiceEffect(Files.Strings(I)))
                Files.Delete(I);
    for (int32_t I = 0; I < Files.Count(); ++I)
        Names.AddObjectAbc(MenuName(Files.Strings(I), Flat), reinterpret_cast<void*>(intptr_t(I)));
}

} // namespace

TPluginDatabaseLists::TPluginDatabaseLists()
    : GeneratorFiles(true, false), EffectFiles(true, false), GeneratorNames(true, false), EffectNames(true, false)
{
    // Two files of one name in two folders are two entries, flat or not.
    for (TAbcStringlist* L : {&GeneratorFiles, &EffectFiles, &GeneratorNames, &EffectNames})
        L->Duplicates = dupAccept;
}

void ReadPluginDatabaseFiles(TPluginDatabaseLists& Lists, const std::u16string& DatabaseFolder, bool Flat)
{
    // ReadBranch appends, so old entries must go first.
    for (TAbcStringlist* L : {&Lists.GeneratorFiles, &Lists.EffectFiles, &Lists.GeneratorNames, &Lists.EffectNames})
        L->Clear();
    ReadBranch(DatabaseFolder + EffectsFolder, Lists.EffectFiles, Lists.EffectNames, Flat, true);
    ReadBranch(DatabaseFolder + GeneratorsFolder, Lists.GeneratorFiles, Lists.GeneratorNames, Flat, false);
}

void FillPluginMenu(TQuickMenuItem& Menu, const TStringList& Names, TNotifyEvent OnClick)
{
    // Backwards, since a deleted item leaves the menu and moves its followers down.
    for (int32_t I = Menu.Count() - 1; I >= 0; --I)
        if (!Menu.Items(I)->Owner())
            delete Menu.Items(I);
    Menu.FillWithFileList(Names, 0, 0, std::move(OnClick), nullptr);
}
