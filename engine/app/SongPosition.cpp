// Where playback is: the position set from anywhere (timeline clicks, markers, the transport's
// start, loading and rendering), and the range playback loops over.
#include "engine/app/Transport.h"

#include "Units/base/Rounding.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EventSeek.h"
#include "engine/app/TransportLinks.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest int32_t, which no tick can pass.
constexpr int32_t NoRangeEnd = 0x7FFFFFFF;
// Both flags together skip the channel reset in SetSongPos; either one alone does not.
constexpr int32_t SongPos_NoReset = SongPos_KeepVoices | SongPos_SoftReset;

} // namespace

// The song ends with the bar its last playlist item ends in.
int32_t TTransport::PlayLength() const
{
    const TSongState& Song = E.Song();
    if (!Song.SongMode)
        return Song.PatternTable[size_t(Song.CurPatNum)].PatLength;
    int32_t End = 0;
    for (int32_t I = 0; I < Song.SongPlaylist.Count(); ++I) {
        const TPLEvent& Item = Song.SongPlaylist.PLEvent(I);
        End = std::max(End, Item.Time + Item.Length);
    }
    const int32_t Bar = std::max(Song.TicksPerBar, 1);
    // Rounds up to whole bars, at least one: with 384 ticks per bar an end at 400 gives 768, one
    // at 384 stays 384, and an empty playlist gives 384.
    return std::max((End + Bar - 1) / Bar, 1) * Bar;
}

// Moves playback under the mix lock, so that the mix routine does not see a half-changed position.
// The voices go first, then the position, then the channels' state at the new tick.
void TTransport::SetSongPos(double Ticks, int32_t Flags)
{
    TSongState& Song = E.Song();
    TMixRoutine& R = E.Routine();
    TTransportLinks& L = *FLinks;
    // While the song plays in performance mode, a goal is only noted as a pending jump and the
    // position stays as it is.
    if ((Flags & SongPos_GoalOnly) && PerformanceMode && Song.PlayState != PlayState_Stopped && Song.SongMode) {
        {
            TPICriticalSectionLock Lock(E.Mix().MixLock);
            R.PendingJump = int32_t(Round(R.WrapSongPos(Ticks)));
            UpdatePlayRange();
        }
        L.SetGoalArrow(R.PendingJump);
        return;
    }
    // Done before the mix lock is taken, so that merging does not hold it.
    if (!L.StepEditMode())
        L.MergeRecordedEvents();

    TPICriticalSectionLock Lock(E.Mix().MixLock);
    if (!(Flags & SongPos_KeepVoices)) {
        SendAllNotesOff();
        ReleaseAllVoices(E.Voices());
    }
    // A negative position is time before the start: -48 gives a pre-roll of 48 with the song at 0.
    // -1.0 means no pre-roll.
    PreRoll = Ticks < 0 ? -Ticks : -1.0;
    const double Wrapped = R.WrapSongPos(std::max(Ticks, 0.0));
    // A whole number is a full tick: the next one begins at once.
    const double Fraction = Ticks - std::floor(Ticks);
    // At 96.25 a quarter of the tick is gone and 0.75 is left until the next.
    R.ReseedTickCounters(Fraction == 0 ? 0 : 1 - Fraction);

    const int32_t Whole = int32_t(std::trunc(Wrapped));
    SliderPos = Whole;
    SetSongPosTicks(Wrapped);
    SetPlayStartMarker(int32_t(Round(Wrapped)));
    // The mix routine advances the position before it plays a tick.
    Song.SongPos = Wrapped == Whole ? Whole - 1 : Whole;
    if (!(Flags & SongPos_NoDisplays)) {
        L.ResetStepLEDs();
        Song.UpdatePositionDisplays();
    }
    // With only the voices kept, the reset is a full one; SongPos_SoftReset makes it the softer
    // kind.
    if ((Flags & SongPos_NoReset) != SongPos_NoReset)
        ResetAllChannels(0, !(Flags & SongPos_SoftReset));

    // The next tick to play: 96 for position 96, where SongPos is 95, and 97 for 96.25.
    SeekEngineToTick(E, Song.SongPos + 1);
    R.ApplyPlayRange();
    R.NotePositionJump(R.MixPos, Wrapped);
    if (Song.SongMode)
        Song.SendMIDISongPos();
    // A pre-roll while playing becomes a precount and is used up here, so that it does not count
    // twice.
    if (Song.PlayState != PlayState_Stopped && PreRoll != -1.0) {
        PrecountTicks = GetPrecountTicks(false);
        PreRoll = -1.0;
        R.PrecountTicksLeft = PrecountTicks;
        SetPlayState(PlayState_Precount);
    } else {
        EndPrecount(false);
    }
    L.ResetLiveTrackPositions();
}

