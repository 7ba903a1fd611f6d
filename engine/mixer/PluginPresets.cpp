/*
 * Finds, steps through and loads a plugin's presets, which are the programs the plugin names
 * itself followed by the preset files in its folder. IncCurrentPresetNum turns a step into one
 * number over both kinds and hands the choice to SetPreset_Name, which loads it under the mixer
 * lock and then updates hint, name and caption. The folder is read again on each request, so files
 * added or removed meanwhile shift the numbers.
 */
#include <algorithm>
#include <vector>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/CodePage.h"

namespace {

constexpr intptr_t PlugMsg_LoadWirrowFile = 18;
constexpr int32_t WirrowizePresetNum = -3;
constexpr char16_t HybridSuffix[] = u" (hybrid)";

// Folds A to Z only; other letters compare by their exact code.
char16_t PresetLowerAscii(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

bool PresetLessCaseBlind(const std::u16string& A, const std::u16string& B)
{
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char16_t X, char16_t Y) {
        return PresetLowerAscii(X) < PresetLowerAscii(Y);
    });
}

bool PresetStartsCaseBlind(const std::u16string& S, const std::u16string& Prefix)
{
    return S.size() >= Prefix.size() && std::equal(Prefix.begin(), Prefix.end(), S.begin(), [](char16_t X, char16_t Y) {
               return PresetLowerAscii(X) == PresetLowerAscii(Y);
           });
}

// The preset files of Folder as they are spelt on disk, sorted by name.
std::vector<std::u16string> PresetFileNames(const std::u16string& Folder)
{
    TStringList Found;
    ListFilesInFolder(Folder, {u".BST"}, Found, lfRelativeNames);
    std::vector<std::u16string> Names;
    for (int32_t I = 0; I < Found.Count(); ++I)
        Names.push_back(Found.Strings(I));
    // The position in this order is part of the preset number, so listing and stepping must use
    // the same sort.
    std::sort(Names.begin(), Names.end(), PresetLessCaseBlind);
    return Names;
}

// Shows the busy cursor for the life of the object, so each way out of the scope restores it, an
// exception included.
class TPresetBusyCursor {
public:
    explicit TPresetBusyCursor(TPluginLinks& Links) : FLinks(Links) { FLinks.SetBusyCursor(true); }
    ~TPresetBusyCursor() { FLinks.SetBusyCursor(false); }
    TPresetBusyCursor(const TPresetBusyCursor&) = delete;
    TPresetBusyCursor& operator=(const TPresetBusyCursor&) = delete;
private:
    TPluginLinks& FLinks;
};

} // namespace

std::u16string TExPlugin::GetPresetsPath() const
{
    // The slot's actual class decides the folder: a mixer slot reads under Effects, another slot
    // under Generators.
    const bool MixerSlot = dynamic_cast<const TPluginRack*>(this) != nullptr;
    return ProgramFolder + u"Data/Patches/Plugin presets/" + (MixerSlot ? u"Effects/" : u"Generators/") + GetUID() + u"/";
}

void TExPlugin::ListFilePresets(TStringList& List) const
{
    List.Clear();
    for (const std::u16string& Name : PresetFileNames(GetPresetsPath()))
        List.Add(Name.substr(0, Name.rfind(u'.')));
}

int32_t TExPlugin::NumPresets() const
{
    // The plugin's own programs give a real count. Without them the result only says whether files
    // exist: ten files still give 1.
    if (PresetNameT.Count() > 0)
        return PresetNameT.Count();
    return PresetFileNames(GetPresetsPath()).empty() ? 0 : 1;
}

void TExPlugin::CheckNumPresets()
{
    const int32_t Count = NumPresets();
    // Forgets the number once nothing is left for it to point at.
    if (Count == 0)
        CurrentPresetNum = -1;
    if (EditorForm)
        Hosting.PresetLinks->ShowPresetButtons(*this, Count > 0);
}

