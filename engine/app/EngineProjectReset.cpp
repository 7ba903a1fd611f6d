#include "engine/app/EngineProjectReset.h"

#include "Units/base/QuickLists.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/MainForms.h"
#include "engine/app/ProjectState.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "engine/commands/MIDIForm.h"
#include "engine/files/InfoForm.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"

void TEngineMainWindowLinks::ResetProject()
{
    TStateMainWindowLinks::ResetProject();
    CloseInfoForm();
    if (DetachWindows)
        DetachWindows();
    TMixResources& Mix = E.Mix();
    Mix.EnterMixLock();
    ResetSongState();
    E.Mixer().ResetFXTracks();
    Mix.LeaveMixLock();
    if (ResetWindows)
        ResetWindows();
    E.Project().ResetProjectWorkTime();
    ShowSettingsProjectInfo();
}

// The settings window's information edits follow the project's texts.
void TEngineMainWindowLinks::ShowSettingsProjectInfo()
{
    if (auto* Form = dynamic_cast<TMIDIForm*>(AppForm(TAppForm::MIDI)))
        Form->ShowProjectInfo();
}

// Under the mixer lock: nothing of the old project's playback, recording or history is left
// for the next one to trip over.
void TEngineMainWindowLinks::ResetSongState()
{
    TSongState& Song = E.Song();
    if (Song.Undo)
        Song.Undo->ClearUndoHistory();
    // Only the count: the queue keeps its room, so that the audio thread never allocates.
    if (E.Mix().TriggerQueue)
        E.Mix().TriggerQueue->SetCount(0);
    {
        TPICriticalSectionLock Notes(Song.NotesLock);
        Song.RecPLEvents.Clear();
        Song.RecCtrlEvents.Clear();
        Song.RecNoteEvents.Clear();
        Song.ScoreLogNotes.Clear();
    }
    TTransport& T = E.Transport();
    {
        TPICriticalSectionLock Recording(T.RecordingLock);
        T.TouchedEvents.clear();
        T.TouchedEventsHeld.clear();
    }
    T.PerformanceStart = 0;
    T.PerformanceMode = false;
    E.Routine().SongLoopStart = 0;
    T.SliderPos = 0;
    T.SetSongPosTicks(0);
    T.UpdatePlayRange();
}

void TEngineMainWindowLinks::ShowProjectInfo()
{
    ShowSettingsProjectInfo();
    if (ShowInfo)
        ShowInfo();
}
