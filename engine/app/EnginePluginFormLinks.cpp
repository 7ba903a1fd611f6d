/*
 * Carries out what plugin windows ask for by handing each request to the engine part that does the
 * work, mostly reached through E. Channel choices go through SelectChannelAlone and track changes
 * through MakeTrackCurrent, so stepping between channels and focusing another plugin build on the
 * same two steps. Key presses take another path: they go to handlers installed from outside, and
 * are dropped while none is set. Samples, previews and voices are passed straight on, with the
 * sample work or the voices as the first argument.
 */
#include "engine/app/EnginePluginFormLinks.h"

#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineTrackLinks.h"
#include "engine/app/MainForms.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/app/ProjectState.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelPreview.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/VoiceBulkOps.h"

void TEnginePluginFormLinks::MainKeyDown(uint16_t& Key, TShiftState Shift)
{
    // Calling an empty std::function throws, so the test is needed whenever no main window has set
    // its handler. Key is passed by reference, so a handler can change it for the caller.
    if (OnMainKeyDown)
        OnMainKeyDown(Key, Shift);
}

void TEnginePluginFormLinks::MainKeyUp(uint16_t& Key, TShiftState Shift)
{
    if (OnMainKeyUp)
        OnMainKeyUp(Key, Shift);
}

void TEnginePluginFormLinks::PreviewChannel(TPublicChannel& Channel) { Preview_Synced(E.Voices(), Channel, -1); }

void TEnginePluginFormLinks::SelectNextChannel(TPublicChannel& Channel, int32_t Step)
{
    const TChanList& List = E.Rack().ChanList;
    const int32_t Count = List.Count(), Index = List.IndexOf(&Channel);
    // The rack may be empty or the channel not in its list. An empty list would make the remainder
    // below divide by zero, and a negative index would step from a place that does not exist.
    if (Count == 0 || Index < 0)
        return;
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // Count and the second remainder: with 5 channels, index 0 and Step -1, -1 % 5 is -1, plus 5
    // is 4, the last channel. From index 4 with Step 1, 5 % 5 gives 0, the first.
    TPublicChannel& Next = *List.GetChannel(((Index + Step) % Count + Count) % Count);
    SelectChannelAlone(E.Rack(), Next);
    Next.FocusEditor();
}

void TEnginePluginFormLinks::MakeTrackCurrent(int32_t Track) { MakeMixerTrackCurrent(E, Track); }

void TEnginePluginFormLinks::SelectMixerTrack(TDSPPlugin& Slot)
{
    // The slot's real type decides. A channel is selected alone, and the mixer follows only if the
    // channel is routed to it; a rack makes its own track current, unless that track is the
    // current one already. Another kind of plugin changes nothing.
    if (auto* Channel = dynamic_cast<TPublicChannel*>(&Slot)) {
        SelectChannelAlone(E.Rack(), *Channel);
        if (Channel->IsRoutedToMixer())
            MakeTrackCurrent(Channel->TargetFXTrack());
    } else if (auto* Rack = dynamic_cast<TPluginRack*>(&Slot); Rack && Rack->Track != CurrentFXTrackView)
        MakeTrackCurrent(Rack->Track);
}

void TEnginePluginFormLinks::FocusNextTrackPlugin(TDSPPlugin& Slot, int32_t Step)
{
    // The track has to change first, because the mixer window steps through the plugins of its
    // current track. With no mixer window the track still changes and only the focus step is left
    // out.
    SelectMixerTrack(Slot);
    if (TFXForm* Mixer = MixerWindow(E))
        Mixer->FocusCurrentFXTrackPlugin(Step);
}

void TEnginePluginFormLinks::LoadChannelSample(TPublicChannel& Channel, const std::u16string& FileName, uint32_t Flags)
{
    LoadPublicChannelSample(E.SampleWork(), Channel, FileName, Flags);
}

void TEnginePluginFormLinks::ReloadChannelSample(TPublicChannel& Channel) { ReloadSample(E.SampleWork(), Channel); }

bool TEnginePluginFormLinks::IsChannelSample(TPublicChannel& Channel, const std::u16string& FileName)
{
    return IsUsingFile(Channel, FileName);
}

void TEnginePluginFormLinks::PreviewChannelSample(TPublicChannel& Channel) { Preview(E.Voices(), Channel); }
void TEnginePluginFormLinks::StopChannelSamplePreview(TPublicChannel& Channel) { StopPreview(E.Voices(), Channel); }

void TEnginePluginFormLinks::ReleaseChannelNote(TPublicChannel& Channel, int32_t Note)
{
    // Velocity 0 stands for the release, as in MIDI, where a note-on with velocity 0 ends the
    // note.
    PlayKeyboardNote(Channel, Note, 0);
}

// The leading :: reaches the free function. Without it the name would find this one-parameter
// method first and the call would not compile.
void TEnginePluginFormLinks::ReleaseChannelVoices(TPublicChannel& Channel) { ::ReleaseChannelVoices(E.Voices(), &Channel); }
void TEnginePluginFormLinks::OpenSampleDialog(TPublicChannel& Channel) { ::OpenSampleDialog(E.SampleWork(), Channel); }

void TEnginePluginFormLinks::PlayKeyboardNote(TPublicChannel& Channel, int32_t Note, int32_t Velocity)
{
    E.NoteInput().Keys().MIDINoteOn(Channel, Note, Velocity);
}

TWinControl* TEnginePluginFormLinks::WorkArea() { return MainWorkPanel(); }

void TEnginePluginFormLinks::ShowMixerAtTrack(int32_t Track) { ::ShowMixerAtTrack(E, Track); }

void TEnginePluginFormLinks::SaveChannelUndo(TPublicChannel& Channel, const std::u16string& Hint)
{
    // While the song has no undo history the tweak goes unrecorded, and the caller is not told.
    if (TUndoHistory* Undo = E.Song().Undo)
        Undo->SaveTweakUndo(Hint, Channel);
}

int32_t TEnginePluginFormLinks::ProjectChanged() { return E.Project().ProjectChanged(); }
void TEnginePluginFormLinks::SetProjectChanged(int32_t Value) { E.Project().SetProjectChanged(Value); }
