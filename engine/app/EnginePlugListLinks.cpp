/*
 * Carries out what the plugin and project picker asks for: loading files into channels or effect
 * slots, starting drags, listing project tiles, and previewing patterns and channels. Previews and
 * selections change the real song and rack state, so SaveProjectState has to run before them for
 * RestoreProjectState to bring back the playback, pattern, filter group and channel selection.
 * Channel indexes from the caller are checked against the rack's list, and those out of range are
 * ignored.
 */
#include "engine/app/EnginePlugListLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/MainForms.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelPreview.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "Units/host/engine/ProjectPickerTiles.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"

namespace {

constexpr int32_t SlotEventIDBase = 0x20000000;
constexpr int32_t AppendChannel = 0, InsertAfterSelected = 1;

void ShowFilterGroup(TEngineObjects& E, int32_t Group)
{
    // One hold of the lock covers both the group number and the list built from it, so code that
    // takes the lock never finds a new group with the old list.
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    E.Rack().ShownFilterGroup = Group;
    E.Rack().RebuildFilteredChanList();
}

int32_t FirstSelectedChannel(const TChannelRack& Rack)
{
    for (int32_t i = 0; i < Rack.ChanList.Count(); ++i)
        if (Rack.ChanList.GetChannel(i)->Selected)
            return i;
    return -1;
}

} // namespace

// Track and Slot are used as they come, so callers check them first; a slot with no rack is
// skipped.
void TEnginePlugListLinks::LoadIntoRack(int32_t Track, int32_t Slot, const std::u16string& FileName)
{
    TPluginRack* Rack = E.Mixer().Track(Track).PluginsT[Slot];
    if (Rack)
        Rack->SetPreset_Name(-1, FileName, u"");
}

void TEnginePlugListLinks::LoadIntoFreeEffectSlot(const std::u16string& FileName)
{
    const int32_t Track = E.Mixer().CurrentFXTrack;
    const int32_t Slot = E.Mixer().FindFreeFXSlot(Track);
    // A negative slot means none was found on the current track, and the file is then not loaded.
    if (Slot >= 0)
        LoadIntoRack(Track, Slot, FileName);
}

// As the rack's add command: appended, inserted after the selected channel, or the selected
// channel's content replaced; with none selected, appended.
void TEnginePlugListLinks::LoadIntoNewChannel(const std::u16string& FileName, int32_t AddMode)
{
    TChannelRack& Rack = E.Rack();
    const int32_t Selected = FirstSelectedChannel(Rack);
    TPublicChannel* Channel = nullptr;
    // The Selected < 0 test comes first so that the last branch never asks for channel -1. An
    // AddMode other than 0 or 1 ends there and replaces the selected channel's content.
    if (AddMode == AppendChannel || Selected < 0)
        Channel = &InsertChannel(Rack, InsertAtEnd, true);
    else if (AddMode == InsertAfterSelected)
        Channel = &InsertChannel(Rack, Selected + 1, true);
    else
        Channel = Rack.ChanList.GetChannel(Selected);
    LoadPublicChannelSample(E.SampleWork(), *Channel, FileName, 0);
}

void TEnginePlugListLinks::LoadIntoSlot(int32_t SlotEventID, const std::u16string& FileName)
{
    // The track sits above bit 22, counted from the base, and the slot in bits 16 to 21. For
    // 0x20C50000 the track is 0xC50000 >> 22 = 3 and the slot 0x20C5 & 0x3F = 5. An ID below the
    // base gives a negative track, which the check below rejects; the mask keeps the slot from
    // being negative, so only its upper end is tested.
    const int32_t Track = (SlotEventID - SlotEventIDBase) >> 22;
    const int32_t Slot = (SlotEventID >> 16) & 0x3F;
    if (Track >= 0 && Track < FXTrackCount && Slot < FXSlotCount)
        LoadIntoRack(Track, Slot, FileName);
}

void TEnginePlugListLinks::LoadIntoChannel(int32_t Channel, const std::u16string& FileName)
{
    TChannelRack& Rack = E.Rack();
    if (Channel >= 0 && Channel < Rack.ChanList.Count())
        LoadPublicChannelSample(E.SampleWork(), *Rack.ChanList.GetChannel(Channel), FileName, 0);
}

void TEnginePlugListLinks::StartDrag(std::unique_ptr<TPlugItem> Item, TPoint Offset)
{
    TCustomForm* Main = AppForm(TAppForm::MainForm);
    // Without a main window handle there is nobody to take the item, and it is freed on return.
    if (!Main || !Main->HandleAllocated())
        return;
    // X goes in the low 16 bits and Y in the next 16. The mask on X keeps a negative value from
    // overwriting Y: X = 5, Y = -2 gives 0xFFFE0005 in the low 32 bits, and the receiver has to
    // sign-extend each half.
    const LPARAM At = LPARAM((Offset.X & 0xFFFF) | ((Offset.Y & 0xFFFF) << 16));
    // Ownership passes on only if the message was queued; after a failed post the unique_ptr still
    // frees the item.
    if (PostMessage(Main->Handle(), WM_PickerStartDrag, WPARAM(Item.get()), At))
        Item.release(); // the main window's now
}

