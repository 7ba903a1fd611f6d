#include "engine/app/EventSeek.h"

#include "Units/audio/Envelope.h"
#include "Units/base/Rounding.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/SongPlaybackLinks.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"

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
        if (SoundsNow())
            for (int32_t I = 0; I < Playlist.ReadPos; ++I)
                StartClipUnderTick(Playlist.PLEvent(I));
    }

    void StartCurrentPattern()
    {
        TPLEvent Item{};
        Item.ID = PatternItemBaseID + (Song.CurPatNum << 16);
        Item.ClipStart = Item.ClipEnd = -1;
        Playback.StartPatternClip(Item, 0, ClipMixTick(0));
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

    void StartClipUnderTick(const TPLEvent& Item)
    {
        if (!IsChannelClipID(Item.ID) || IsEventMuted(Item) || int64_t(Item.Time) + Item.Length <= Tick ||
            !TrackCanPlay(Playback.Links.GetPLClipTrack(Item)))
            return;
        TChannel* Channel = Playback.Links.ChannelAt(Item.ChanID());
        if (Channel && Channel->ChanEnabled)
            Playback.Links.PlayPLClip(*Channel, Item, Tick - Item.Time);
    }

    TEngineObjects& E;
    TSongState& Song;
    TSongPlayback& Playback;
    const int32_t Tick, ClockOffset;
};

// Each started pattern's values up to where it now reads, its readers positioned after them.
void ApplyPatternValues(TEngineObjects& E, bool ApplyAutomation)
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
        TSeekWalk Walk(E, Tick, ClockOffset);
        if (Song.SongMode)
            Walk.StartSongItems();
        else
            Walk.StartCurrentPattern();
        ApplyPatternValues(E, ApplyAutomation);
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
