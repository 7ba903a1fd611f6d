/*
 * Fills a step with copies of the project parts its flags name, then exchanges them with the live
 * project, so one Restore serves undo and redo alike. Save goes through SetProperties, which
 * clears what the step held before; the other Save_ methods add their parts and flag bits
 * afterwards. Restore tests the flags in turn and hands each part to a private method, and events,
 * markers, curves and channel settings are exchanged under the mixer lock. Recorded audio files
 * are the exception, as their deletion can't be redone.
 */
#include "engine/channels/UndoItem.h"

#include <algorithm>
#include <utility>

#include "Units/base/FileFolderTools.h"
#include "Units/base/MessageBoxHook.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/UndoLinks.h"
#include "engine/mixer/MixResources.h"

namespace {

constexpr uint32_t UndoConfirmButtons = 0x1; // OK and Cancel
constexpr int32_t CurveEditorUpdateCode = 93;
constexpr int32_t KnobRestoreFlags = 0x9D;    // write, hint, control update, project modified
constexpr int32_t AllPLEventLengths = PLLengthsChannelClips | PLLengthsTrackItems | PLLengthsPatternClips;

std::u16string UndoFileNameOnly(const std::u16string& Path)
{
    const size_t Slash = Path.find_last_of(u"/\\");
    return Slash == std::u16string::npos ? Path : Path.substr(Slash + 1);
}

} // namespace

// Steps keep event IDs rather than list positions, so a saved part still finds its channel after
// the list has changed. Restoring skips a part whose channel isn't found.
TChannel* FindChannelByRECEventID(TChannelRack& Rack, int32_t RECEventID)
{
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
        if (TChannel* C = Rack.ChanList.GetChannel(I); C->RECEventID == RECEventID)
            return C;
    return nullptr;
}

void TUndoItem::SetProperties(const std::u16string& SetName, uint32_t SetFlags)
{
    // A copy about to be taken again keeps its storage: the ring's steps are reused over and
    // over, and fresh memory for a big pattern costs more than copying it.
    const auto EmptyChannel = [SetFlags, this](TRecChannel& Channel, uint32_t Flag) {
        // The old Flags tell which copies are in use, so these calls must come before Flags gets
        // its new value. Going from notes (0x2) to playlist (0x4) empties the note copy and
        // doesn't touch the playlist copy.
        if (!(Flags & Flag))
            return;
        if (!(SetFlags & Flag))
            Channel.Empty();
        else if (Channel.Count() > 0)
            Channel.DeleteEvents(0, Channel.Count());
    };
    EmptyChannel(CtrlRecChan, UF_CtrlEvents);
    EmptyChannel(NoteRecChan, UF_Notes);
    EmptyChannel(PLRecChan, UF_Playlist);
    ChannelACArticulatorT.clear();
    AudioRecT.clear();
    PluginT.clear();
    PRTimeMarkerChan.Clear();
    PLTimeMarkerChan.Clear();
    Name = SetName;
    Flags = SetFlags;
    Redo = false;
    Time = FContext.Links.Now();
    UniqueKnobID = -1;
}

void TUndoItem::Save(const std::u16string& SetName, uint32_t SetFlags)
{
    SetProperties(SetName, SetFlags);
    TSongPatterns& Patterns = FContext.Patterns;
    // Restore works on this pattern even when another one is current by then.
    LastPatNum = Patterns.Song.CurPatNum;
    const TPatInfo& P = Patterns.Pattern(LastPatNum);
    if (Flags & UF_CtrlEvents)
        CtrlRecChan.CopyFrom(P.CtrlRecChan.get());
    if (Flags & UF_Notes)
        NoteRecChan.CopyFrom(P.NoteRecChan.get());
    if (Flags & UF_Playlist)
        PLRecChan.CopyFrom(&Patterns.Song.SongPlaylist);
    if (Flags & UF_PatMarkers)
        PRTimeMarkerChan.Assign(P.TimeMarkerChan);
    if (Flags & UF_PLMarkers)
        PLTimeMarkerChan.Assign(Patterns.Song.SongMarkers);
    FContext.Links.RefreshProjectBrowserHistory();
}

