/*
 * Moves the song position in three ways: by snap steps in step edit, by whole bars, or to a time
 * marker. Bar and marker moves set a goal position during playback and the position itself when
 * stopped, while step-edit moves set it directly. The marker jumps find their target under
 * TimeMarkerLock and hand it to one shared helper.
 */
#include "engine/channels/PositionCommands.h"

#include "Units/base/Rounding.h"
#include "engine/channels/KeyCommandLinks.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongRecording.h"
#include "engine/channels/SongState.h"

#include <algorithm>

namespace {

// C++ gives the remainder the sign of A, so -2 % 4 is -2; adding N and reducing again gives 2. N
// must be positive.
int32_t FlooredMod(int32_t A, int32_t N) { return ((A % N) + N) % N; }

} // namespace

TPositionCommands::TPositionCommands(TSongPatterns& Patterns, TSongRecording& Recording, TKeyCommandLinks& Links)
    : FPatterns(Patterns), FSong(Patterns.Song), FRecording(Recording), FLinks(Links)
{
    // The callback holds this object's address, so Recording must not fire it once this object is
    // gone.
    FRecording.OnStepEditKeysReleased = [this] { AdvanceStepEditPos(1, false); };
}

bool TPositionCommands::StepEditMode() const { return FRecording.Switches.StepEdit; }

int32_t TPositionCommands::RoundedSongPos() const { return int32_t(Round(FSong.GetSongPosTicks())); }

int32_t TPositionCommands::GetStepEditStep()
{
    // A negative piano roll step means it has none to offer, and the global snap counts instead.
    const int32_t PianoRollStep = FLinks.PianoRollSnapStep();
    const int32_t Step = PianoRollStep >= 0 ? PianoRollStep : FLinks.GlobalSnapStep();
    // With 24 ticks per step the floor is 6, so a snap of 1 tick still moves by 6.
    return std::max(Step, FSong.TicksPerStep / 4);
}

void TPositionCommands::AdvanceStepEditPos(int32_t N, bool Metronome)
{
    // Worked out in 64 bits, so a large N cannot overflow before the result is clamped to
    // 0..INT32_MAX.
    const int64_t Pos = std::max<int64_t>(int64_t(RoundedSongPos()) + int64_t(N) * GetStepEditStep(), 0);
    FLinks.SetSongPos(int32_t(std::min<int64_t>(Pos, INT32_MAX)), true);
    FLinks.ShowPositionHint();
    FRecording.ClearStepEditKeys();
    if (Metronome && FLinks.MetronomeOn())
        FLinks.PlayMetronomeTick();
}

void TPositionCommands::SetStepEditMode(bool On)
{
    // Switching on twice must not snap the position again.
    if (On == StepEditMode())
        return;
    if (On) {
        FLinks.LeaveTransportForStepEdit();
        const int32_t Step = GetStepEditStep();
        // Puts the position on the nearest multiple of the step: tick 100 with a step of 24
        // becomes 96.
        FLinks.SetSongPos(int32_t(Round(FSong.GetSongPosTicks() / Step)) * Step, true);
        FRecording.ClearStepEditKeys();
    }
    FRecording.Switches.StepEdit = On;
    FLinks.UpdatePlayRange();
    FLinks.ShowStepEditMode(On);
}

void TPositionCommands::MoveSongPosByBars(int32_t N)
{
    // In step edit N counts snap steps, not bars.
    if (StepEditMode()) {
        AdvanceStepEditPos(N, true);
    } else if (PositionCommandsAllowed) {
        // The division drops the part of a bar already played: at tick 1000 with 384 per bar the
        // bar is 2, so -1 goes to tick 384 and +1 to 1152.
        const int32_t Bar = std::max(RoundedSongPos() / FSong.TicksPerBar + N, 0);
        const int32_t Pos = Bar * FSong.TicksPerBar;
        if (FSong.PlayState != 0)
            FLinks.SetGoalPos(Pos);
        else
            FLinks.SetSongPos(Pos, false);
        FLinks.ShowPositionHint();
    }
    FLinks.EditorsFollowPosition();
}

TTimeMarkerChan& TPositionCommands::GetCurrentMarkerChannel()
{
    return FSong.SongMode ? FSong.SongMarkers : FPatterns.Pattern(FSong.CurPatNum).TimeMarkerChan;
}

int32_t TPositionCommands::JumpToMarker(int32_t N, bool Select)
{
    if (!PositionCommandsAllowed)
        return -1;
    const TTimeMarkerChan& M = GetCurrentMarkerChannel();
    // Held until the jump is done, so the index found stays valid for the list.
    TPICriticalSectionLock Lock(FSong.TimeMarkerLock);
    const int32_t Count = M.GetMarkerCount();
    if (Count == 0)
        return -1;
    const int32_t Pos = RoundedSongPos();
    // Relies on the markers being sorted by time.
    const auto After = std::find_if(M.Markers.begin(), M.Markers.end(), [Pos](const TTimeMarker& T) { return T.Time > Pos; });
    // With markers at 0, 100, 200 and 300, position 150 gives 2, so +1 picks index 2 and -1 index
    // 0. Past the last marker it is 0, so +1 wraps to the first.
    const int32_t Ahead = After == M.Markers.end() ? 0 : int32_t(After - M.Markers.begin());
    // Floored, so that stepping back from behind the last marker lands on the one before it.
    int32_t Target = FlooredMod(Ahead - 1 + N, Count);
    int32_t SelStart, SelEnd;
    if (Select) {
        const int32_t End = Target + 1 < Count ? M.Markers[size_t(Target + 1)].Time : M.GetLastMarkerTime();
        FLinks.SelectEditorTime(M.Markers[size_t(Target)].Time, End);
    } else if (FLinks.EditorSelection(SelStart, SelEnd)) {
        const int32_t Direction = N < 0 ? -1 : 1;
        // The selection's end is exclusive. The search walks on in the direction of N and is
        // bounded, since no marker may lie inside.
        const auto Inside = [&](int32_t I) { return M.Markers[size_t(I)].Time >= SelStart && M.Markers[size_t(I)].Time < SelEnd; };
        for (int32_t Tries = 0; Tries < Count - 1 && !Inside(Target); ++Tries)
            Target = FlooredMod(Target + Direction, Count);
    }
    JumpTo(M, Target);
    return Target;
}

void TPositionCommands::JumpToMarkerIndex(int32_t Index)
{
    const TTimeMarkerChan& M = GetCurrentMarkerChannel();
    TPICriticalSectionLock Lock(FSong.TimeMarkerLock);
    if (Index >= 0 && Index < M.GetMarkerCount())
        JumpTo(M, Index);
}

// The caller holds TimeMarkerLock and has checked Index.
void TPositionCommands::JumpTo(const TTimeMarkerChan& Markers, int32_t Index)
{
    const int32_t Time = Markers.Markers[size_t(Index)].Time;
    if (FSong.PlayState != 0)
        FLinks.SetGoalPos(Time);
    else
        FLinks.SetSongPos(Time, false);
    const int32_t* SongStart = FSong.SongMode ? &FSong.SongStartTime : nullptr;
    FLinks.ShowHint(u"Jumped to " + Markers.GetMarkerName(Index, false, SongStart));
    FLinks.EditorsFollowPosition();
}
