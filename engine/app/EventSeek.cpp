#include "engine/app/EventSeek.h"

#include "Units/audio/Envelope.h"
#include "Units/base/Rounding.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PLClipPlayback.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/PLVoice.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/SongPlaybackLinks.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsChannelClipID(int32_t ID) { return ID >= 0 && ID < ChannelClipIDLimit; }
bool IsPatternClipID(int32_t ID) { return ID >= PatternItemBaseID && ID <= 0x6FFFFFFF; }

// The seek's walk: every playlist item before Tick starts as if playback had run over it.
class TSeekWalk {
public:
    TSeekWalk(TEngineObjects& E, int32_t Tick, int32_t ClockOffset)
        : E(E), Song(E.Song()), Playback(E.Routine().Playback), Tick(Tick), ClockOffset(ClockOffset)
    {
    }

    // Patterns latest first: a pattern clipped again later reads from its latest clip, so the
    // earlier ones are passed over. Clips under the tick in time order, so that a later clip
    // cuts an earlier one as in playback. The items at the tick itself start with the tick.
    void StartSongItems()
    {
        TPLRecChannel& Playlist = Song.SongPlaylist;
        Playlist.ReadPos = 0;
        Playlist.MovePosToTime(Playlist.ReadPos, Tick);
        for (int32_t I = Playlist.ReadPos - 1; I >= 0; --I)
            StartPatternItem(Playlist.PLEvent(I));
        for (int32_t I = 0; I < Playlist.ReadPos; ++I) {
            const TPLEvent& Item = Playlist.PLEvent(I);
            KeepAutomationClip(Item);
            if (SoundsNow())
                StartClipUnderTick(Item);
        }
    }

    void StartCurrentPattern()
    {
        TPLEvent Item{};
        Item.ID = PatternItemBaseID + (Song.CurPatNum << 16);
        Item.ClipStart = Item.ClipEnd = -1;
        Playback.StartPatternClip(Item, 0, ClipMixTick(0));
    }

    // The live tracks' voices play their clips on as they did before the jump (a pending clear
    // still lets them sound until it comes).
    void StartLiveVoices()
    {
        TVoicePool<TPLVoice>& Voices = *E.Voices().Mix.PLVoices;
        for (int32_t I = Voices.Count() - 1; I >= 0; --I) {
            const TPLVoice& V = *Voices.Get(I);
            if (!V.HasEvent() || !Song.PLTrackTable[size_t(V.TrackNum)].Enabled)
                continue;
            const TPLEvent& Item = V.PLEvent;
            if (IsPatternClipID(Item.ID) && !Playback.IsPatternStarted(PatternOfClip(Item)))
                Playback.StartPatternClip(Item, V.TrackNum, V.LastPos);
            TChannel* Channel = IsChannelClipID(Item.ID) ? Playback.Links.ChannelAt(Item.ChanID()) : nullptr;
            const int32_t Now = E.Voices().MixTick;
            if (Channel && Channel->ChanEnabled && SoundsNow() && int64_t(V.LastPos) + Item.Length > Now)
                Playback.Links.PlayPLClip(*Channel, Item, Now - V.LastPos);
        }
    }

private:
    // Clip voices start while playing, while playback is starting at the position, and while
    // rendering (whose start seeks before it plays).
    bool SoundsNow() const
    {
        return Song.PlayState != PlayState_Stopped || E.Transport().PlaybackStarting() || E.Voices().Rendering;
    }

    // The mix tick at which an item at Time began: the next tick plays Tick.
    int32_t ClipMixTick(int32_t Time) const { return ClockOffset + Time + 1; }

    bool TrackCanPlay(int32_t Track) const
    {
        return Track > 0 && Track <= LastPLTrack && Song.PLTrackTable[size_t(Track)].CanPlay();
    }

    void StartPatternItem(const TPLEvent& Item)
    {
        if (!IsPatternClipID(Item.ID) || IsEventMuted(Item) || Playback.IsPatternStarted(PatternOfClip(Item)))
            return;
        const int32_t Track = Playback.Links.GetPLClipTrack(Item);
        if (Item.ID == PatternNoteItemID || TrackCanPlay(Track))
            Playback.StartPatternClip(Item, Track, ClipMixTick(Item.Time));
    }