void TEnginePlugListLinks::MoveCursor(TPoint ScreenPoint) { SetCursorPos(ScreenPoint.X, ScreenPoint.Y); }

void TEnginePlugListLinks::ShowHint(const std::u16string& Text) { E.Posts().ShowHintMsg(Text); }

TPlugItems TEnginePlugListLinks::ReadProjectTiles(TQuickFont* Font, float Scaling)
{
    return ::ReadProjectTiles(E.Rack(), E.Patterns(), E.Hosting(), {Font, Scaling});
}

void TEnginePlugListLinks::SaveProjectState()
{
    const TSongState& S = E.Song();
    // The values follow the field order of Saved. The closing {} empties the selection list, so a
    // second save doesn't append to the first one's flags.
    Saved = {S.SongMode, S.PlayState != PlayState_Stopped, S.CurPatNum, E.Rack().ShownFilterGroup, S.SongPos,
             E.Transport().PlayStartMarker, {}};
    for (int32_t i = 0; i < E.Rack().ChanList.Count(); ++i)
        Saved.Selected.push_back(E.Rack().ChanList.GetChannel(i)->Selected);
}

void TEnginePlugListLinks::RestoreProjectState(bool Playback, int32_t ChosenPattern)
{
    TSongState& S = E.Song();
    if (Playback) {
        E.Stop();
        // Play begins at the start of the song or pattern, so the saved position is written only
        // after it. Song mode is written as well because Play is skipped when nothing was playing.
        if (Saved.Playing)
            E.Play(Saved.SongMode);
        {
            TPICriticalSectionLock Lock(E.Mix().MixLock);
            S.SongMode = Saved.SongMode;
            S.SongPos = Saved.SongPos;
        }
        E.Transport().SetPlayStartMarker(Saved.PlayStartMarker);
    }
    // A pattern number above 0 is the user's choice and wins over the saved one; 0 or less returns
    // to the saved pattern.
    S.CurPatNum = ChosenPattern > 0 ? ChosenPattern : Saved.PatNum;
    TChannelRack& Rack = E.Rack();
    ShowFilterGroup(E, Saved.FilterGroup);
    // Flags are matched by index and bounded by both lists: with 5 saved and 7 channels now,
    // channels 5 and 6 keep the selection they have.
    for (int32_t i = 0; i < Rack.ChanList.Count() && i < int32_t(Saved.Selected.size()); ++i)
        Rack.ChanList.GetChannel(i)->Selected = Saved.Selected[size_t(i)];
}

bool TEnginePlugListLinks::SongPlaysInSongMode()
{
    return E.Song().PlayState != PlayState_Stopped && E.Song().SongMode;
}

double TEnginePlugListLinks::SongTempo() { return E.Song().GetProjectTempo(); }

bool TEnginePlugListLinks::AnimationPluginLoaded() { return IsAnimationPluginLoaded(E.SampleWork()); }

// Play(false) plays the current pattern, so the number is set between stopping and starting. It
// stays changed until RestoreProjectState runs.
void TEnginePlugListLinks::PreviewPattern(int32_t PatNum)
{
    E.Stop();
    E.Song().CurPatNum = PatNum;
    E.Play(false);
}

void TEnginePlugListLinks::StopPatternPreview() { E.Stop(); }

void TEnginePlugListLinks::PreviewChannel(int32_t Channel)
{
    if (Channel >= 0 && Channel < E.Rack().ChanList.Count())
        Preview_Synced(E.Voices(), *E.Rack().ChanList.GetChannel(Channel), -1);
}

void TEnginePlugListLinks::ShowChannelAlone(int32_t Channel)
{
    TChannelRack& Rack = E.Rack();
    if (Channel < 0 || Channel >= Rack.ChanList.Count())
        return;
    ShowFilterGroup(E, Rack.ChanList.GetChannel(Channel)->FilterNum);
    // Clears the other channels' flags as well, leaving exactly one channel selected.
    for (int32_t i = 0; i < Rack.ChanList.Count(); ++i)
        Rack.ChanList.GetChannel(i)->Selected = i == Channel;
}

void TEnginePlugListLinks::ChooseChannel(int32_t Channel)
{
    TChannelRack& Rack = E.Rack();
    if (Channel < 0 || Channel >= Rack.ChanList.Count())
        return;
    TPublicChannel& C = *Rack.ChanList.GetChannel(Channel);
    C.ShowEditor(1);
    Rack.Links.ScrollRackTo(C, 0);
}

bool TEnginePlugListLinks::ChannelPlaysInPattern(int32_t Channel, int32_t PatNum)
{
    // Valid patterns run from 1 to PatternCount - 1; 0 is turned away before the lookup.
    if (PatNum <= 0 || PatNum >= PatternCount)
        return false;
    const TNoteRecChannel* Notes = E.Patterns().Pattern(PatNum).NoteRecChan.get();
    // A pattern without a note channel skips the loop and counts as not playing the channel.
    for (int32_t i = 0; Notes && i < Notes->Count(); ++i)
        if (Notes->Note(i).ChanID() == Channel)
            return true;
    return false;
}