// Brings the event channels back in line with the current position without moving it.
void TTransport::ResyncSongPos()
{
    TMixRoutine& R = E.Routine();
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    // During playback SongPos is the tick already reached, so the next one is taken, wrapped in
    // case it passes the end of the range.
    const double Position = E.Song().PlayState != PlayState_Stopped ? R.WrapSongPos(E.Song().SongPos + 1) : SongPosTicks();
    SeekAllEventChannels(E, int32_t(Round(Position)), true, false);
}

// Works out the range from the defaults, then the time selection, then the modes that override it;
// a later step wins over an earlier one.
void TTransport::UpdatePlayRange()
{
    TSongState& Song = E.Song();
    TMixRoutine& R = E.Routine();
    TTransportLinks& L = *FLinks;
    const bool Rendering = E.Render().Rendering() || E.Voices().Rendering;
    const bool StepEdit = L.StepEditMode() && !Rendering;
    const int32_t PlayLength = this->PlayLength();

    int32_t Start = 0, End = PlayLength;
    // A take that does not loop must be able to run past the present length.
    if ((IsRecording() && !LoopRecord && !Rendering) || StepEdit)
        End = NoRangeEnd;
    if (Song.SongMode) {
        Start = PerformanceStart;
        L.PlaylistTimeSelection(Start, End);
    } else if (!Rendering) {
        L.EditorTimeSelection(Start, End);
    }
    // An empty or reversed range becomes one bar: from 1000 with 384 ticks per bar it ends at
    // 1384. The 64-bit sum is capped before it is narrowed, so it cannot overflow.
    if (Start >= End)
        End = int32_t(std::min<int64_t>(int64_t(Start) + Song.TicksPerBar, NoRangeEnd));
    if (StepEdit)
        End = NoRangeEnd;
    bool LiveLoop = false;
    if (Song.SongMode) {
        if ((PerformanceMode || !L.SongPosFree()) && !Rendering) {
            Start = PerformanceStart;
            End = NoRangeEnd;
        }
        int32_t LoopStart = 0, LoopLength = 0;
        // Comes last, so a live loop replaces even the open-ended range set just above.
        if (L.LiveLoopSelection(LoopStart, LoopLength)) {
            LiveLoop = true;
            Start = LoopStart;
            End = int32_t(std::min<int64_t>(int64_t(LoopStart) + LoopLength, NoRangeEnd));
        }
    }
    // Compared before the fields are overwritten; the slider and marker are refreshed only for a
    // new range, while the routine gets its values every time.
    const bool Changed = Start != R.PlayRangeStart || End != R.PlayRangeEnd;
    R.PlayRangeStart = Start;
    R.PlayRangeEnd = End;
    R.PlayLength = PlayLength;
    R.SongPosFree = L.SongPosFree();
    R.LiveLoopSelection = LiveLoop;
    R.SongEndTick = Song.SongMode ? PlayLength : NoRangeEnd;
    R.ApplyPlayRange();
    if (Changed) {
        L.UpdateSongPosSlider_Loop();
        ShowPlayStartMarker();
    }
}
