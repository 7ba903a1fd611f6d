#include "engine/app/EnginePatternLinks.h"

#include <vector>

#include "Units/controls/NameEditForm.h"
#include "Units/controls/NameEditTables.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EventSeek.h"
#include "engine/app/StepSeqWindow.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceEngine.h"

// Under the notes lock: the song's playback drops them (erasing keeps the lists' room).
void TEnginePatternLinks::RemovePlayingChannels(TCtrlRecChannel* Ctrl, TNoteRecChannel* Notes)
{
    TSongPlayback& Playback = E.Routine().Playback;
    std::erase(Playback.CtrlChannels, static_cast<TBrivoRecChannel*>(Ctrl));
    std::erase(Playback.NoteChannels, static_cast<TBrivoRecChannel*>(Notes));
}

// Under the mixer lock, after the activity counters went to 0.
void TEnginePatternLinks::ForgetVoiceSourcePatterns()
{
    TVoiceEngine& Voices = E.Voices();
    for (int32_t I = 0; I < Voices.ActiveVoiceCount(); ++I)
        Voices.Voice(I)->SourceID = -1;
}

// A pattern that gains a channel while playing joins at the position.
void TEnginePatternLinks::SeekAllEventChannels(int32_t Time)
{
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    ::SeekAllEventChannels(E, Time, false, true);
}

// The pattern's step length changed: the rack's scroller range and size limits follow it.
void TEnginePatternLinks::ReapplyStepsShown() { StepSeqMainLinks().UpdateStepsShown(); }

void TEnginePatternLinks::SetProjectModified() { E.Posts().SetProjectChanged(); }

bool TEnginePatternLinks::EditNameColor(int32_t X, int32_t Y, const std::u16string& Title, std::u16string& Name,
                                        int32_t& Color, const std::u16string& PresetsFile)
{
    NamePresetsFile = PresetsFile;
    return ::EditNameColor(X, Y, Title, Name, Color, 0, PE_Presets);
}

bool TEnginePatternLinks::EditNameColorIcon(int32_t X, int32_t Y, const std::u16string& Title, std::u16string& Name,
                                            int32_t& Color, int32_t& Icon, int32_t TextHeight, int32_t Options,
                                            const std::u16string& PresetsFile)
{
    NamePresetsFile = PresetsFile;
    return ::EditNameColorIcon(X, Y, Title, Name, Color, Icon, TextHeight, Options);
}

void TEnginePatternLinks::NotifyColorChanged(int32_t Kind)
{
    if (Kind < 0 || Kind > 2)
        return;
    E.MIDIDevices().Controllers().NotifyControllersPatternsChanged();
    E.Posts().PostVisualUpdate(22);
}

void TEnginePatternLinks::GetPatSel(int32_t& First, int32_t& Last) { First = Last = E.Song().CurPatNum; }
