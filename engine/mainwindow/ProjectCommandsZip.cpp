/*
 * Gathers the sample files for a zipped project, puts a finished temporary file in place of the
 * old one, and picks the project out of an unpacked folder. The three functions share no state and
 * report failure only by their result: a shorter list, false or an empty name.
 */
#include "engine/mainwindow/ProjectCommandsZip.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/PublicChannel.h"
#include "engine/files/ProjectBackup.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace fs = std::filesystem;

void CollectSampleFiles(const TChannelRack& Rack, TPluginHosting& Hosting, std::vector<std::u16string>& List)
{
    // Upper-case names without folders: "a/Kick.wav" and "b/KICK.WAV" both give KICK.WAV, so the
    // second is dropped. Seeded from List, so entries the caller already put there win.
    std::set<std::u16string> BareNames;
    for (const std::u16string& Name : List)
        BareNames.insert(UpperCase(ExtractFileName(Name)));
    const auto Add = [&](const std::u16string& Name) {
        if (BareNames.insert(UpperCase(ExtractFileName(Name))).second)
            List.push_back(Name);
    };
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        const TPublicChannel* Channel = Rack.ChanList.GetChannel(I);
        if (!Channel->WAVSample || Channel->WAVSample->SampleFileName.empty())
            continue;
        const std::u16string Located = LocateDataFile(Channel->WAVSample->SampleFileName);
        if (!Located.empty() && SafeFileExists(Located))
            Add(Located);
    }
    for (const std::u16string& Name : NativePluginFileNames(Hosting))
        Add(Name);
}

bool ReplaceWithTemp(const std::u16string& FileName, const std::u16string& TempName)
{
    // A copy, never a move: until the rename the old file stands at its name.
    if (SafeFileExists(FileName))
        BackupBeforeOverwrite(FileName);
    // rename answers 0 on success. Where it cannot cross file systems, TempName has to lie on the
    // same one as FileName.
    return std::rename(Utf16ToUtf8(TempName).c_str(), Utf16ToUtf8(FileName).c_str()) == 0;
}

std::u16string FindUnzippedProject(const std::u16string& Folder)
{
    // Sorted sets make the choice independent of the order in which the folder lists its files.
    std::set<std::u16string> Projects, Mobile;
    std::error_code Ignored;
    // Looks at the folder's own files only, not at sub-folders. With the error code a folder that
    // cannot be opened gives an empty loop, and so an empty name.
    for (const auto& Entry : fs::directory_iterator(Utf16ToUtf8(Folder), Ignored)) {
        if (!Entry.is_regular_file(Ignored))
            continue;
        const std::u16string Name = Utf8ToUtf16(Entry.path().string());
        const std::u16string Ext = UpperCase(ExtractFileExt(Name));
        if (Ext == u".VNP")
            Projects.insert(Name);
        else if (Ext == u".VNM")
            Mobile.insert(Name);
    }
    if (!Projects.empty())
        return *Projects.begin();
    return Mobile.empty() ? std::u16string() : *Mobile.begin();
}
