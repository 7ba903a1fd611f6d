// The VST3 plugin's preset list: its own programs, then the ".vstpreset" files of the user's,
// the user's factory and the shared factory folders.
#include <algorithm>

#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/SpecialFolders.h"
#include "Units/host/VST3BStream.h"
#include "Units/host/VST3Plugin.h"
#include "Units/host/VST3Text.h"
#include "Units/host/VSTPresetFile.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"

namespace {

// A row's position is the Tag that FilePresetFolder, ReadFilePresets and SetPreset share, so the
// rows, the cases in FilePresetFolder and the three path members have to keep the same order.
struct TPresetFolderKind {
    int32_t CSIDL;
    const char16_t* Prefix;
};
constexpr TPresetFolderKind PresetFolderKinds[3] = {
    {CSIDL_PERSONAL, u"VST - User\\"},
    {CSIDL_APPDATA, u"VST - User factory\\"},
    {CSIDL_COMMON_APPDATA, u"VST - Shared\\"},
};

// A vendor or plugin name as one folder name: what Windows forbids in names becomes "_".
std::u16string PresetFolderName(const std::string& Name)
{
    // Without the replacement a vendor called "A/B" would add a folder level to the path; here it
    // becomes "A_B".
    std::u16string Text = Utf8ToUtf16(Name);
    for (char16_t& C : Text)
        if (std::u16string_view(u"\"*/:<>?\\|").find(C) != std::u16string_view::npos)
            C = u'_';
    return Text;
}

} // namespace

const std::u16string& TVST3Plugin::FilePresetFolder(int32_t Tag) const
{
    switch (Tag) {
    case 0: return FilePreset_UserPath;
    case 1: return FilePreset_UserFactoryPath;
    default: return FilePreset_SharedFactoryPath;
    }
}

// Rebuilds the whole index range: programs take 0 to InternalPresetCount - 1 and the files follow.
// With 5 programs and 3 files PresetCount is 8, and index 6 is the second file. GetPresetName and
// SetPreset undo this by subtracting InternalPresetCount.
void TVST3Plugin::ReadPresets()
{
    Presets.clear();
    if (UnitInfo)
        for (int32_t L = 0; L < UnitInfo->getProgramListCount(); ++L) {
            ProgramListInfo List{};
            if (UnitInfo->getProgramListInfo(L, List) != kResultOk)
                continue;
            for (int32_t P = 0; P < List.programCount; ++P)
                Presets.push_back({List.id, P});
        }
    InternalPresetCount = int32_t(Presets.size());
    ReadFilePresets();
    PresetCount = InternalPresetCount + int32_t(FilePresets.size());
    // The lists may have shrunk: a CurrentPreset of 9 with 4 presets left becomes 3. With no
    // presets the inner min gives -1, which the outer max lifts to 0.
    CurrentPreset = std::max(0, std::min(CurrentPreset, PresetCount - 1));
}

void TVST3Plugin::ReadFilePresets()
{
    FilePresets.clear();
    const std::u16string Below = u"VST3 Presets/" + PresetFolderName(VendorName()) + u"/" + PresetFolderName(Name) + u"/";
    // The paths stay in members because SetPreset later builds a chosen file's full path from
    // them.
    FilePreset_UserPath = GetSpecialFolderPath(PresetFolderKinds[0].CSIDL) + Below;
    FilePreset_UserFactoryPath = GetSpecialFolderPath(PresetFolderKinds[1].CSIDL) + Below;
    FilePreset_SharedFactoryPath = GetSpecialFolderPath(PresetFolderKinds[2].CSIDL) + Below;
    for (int32_t Tag = 0; Tag < 3; ++Tag) {
        TStringList Found;
        ListFilesInFolder(FilePresetFolder(Tag), {u".VSTPRESET"}, Found,
                          lfRelativeNames | lfNoExtension | lfRecursive | lfIncludeHidden);
        // The prefix shows the folder kind in the list, so "Deep.vstpreset" from the first folder
        // is listed as "VST - User\Deep". SetPreset relies on the same prefix to get back to the
        // file.
        for (int32_t I = 0; I < Found.Count(); ++I)
            FilePresets.push_back({PresetFolderKinds[Tag].Prefix + Found.Strings(I), Tag});
    }
}

// A program's name is asked of the plugin at each call, a file's comes from the list. An index
// outside both ranges, or a program the plugin won't name, gives an empty text.
std::u16string TVST3Plugin::GetPresetName(int32_t Index, bool)
{
    if (Index >= 0 && Index < InternalPresetCount) {
        String128 Text{};
        if (UnitInfo &&
            UnitInfo->getProgramName(Presets[size_t(Index)].ListID, Presets[size_t(Index)].Index, Text) == kResultOk)
            return std::u16string(VST3TextView(Text));
        return {};
    }
    if (Index >= InternalPresetCount && size_t(Index - InternalPresetCount) < FilePresets.size())
        return FilePresets[size_t(Index - InternalPresetCount)].Text;
    return {};
}

void TVST3Plugin::SetPreset(int32_t Index, bool)
{
    // A program is chosen by copying its data out of the plugin and handing the same data back as
    // the current one, so both interfaces are needed.
    if (Index >= 0 && Index < InternalPresetCount) {
        const TVST3PresetInfo& Program = Presets[size_t(Index)];
        if (!UnitInfo || !ProgramListData || ProgramListData->programDataSupported(Program.ListID) != kResultOk)
            return;
        auto* Data = new TVST3BStream;
        if (ProgramListData->getProgramData(Program.ListID, Program.Index, Data) == kResultOk) {
            // Writing left the position at the end of the data; unless it goes back to 0 the
            // plugin would find nothing to read.
            Data->Stream().SetPosition(0);
            UnitInfo->setUnitProgramData(Program.ListID, Program.Index, Data);
            CurrentPreset = Index;
        }
        // Gives up the reference that came with new, whether or not the plugin answered.
        Data->release();
        return;
    }
    // A negative index also gets this far and is stopped by the first test, before the
    // subtraction.
    if (Index < InternalPresetCount || size_t(Index - InternalPresetCount) >= FilePresets.size())
        return;
    const TVST3FilePreset& File = FilePresets[size_t(Index - InternalPresetCount)];
    std::u16string Relative = File.Text;
    // Reverses ReadFilePresets: the prefix goes, then the folder of the same Tag and the extension
    // are put back around the name.
    const std::u16string_view Prefix = PresetFolderKinds[File.Tag].Prefix;
    if (Relative.starts_with(Prefix))
        Relative.erase(0, Prefix.size());
    // The listing took the extension in any case.
    const std::u16string Path = FindFileIgnoringCase(FilePresetFolder(File.Tag) + Relative + u".vstpreset");
    if (Path.empty())
        return;
    TFileStream Stream(Path, fmOpenRead | fmShareDenyNone);
    LoadVstPreset(Stream);
}

void TVST3Plugin::SetPresetName(int32_t Index, std::u16string& s, bool) { s = GetPresetName(Index, false); }

void TVST3Plugin::LoadVstPreset(TStream& Stream)
{
    TVSTPresetFile::LoadPreset(Stream, GUIDToTUID(Info.GUID).data(), Component, EditController);
}
