/*
 * Saves and loads the state of one mixer track and handles the menu and browser actions around it.
 * Both directions put the track into a TStateTarget and leave the file work to the state file
 * functions, while the menu handlers remember the last file name and report failed saves. A file
 * that does not match the track format is tried as a plugin state instead.
 */
#include "engine/mixer/FXTrackStateFiles.h"

#include "Units/base/FileFolderTools.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/ProgramPaths.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PluginStateFiles.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateWriter.h"
#include "engine/mixer/FXTrackNames.h"

namespace {

// Ties the suspension to a scope, so output resumes even when loading throws. Copying is off
// because a second destructor would resume output twice for one suspension.
class TFXStateOutputSuspended {
public:
    explicit TFXStateOutputSuspended(TStateEngineEvents& Engine) : FEngine(Engine) { FEngine.SuspendAudioOutput(); }
    ~TFXStateOutputSuspended() { FEngine.ResumeAudioOutput(); }
    TFXStateOutputSuspended(const TFXStateOutputSuspended&) = delete;
    TFXStateOutputSuspended& operator=(const TFXStateOutputSuspended&) = delete;
private:
    TStateEngineEvents& FEngine;
};

std::u16string MixerPresetsFolder() { return ProgramFolder + u"Data/Patches/Mixer presets/"; }

} // namespace

int32_t TFXTrackStateFiles::SaveFXTrackState(int32_t Track, const std::u16string& FileName)
{
    TStateTarget Target;
    Target.FXTrack = Track;
    return SaveStateFile(FileName, sfFXTrack, Target, true, Model);
}

int32_t TFXTrackStateFiles::LoadFXTrackState(int32_t Index, const std::u16string& FileName)
{
    TStateTarget Target;
    Target.FXTrack = Index;
    int32_t Result;
    {
        TFXStateOutputSuspended Suspended(Model.Engine);
        Result = LoadStateFile(FileName, sfFXTrack, Target, Model);
    }
    // Runs after the block above, with output resumed. The result stays StateFormatMismatch even
    // if the plugin state loads, so that value alone does not mean nothing was loaded.
    if (Result == StateFormatMismatch && Model.Rack.SampleWork)
        LoadPluginStateFile(*Model.Rack.SampleWork, FileName, LastStateFormat, TStateDropTarget{}, Index);
    return Result;
}

void TFXTrackStateFiles::SaveMixStateMenuClick(int32_t CurrentFXTrack, const std::u16string& FileName)
{
    if (FileName.empty())
        return;
    // Stored before the save, so the name is remembered even when saving fails.
    LastMixStateFileName = FileName;
    const int32_t Result = SaveFXTrackState(CurrentFXTrack, FileName);
    // A state that a plugin could not complete is kept beside the target, which stays as it was.
    if (Result == StateSavePluginFailed)
        HintMessageBox(u"Error|A plugin of this mixer track could not save its state. The track was saved to \"" +
                           FileName + u"~\"; \"" + FileName + u"\" was left as it was.",
                       MB_ICONERROR);
    else if (Result != StateSaveOK)
        HintMessageBox(u"Error|The mixer track state could not be saved to \"" + FileName + u"\".", MB_ICONERROR);
    // Runs after a failure too, since a failed plugin still leaves a "~" file for the browser to
    // list.
    Links.RereadBrowser();
}

void TFXTrackStateFiles::OpenMixStateMenuClick(int32_t CurrentFXTrack, const std::u16string& FileName)
{
    if (FileName.empty())
        return;
    LoadFXTrackState(CurrentFXTrack, FileName);
    LastMixStateFileName = FileName;
}

std::u16string TFXTrackStateFiles::MixStateDragFileName(const TPluginHosting& Hosting, int32_t Track) const
{
    std::u16string Name = SanitizeFileName(GetFXTrackName(Hosting, Track, false));
    // A second form of the name is tried when the first is empty, to avoid a file called just
    // ".bst".
    if (Name.empty())
        Name = SanitizeFileName(GetFXTrackName(Hosting, Track, true));
    return MakeUniqueFileName(ProgramFolder + u"Data/Patches/Sliced beats/" + Name + u".bst");
}

void TFXTrackStateFiles::BrowsePresetsMenuClick() { Links.BrowserJumpTo(MixerPresetsFolder(), false); }

void TFXTrackStateFiles::FormActivate()
{
    if (Links.BrowserFollowsFocus())
        Links.BrowserJumpTo(MixerPresetsFolder(), true);
}
