/*
 * Steps the playlist-clip voices of live tracks. AddPLVoice takes a voice from the pool with an
 * open end; AdvancePLVoices then retires the voices whose end has come and starts the next clip on
 * those whose NextPos has come. Voice positions are mix ticks, while a clip's Time is a song
 * position, so the two must not be mixed.
 */
#include "engine/channels/Channel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/PLVoice.h"
#include "engine/mixer/SongPlayback.h"
#include "engine/mixer/SongPlaybackLinks.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceTrigger.h"

#include <algorithm>

namespace {

constexpr int32_t RecordingPlaylistFlag = 0x8;
constexpr int32_t LiveTrigModeStay = 2;  // a block keeps playing itself

// Needs a TrackNum already checked by AddPLVoice: the default of -1 would index far outside the
// table.
TPLTrackInfo& VoiceTrack(TSongPlayback& Playback, const TPLVoice& V)
{
    return Playback.Engine.Song.PLTrackTable[size_t(V.TrackNum)];
}

} // namespace

int32_t TPLVoice::GetCuePos() const
{
    if (EndPos != OpenPLVoiceEnd)
        return EndPos;
    // Before its first clip a voice holds only the expected Length, so a start at 384 with length
    // 96 gives 480. Once a clip plays, NextPos already includes the length.
    return HasEvent() ? NextPos : NextPos + PLEvent.Length;
}

void TPLVoice::DumpPLEvent(TSongPlayback& Playback)
{
    // A clip that finds the recorded list full is left out.
    TPLRecChannel& Recorded = Playback.Engine.Song.RecPLEvents;
    if ((Playback.Links.RecordingFlags() & RecordingPlaylistFlag) && HasEvent() &&
        Recorded.Count() < Recorded.Capacity())
        Recorded.AppendEvent(&PLEvent);
}

void TPLVoice::Visual_On(TSongPlayback& Playback, int32_t SetTime)
{
    VoiceTrack(Playback, *this).LiveSetPlayingBlockNum(BlockNum, SetTime, Playback.Engine.MixTick);
}

void TPLVoice::Visual_Off(TSongPlayback& Playback)
{
    VoiceTrack(Playback, *this).LiveSetPlayingBlockNum(-1, Playback.Engine.MixTick, Playback.Engine.MixTick);
}

TPLVoice* TSongPlayback::AddPLVoice(int32_t Start, int32_t Offset, int32_t Track, int32_t Block, int32_t Length)
{
    if (Track < 1 || Track > LastPLTrack)
        return nullptr;
    // The live trigger calls from the GUI side: the pool may grow here, never on the audio thread.
    Engine.Mix.PLVoices->TopUp(Engine.Mix.MixLock);
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    TPLVoice* V = Engine.Mix.PLVoices->Activate();
    if (!V)
        return nullptr;
    // Voices are reused, so each field is set anew. StartPos lies Offset before Start, which makes
    // the first step skip that much of the clip: Start 1000 and Offset 48 give 952, so 48 ticks
    // count as missed at tick 1000.
    V->StartPos = Start - Offset;
    V->EndPos = OpenPLVoiceEnd;
    V->NextPos = Start;
    V->LastPos = NoPosition;
    V->SourceID = Track << 16 | Block >> 16;
    V->TrackNum = Track;
    V->BlockNum = Block;
    V->PLEvent = {};
    V->PLEvent.ID = DeletedEventID;
    V->PLEvent.Length = Length;
    TPLTrackInfo& T = Engine.Song.PLTrackTable[size_t(Track)];
    if (T.LiveClearLastTime == NoLiveClearTime) {
        // Converts the start from mix ticks to song ticks by the current distance between the two
        // clocks.
        T.LiveClearLastTime = Start + Engine.Song.SongPos - Engine.MixTick;
        Links.RefreshLiveView();
    }
    return V;
}

void TSongPlayback::RemovePLVoice(int32_t Index) { Engine.Mix.PLVoices->Deactivate(Index); }