void TUndoItem::Save_AutoClip(int32_t ChanNum)
{
    TChanList& Channels = FContext.Rack.ChanList;
    if (ChanNum < 0 || ChanNum >= Channels.Count())
        return;
    TChannel* C = Channels.GetChannel(ChanNum);
    if (!C->ACArticulator)
        return;
    // Set only once the channel is known to have curves, so that the flag isn't raised for an
    // empty list.
    Flags |= UF_AutoClip;
    auto Stream = std::make_unique<TMemoryStream>();
    C->ACArticulator->SaveRestoreState(*Stream, true);
    ChannelACArticulatorT.push_back({C->RECEventID, std::move(Stream)});
}

void TUndoItem::Save_AudioRec(const std::u16string& FileName)
{
    Flags |= UF_AudioRec;
    AudioRecT.push_back(FileName);
}

void TUndoItem::Save_Plugin(const TChannel& Channel)
{
    Flags |= UF_Plugin;
    PluginT.push_back({Channel.RECEventID, Channel.UndoSettings()});
}

std::u16string TUndoItem::GetLongName() const
{
    return Flags & UF_Knob ? Name + u" - " + FContext.Links.GetEventIDName(KnobID) : Name;
}

bool TUndoItem::Check()
{
    const uint32_t Old = Flags;
    if ((Flags & UF_Knob) && KnobID == -1)
        Flags &= ~UF_Knob;
    // One surviving clip keeps the whole part: with IDs -1 and 7 the flag stays, with -1 and -1 it
    // goes.
    if ((Flags & UF_AutoClip) && std::all_of(ChannelACArticulatorT.begin(), ChannelACArticulatorT.end(),
                                             [](const TChannelACArticulator& A) { return A.ID == -1; }))
        Flags &= ~UF_AutoClip;
    return Flags != Old;
}

void TUndoItem::Restore()
{
    if (Flags & UF_AutoClip)
        RestoreAutoClips();
    if (Flags & (UF_CtrlEvents | UF_Notes | UF_Playlist))
        RestoreEventChannels();
    if (Flags & UF_Knob)
        RestoreKnob();
    if (Flags & (UF_PatMarkers | UF_PLMarkers))
        RestoreMarkers();
    // Files are offered for deletion on the undo pass only. Redo must flip last, because this test
    // needs its value from before the restore.
    if ((Flags & UF_AudioRec) && !Redo)
        RestoreAudioRec();
    if (Flags & UF_Plugin)
        RestorePlugins();
    Redo = !Redo;
}

void TUndoItem::RestoreAutoClips()
{
    TPICriticalSectionLock Lock(FContext.Patterns.Mix.MixLock);
    for (TChannelACArticulator& Saved : ChannelACArticulatorT) {
        TChannel* C = FindChannelByRECEventID(FContext.Rack, Saved.ID);
        if (!C || !C->ACArticulator)
            continue;
        // The current curves are stored before the saved ones are loaded over them. This stream
        // then replaces the used one and is what the next Restore loads.
        auto Current = std::make_unique<TMemoryStream>();
        C->ACArticulator->SaveRestoreState(*Current, true);
        FContext.Links.BeginCurveEditorUpdate();
        // Writing leaves the stream at its end, so reading has to go back to the start.
        Saved.EnvStream->SetPosition(0);
        C->ACArticulator->SaveRestoreState(*Saved.EnvStream, false);
        FContext.Links.EndCurveEditorUpdate(CurveEditorUpdateCode);
        Saved.EnvStream = std::move(Current);
    }
}

