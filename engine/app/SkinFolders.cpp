/*
 * Builds skin paths and tries the folders in order, falling back to the default one.
 */
#include "engine/app/SkinFolders.h"

#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "engine/app/EngineStart.h"

std::u16string CurrentSkinFolder, AltSkinFolder;

std::u16string SkinFolderOf(const std::u16string& SkinName) { return ProgramFolder + u"Artwork/Skins/" + SkinName + u"/"; }

std::u16string GetSkinFile(const std::u16string& FileName)
{
    // An empty folder is passed over; otherwise the bare name would be tested against the working
    // folder.
    for (const std::u16string* Folder : {&CurrentSkinFolder, &AltSkinFolder})
        if (!Folder->empty() && SafeFileExists(*Folder + FileName))
            return *Folder + FileName;
    return DefaultSkinFolder + FileName;
}