    // The channel of a channel clip that may play, nullptr for any other item.
    TChannel* PlayableClipChannel(const TPLEvent& Item) const
    {
        if (!IsChannelClipID(Item.ID) || IsEventMuted(Item) || !TrackCanPlay(Playback.Links.GetPLClipTrack(Item)))
            return nullptr;
        TChannel* Channel = Playback.Links.ChannelAt(Item.ChanID());
        return Channel && Channel->ChanEnabled ? Channel : nullptr;
    }

    void StartClipUnderTick(const TPLEvent& Item)
    {
        if (int64_t(Item.Time) + Item.Length <= Tick)
            return;
        if (TChannel* Channel = PlayableClipChannel(Item))
            Playback.Links.PlayPLClip(*Channel, Item, Tick - Item.Time);
    }

    // Of the automation clips passed, each control keeps the one that ends last.
    void KeepAutomationClip(const TPLEvent& Item)
    {
        TChannel* Channel = PlayableClipChannel(Item);
        if (!Channel || Channel->GenType != GenType_AutoClip || !Channel->ACArticulator)
            return;
        auto& Kept = Playback.SeekAutomationClips;
        const TSeekAutomationClip Clip{Channel, Item};
        auto Same = std::find_if(Kept.begin(), Kept.end(), [&](const TSeekAutomationClip& K) {
            return K.Channel->RECEventID == Channel->RECEventID;
        });
        if (Same == Kept.end()) {
            if (Kept.size() < Kept.capacity())
                Kept.push_back(Clip);
        } else if (Clip.End() >= Same->End()) {
            *Same = Clip;
        }
    }

    TEngineObjects& E;
    TSongState& Song;
    TSongPlayback& Playback;
    const int32_t Tick, ClockOffset;
};

// Each started pattern's values up to where it now reads and, in song mode, the song's own
// values up to the tick, all but the controls held by hand.
void ApplyCollectedValues(TEngineObjects& E, int32_t Tick, int32_t ClockOffset, bool ApplyAutomation)
{
    TSongState& Song = E.Song();
    TSongPlayback& Playback = E.Routine().Playback;
    const int32_t Clock = E.Voices().MixTick;
    TRecEventArray& Values = Playback.SeekValues;
    Values.clear();
    for (int32_t PatNum : Playback.StartedPatterns) {
        TPatInfo& Pat = Song.PatternTable[size_t(PatNum)];
        const int64_t Elapsed = int64_t(Clock) - Pat.ReadStartTickPos;
        const int64_t Limit = std::min<int64_t>({Elapsed, Pat.ClipEndTime, std::max(Pat.PatLength, 0)});
        if (!Pat.CtrlRecChan || Limit <= 0)
            continue;
        Pat.CtrlRecChan->ReadMaxTime = int32_t(Limit - 1);
        Playback.CollectEventValuesUntil(Values, *Pat.CtrlRecChan, Clock);
    }
    if (Song.SongMode) {
        TCtrlRecChannel& SongValues = Song.GlobalCtrlEvents;
        SongValues.ReadStartTickPos = ClockOffset;
        SongValues.ReadMaxTime = Tick;
        Playback.CollectEventValuesUntil(Values, SongValues, Clock + 1);
    }
    if (!ApplyAutomation)
        return;
    for (const RecEventVal& V : Values) {
        if (Playback.Links.IsControlTouched(V.SavedID))
            continue;
        Playback.Links.SetEventValue(V.SavedID, V.SavedValue, EV_Write);
        if (!E.Voices().Rendering)
            E.Posts().PushMsg(ControlRefreshMsg, V.SavedID, V.SavedValue);
    }
}