void TUndoItem::RestoreEventChannels()
{
    TSongPatterns& Patterns = FContext.Patterns;
    {
        // The lock covers the exchange alone; the length updates and window refreshes below run
        // after its release and don't hold up the audio.
        TPICriticalSectionLock Lock(Patterns.Mix.MixLock);
        if (Flags & UF_CtrlEvents)
            CtrlRecChan.SwapWith(&Patterns.GetPatCtrlRecChan(LastPatNum, false));
        if (Flags & UF_Notes)
            NoteRecChan.SwapWith(&Patterns.GetPatNoteRecChan(LastPatNum, false));
        if (Flags & UF_Playlist)
            PLRecChan.SwapWith(&Patterns.Song.SongPlaylist);
    }
    if (!Refresh)
        return;
    if (Flags & (UF_CtrlEvents | UF_Notes)) {
        Patterns.UpdatePatternLength(LastPatNum);
        FContext.Links.RefreshCurrentPattern();
    }
    if (Flags & UF_Playlist) {
        Patterns.UpdatePLEventLengths(AllPLEventLengths);
        FContext.Links.RefreshPlaylist();
    }
}

void TUndoItem::RestoreKnob()
{
    TUndoLinks& Links = FContext.Links;
    // Read before the write, as the value being replaced is what the next Restore puts back. With
    // 100 saved and 40 current, the knob goes to 100 and the step keeps 40.
    const int32_t Current = Links.GetEventValue(KnobID);
    Links.SetEventValue(KnobID, KnobValue, KnobRestoreFlags);
    KnobValue = Current;
}

void TUndoItem::RestoreMarkers()
{
    TSongPatterns& Patterns = FContext.Patterns;
    if (Flags & UF_PatMarkers) {
        {
            TPICriticalSectionLock Lock(Patterns.Mix.MixLock);
            std::swap(PRTimeMarkerChan.Markers, Patterns.Pattern(LastPatNum).TimeMarkerChan.Markers);
        }
        if (Refresh) {
            Patterns.UpdatePatternLength(LastPatNum); // a Length marker sets it
            Patterns.CheckTimeMarkers(LastPatNum);
        }
    }
    if (Flags & UF_PLMarkers) {
        {
            TPICriticalSectionLock Lock(Patterns.Mix.MixLock);
            std::swap(PLTimeMarkerChan.Markers, Patterns.Song.SongMarkers.Markers);
        }
        FContext.Links.CheckPlaylistMarkers();
    }
}

void TUndoItem::RestoreAudioRec()
{
    TUndoLinks& Links = FContext.Links;
    Links.SwitchRecordOff();
    Links.ReleaseUpdateLock();
    std::u16string Text = u"Confirm|";
    Text += AudioRecT.size() == 1 ? u"This last recorded audio file is" : u"These last recorded audio files are";
    Text += u" about to be deleted (no redo):\n|";
    for (const std::u16string& File : AudioRecT)
        Text += UndoFileNameOnly(File) + u"\n";
    Text += u"|";
    if (HintMessageBox(Text, UndoConfirmButtons) == IDOK) {
        for (const std::u16string& File : AudioRecT) {
            Links.DeleteChannelsUsingFile(File);
            RecycleFile(File);
        }
        // Once the files have been dealt with, the step must not offer them again. After Cancel
        // the flag stays: the next Restore, a redo, skips the files and the one after it asks
        // again.
        Flags &= ~UF_AudioRec;
    }
    // Reached whichever button was pressed, so the lock is held again on return.
    Links.TakeUpdateLock();
}

void TUndoItem::RestorePlugins()
{
    for (TChannelSettingsSnapshot& Snapshot : PluginT) {
        TChannel* C = FindChannelByRECEventID(FContext.Rack, Snapshot.RECEventID);
        if (!C)
            continue;
        {
            TPICriticalSectionLock Lock(FContext.Patterns.Mix.MixLock);
            C->ExchangeUndoSettings(Snapshot.Settings);
        }
        // Has to follow the exchange: among other things it invalidates the channel's arpeggio
        // tables, which are then rebuilt from the new settings.
        C->AfterLoaded();
        C->RefreshProcessedSample();
        FContext.Links.RefreshChannelControls(*C);
    }
}
