/*
 * Converts pattern ticks to steps and measures the events of a pattern. A measure carries a stamp
 * of the channel it came from, and the two Current methods share one template that uses it to
 * decide between the stored measure and a new walk over the events.
 */
#include "engine/channels/Patterns.h"

#include <algorithm>

int32_t TPatInfo::GetPatLength_SS(int32_t TicksPerBeat, int32_t StepsPerBeat) const
{
    // Rounds up to whole beats: 100 ticks at 96 per beat make 1 + 1 = 2 beats, or 8 steps at 4 per
    // beat. TicksPerBeat must not be 0.
    const int32_t Beats = PatLength / TicksPerBeat + (PatLength % TicksPerBeat > 0);
    return Beats * StepsPerBeat;
}

int32_t GetPatternStepAt(const TPatInfo& Pattern, int32_t Tick, int32_t StepTicks)
{
    if (Tick >= Pattern.ClipEndTime)
        return Pattern.SSLength;
    const int32_t Step = Tick / std::max(StepTicks, 1);
    // With 24 ticks per step and 16 steps, tick 400 is step 16, which wraps to 0 in a looping
    // pattern longer than that.
    return Pattern.SSLoop && Tick < Pattern.PatLength && Pattern.SSLength > 0 ? Step % Pattern.SSLength : Step;
}

uint32_t MakeNoteLevels(int32_t Velocity)
{
    return (DefaultNoteLevels & 0xFFFF00FFu) | ((uint32_t(Velocity) & 0xFFu) << 8);
}

TPatNotesMeasure MeasureNotes(const TNoteRecChannel& Notes, uint64_t ScanSerial)
{
    // Locals, so that the walk over every note keeps them in registers.
    int32_t MinNote = INT32_MAX, MaxNote = int32_t(0x80000001);
    int64_t End = 0;
    for (int32_t I = 0; I < Notes.Count(); ++I) {
        const TNoteEvent& Note = Notes.Note(I);
        MinNote = std::min<int32_t>(MinNote, Note.NoteNum);
        MaxNote = std::max<int32_t>(MaxNote, Note.NoteNum);
        // Muted notes widen the note range but add no length.
        if (!Note.IsMuted())
            End = std::max(End, Note.GetEndTime());
    }
    // Without notes the minimum stays above the maximum, which tells an empty range.
    return {MinNote, MaxNote, End, TEventsStamp::Of(Notes, ScanSerial)};
}

TPatCtrlMeasure MeasureCtrl(const TCtrlRecChannel& Ctrl, uint64_t ScanSerial)
{
    return {Ctrl.GetEventsLength(), Ctrl.CountUniqueIDs(), TEventsStamp::Of(Ctrl, ScanSerial)};
}

namespace {

template <class TChan, class TMeasure>
TMeasure CurrentMeasure(const TChan* Chan, const TMeasure& Taken, uint64_t ScanSerial, bool UseTaken,
                        TMeasure (*Measure)(const TChan&, uint64_t))
{
    if (!Chan)
        return {};
    if (UseTaken && Taken.Stamp.Matches(*Chan, ScanSerial))
        return Taken;
    return Measure(*Chan, ScanSerial);
}

} // namespace

TPatNotesMeasure TPatInfo::CurrentNotesMeasure(uint64_t ScanSerial, bool UseTaken) const
{
    return CurrentMeasure(NoteRecChan.get(), NotesMeasure, ScanSerial, UseTaken, MeasureNotes);
}

TPatCtrlMeasure TPatInfo::CurrentCtrlMeasure(uint64_t ScanSerial, bool UseTaken) const
{
    return CurrentMeasure(CtrlRecChan.get(), CtrlMeasure, ScanSerial, UseTaken, MeasureCtrl);
}