// Each control an automation clip passed takes the clip's value at the tick; of two clips on
// one control the later-ending one wins.
void ApplyAutomationClips(TEngineObjects& E, int32_t Tick)
{
    auto& Clips = E.Routine().Playback.SeekAutomationClips;
    std::stable_sort(Clips.begin(), Clips.end(),
                     [](const TSeekAutomationClip& A, const TSeekAutomationClip& B) { return A.End() < B.End(); });
    for (const TSeekAutomationClip& C : Clips)
        E.Voices().Links.ApplyValueToLinks(C.Channel->RECEventID,
                                           AutomationClipLevelAt(*C.Channel, C.Clip, Tick - C.Clip.Time));
}

// An editor's preview with untruncated notes reads on from where the readers stand; any other
// seek reads again from the first event, taking the notes under the tick when they truncate.
void PositionReaders(TEngineObjects& E, bool ApplyAutomation)
{
    TSongPlayback& Playback = E.Routine().Playback;
    const bool Sounding = E.Song().PlayState != PlayState_Stopped || E.Transport().PlaybackStarting();
    const bool ReadOn = ApplyAutomation && Sounding && E.Routine().PrecountTicksLeft <= 0 && Playback.PreviewingClip &&
                        !Playback.TruncateClipNotes;
    const int32_t Clock = E.Voices().MixTick;
    for (auto* List : {&Playback.CtrlChannels, &Playback.NoteChannels})
        for (TBrivoRecChannel* C : *List) {
            C->ReadPos = 0;
            if (ReadOn)
                C->MovePosToTime(C->ReadPos, Clock - C->ReadStartTickPos);
            C->FirstTime = ReadOn || (Playback.TruncateClipNotes && ApplyAutomation);
        }
}

} // namespace

uint32_t BassSynthLFOPhaseAt(int64_t Samples, int32_t Rate)
{
    const auto Step = uint64_t(Round(std::exp((Rate - 50) * 0.07) * 97391.54866213152));
    return uint32_t(uint64_t(Samples) * Step);
}

void SeekAllEventChannels(TEngineObjects& E, int32_t Tick, bool KeepVoices, bool ApplyAutomation)
{
    TSongState& Song = E.Song();
    TTransport& T = E.Transport();
    TSongPlayback& Playback = E.Routine().Playback;
    if (KeepVoices)
        KillPLClipVoicesNotFading(E.Voices());
    else
        ReleasePLClipVoices(E.Voices());
    {
        TPICriticalSectionLock Recording(T.RecordingLock);
        TPICriticalSectionLock Positions(Playback.EventPosLock);
        for (TBrivoRecChannel* C : Playback.CtrlChannels)
            C->EndNow();
        for (TBrivoRecChannel* C : Playback.NoteChannels)
            C->EndNow();
        T.EndPlayingEventChannels();
        for (TPatInfo& Pat : Song.PatternTable) {
            Pat.ReadStartTickPos = NoReadStartTickPos;
            Pat.ClipEndTime = NoClipEndTime;
        }
        const int32_t ClockOffset = E.Voices().MixTick + std::max(0, E.Routine().PrecountTicksLeft) - Tick;
        Playback.SeekAutomationClips.clear();
        TSeekWalk Walk(E, Tick, ClockOffset);
        if (Song.SongMode)
            Walk.StartSongItems();
        else
            Walk.StartCurrentPattern();
        Walk.StartLiveVoices();
        ApplyCollectedValues(E, Tick, ClockOffset, ApplyAutomation);
        if (ApplyAutomation)
            ApplyAutomationClips(E, Tick);
        PositionReaders(E, ApplyAutomation);
    }
    RelocateAllPlugins(E.Hosting());
    Song.UpdateSongTimeCounter();
}

void SeekEngineToTick(TEngineObjects& E, int32_t Tick)
{
    const int64_t Samples = Round(Tick * E.Song().SamplesPerTick);
    const TChanList& Channels = E.Rack().ChanList;
    for (int32_t I = 0; I < Channels.Count(); ++I) {
        TChannel& C = *Channels.GetChannel(I);
        if (TKV720* Synth = C.KV720 ? C.KV720->Synth() : nullptr)
            Synth->LFO1Phase = BassSynthLFOPhaseAt(Samples, Synth->LFO1Freq);
    }
    UpdateTempoSyncedEnvelopes(Tick);
    SeekAllEventChannels(E, Tick, false, true);
}