void TExPlugin::IncCurrentPresetNum(int32_t N)
{
    // With no preset chosen, a step forward starts from -1 and so lands on 0; a step back starts
    // from 0 and lands on the last one.
    if (CurrentPresetNum < 0)
        CurrentPresetNum = N > 0 ? -1 : 0;
    const std::u16string Folder = GetPresetsPath();
    const std::vector<std::u16string> Files = PresetFileNames(Folder);
    const int32_t Programs = PresetNameT.Count();
    const int32_t Count = Programs + int32_t(Files.size());
    if (Count <= 0)
        return;
    // Adding Count keeps the remainder from going negative for steps no larger than Count: with 5
    // presets, 0 and -1 give 4, and 4 and +1 give 0.
    CurrentPresetNum = (N + CurrentPresetNum + Count) % Count;
    const int32_t Num = CurrentPresetNum;
    const std::u16string Hint = u"  " + Utf8ToUtf16(std::to_string(Num + 1)) + u" / " + Utf8ToUtf16(std::to_string(Count));
    if (Num < Programs)
        SetPreset_Name(Num, u"", Hint);
    else
        SetPreset_Name(-1, Folder + Files[size_t(Num - Programs)], Hint);
}

// Loads program PresetNum when it is in range, otherwise the file PresetName if it exists. Name
// stays empty when nothing was loaded here, and then neither the channel name nor the caption
// changes.
void TExPlugin::SetPreset_Name(int32_t PresetNum, const std::u16string& PresetName, const std::u16string& Hint)
{
    TPresetBusyCursor Busy(Hosting.Links);
    TPluginPresetLinks& PL = *Hosting.PresetLinks;
    const int32_t Programs = PresetNameT.Count();
    std::u16string Name;
    if (PresetNum >= 0 && PresetNum < Programs) {
        {
            // One lock spans saving, loading and restoring, so the mixer does not run between the
            // preset and its hybrid mix.
            TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
            StartHybridize();
            SetPreset(PresetNum);
            EndHybridize();
        }
        Name = PresetNameT.Strings(std::clamp(PresetNum, 0, Programs - 1)) + (DidHybridize ? HybridSuffix : u"");
        Hosting.Links.ShowHint(u"^^(Internal)" + Hint + u"^" + Name);
        CurrentPresetFileName.clear();
    } else if (!PresetName.empty() && SafeFileExists(PresetName)) {
        if (PresetNum == WirrowizePresetNum && WirrowizingAllowed()) {
            // The modular host reads the file itself.
            if (IsNative()) {
                // Text owns the characters the message points to and must live until Dispatcher
                // returns.
                const std::string Text = UnicodeToAnsi(PresetName);
                BrivoPlug->Dispatcher(PlugMsg_LoadWirrowFile, 0, intptr_t(Text.c_str()));
            }
        } else {
            // The state reader brackets the restore with the hybrid halves itself.
            DidHybridize = false;
            int32_t Result;
            {
                // Held for the load only; handing the file on to another loader happens after
                // release.
                TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
                Result = PL.LoadPluginState(*this, PresetName);
            }
            if (Result == StateLoadOK) {
                Name = ExtractFileNameNoExt(PresetName) + (DidHybridize ? HybridSuffix : u"");
                Hosting.Links.ShowHint(u"^^" + Hint + u"^" + Name);
                CurrentPresetFileName = PresetName;
            } else if (Result == StateFormatMismatch) {
                PL.HandOnStateFile(*this, PresetName, LastStateFormat);
            }
        }
    }
    // Renaming is for channels only, and not during a project load, where it would replace the
    // names being loaded.
    if (!Name.empty()) {
        if (dynamic_cast<TChanPlugin*>(this) && !Hosting.Song.Loading && PL.AdjustChannelNames())
            SetName(Name);
        UpdateEditorCaptionHint(Name);
    }
    // A file chosen by stepping comes with -1, so the combined number IncCurrentPresetNum stored
    // is kept. A program number is clamped, to 0 when the plugin has no programs.
    if (PresetNum >= 0)
        CurrentPresetNum = std::clamp(PresetNum, 0, std::max(Programs - 1, 0));
    PL.ResetAnimationOverflow();
}

void TExPlugin::BrowsePresets()
{
    // Jumps to the current preset file only if it lies in this plugin's folder; with another or no
    // file it opens the folder itself.
    const std::u16string Folder = GetPresetsPath();
    Hosting.PresetLinks->BrowserJumpTo(PresetStartsCaseBlind(CurrentPresetFileName, Folder) ? CurrentPresetFileName
                                                                                             : Folder);
}

bool TExPlugin::WirrowizingAllowed() const
{
    TPluginPresetLinks& PL = *Hosting.PresetLinks;
    return GetUID() == u"Wirrow" && (PL.WirrowizingSwitch() || PL.ShiftHeld());
}

void TExPlugin::CallDownloader() { Hosting.PresetLinks->ShowRelatedContent(GetUID(), ContentModeRelated); }
