/*
 * Chooses between the user's folder and one under the program folder by testing the parent of the
 * user's folder.
 */
#include "engine/app/StateFileFolder.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"

std::u16string GetStateFileFolder(const std::u16string& SubPath, const std::u16string& UserDataFolder)
{
    std::u16string Folder = UserDataFolder;
    RemoveTrailingBackslash(Folder);
    const size_t Slash = Folder.find_last_of(u"/\\");
    // For "D:\Data\Songs\" the test is on "D:\Data\", so "Songs" itself need not exist; a bare
    // name without a separator falls back.
    if (!Folder.empty() && Slash != std::u16string::npos && DirExists(Folder.substr(0, Slash + 1))) {
        AddTrailingBackslash(Folder);
        return Folder;
    }
    std::u16string Fallback = ProgramFolder + SubPath;
    AddTrailingBackslash(Fallback);
    return Fallback;
}