void TSongPlayback::AdvancePLVoices()
{
    auto& Pool = *Engine.Mix.PLVoices;
    const int32_t Tick = Engine.MixTick;
    // The index stays put after a removal, so the voice that moves into that place is checked too.
    for (int32_t I = 0; I < Pool.Count();) {
        TPLVoice& V = *Pool.Get(I);
        if (Tick < V.EndPos) {
            ++I;
            continue;
        }
        // Ended inside its clip: the sound is stopped and the length cut to what was played, so
        // the recording below gets the true length. A clip of 384 begun at 1000 and ended at 1100
        // is recorded as 100.
        if (V.HasEvent() && int64_t(Tick) < int64_t(V.LastPos) + V.PLEvent.Length) {
            StopSourcePlayback((V.TrackNum << 16) + PLTrackItemBaseID);
            V.PLEvent.Length = Tick - V.LastPos;
        }
        V.DumpPLEvent(*this);
        V.Visual_Off(*this);
        V.PLEvent.ID = DeletedEventID;
        RemovePLVoice(I);
    }

    for (int32_t I = 0; I < Pool.Count(); ++I) {
        TPLVoice& V = *Pool.Get(I);
        if (Tick < V.NextPos)
            continue;
        // Must come before the ID is cleared and the event replaced, or the finished clip would
        // not be recorded.
        V.DumpPLEvent(*this);
        if (V.BlockNum < 0)
            continue;
        V.PLEvent.ID = DeletedEventID;
        TPLTrackInfo& T = VoiceTrack(*this, V);
        // The first step plays the block the voice was given; only later steps move on to another.
        const bool PlayedOnce = V.LastPos != NoPosition;
        if (PlayedOnce) {
            if (T.LiveTrigMode != LiveTrigModeStay)
                V.BlockNum = T.NextBlockNum(V.BlockNum);
            V.Visual_On(*this, Tick);
        }
        const TPLEvent* E = T.GetLiveEvent(V.BlockNum);
        if (!E) {
            V.Visual_Off(*this);
            // Puts the end in the past, so the first pass of the next call removes the voice. Its
            // ID is already cleared, so the last clip is not recorded twice.
            V.EndPos = NoPosition;
            continue;
        }
        V.PLEvent = *E;
        if (!PlayedOnce) {
            V.Visual_On(*this, V.StartPos);
            const int32_t Missed = Tick - V.StartPos;
            if (Missed > 0) {
                int32_t Start = 0, End = 0;
                Links.GetPLClipSourceRange(V.PLEvent, Start, End);
                // A late start enters the clip further in: a source range of 0 to 384 with 48
                // missed becomes 48 to 384, length 336. The minimum of 1 keeps NextPos ahead of
                // Tick.
                Start += Missed;
                Links.SetPLClipSourceRange(V.PLEvent, Start, End);
                V.PLEvent.Length = std::max(1, End - Start);
            }
        }
        V.PLEvent.Time = Engine.Song.SongPos;
        V.PLEvent.GroupNum = 0;
        V.LastPos = Tick;
        // A disabled track plays nothing, but its voice keeps stepping through the blocks in time.
        if (T.Enabled) {
            if (V.PLEvent.ID >= 0 && V.PLEvent.ID < ChannelClipIDLimit) {
                TChannel* Channel = Links.ChannelAt(V.PLEvent.ChanID());
                if (Channel && Channel->ChanEnabled)
                    Links.PlayPLClip(*Channel, V.PLEvent, 0);
            } else if (V.PLEvent.ID >= PatternItemBaseID) {
                StartPatternFromPLEvent(V.PLEvent, V.TrackNum);
            }
        }
        V.NextPos = Tick + V.PLEvent.Length;
    }
}

void TSongPlayback::KillAllPLVoices()
{
    auto& Pool = *Engine.Mix.PLVoices;
    for (int32_t I = Pool.Count() - 1; I >= 0; --I) {
        TPLVoice& V = *Pool.Get(I);
        V.DumpPLEvent(*this);
        V.Visual_Off(*this);
    }
    Pool.DeactivateAll();
}

// The latest cue among the track's voices, or NoPosition when it has none.
int32_t TSongPlayback::GetTrackCuePos(int32_t Track) const
{
    const auto& Pool = *Engine.Mix.PLVoices;
    int32_t Cue = NoPosition;
    for (int32_t I = 0; I < Pool.Count(); ++I)
        if (Pool.Get(I)->TrackNum == Track)
            Cue = std::max(Cue, Pool.Get(I)->GetCuePos());
    return Cue;
}
