/*
 * Scales stored times by the ratio of two PPQ values. SetPPQRescale must run first, because the
 * filter takes only an event and reads the ratio and the score log from shared state; what it
 * changes depends on the channel being filtered and its event size.
 */
#include "engine/channels/PPQRescale.h"

#include "Units/base/Rounding.h"

namespace {

double Factor = 1.0;
const TRecChannel* ScoreLogChannel = nullptr;

constexpr int32_t PatternItemFirstID = 0x50000000;
constexpr int32_t PatternItemLastID = 0x5FFFFFFF;

int32_t Scaled(int64_t Time) { return int32_t(Round(double(Time) * Factor)); }

} // namespace

void SetPPQRescale(int32_t OldPPQ, int32_t NewPPQ, const TRecChannel* ScoreLog)
{
    Factor = double(NewPPQ) / OldPPQ;
    ScoreLogChannel = ScoreLog;
}

void PPQRescaleFilter(void* Event)
{
    const TRecChannel* Channel = FilteredRecChannel();
    if (!Channel) {
        // A stored time; none is kept as a negative value.
        const int32_t Time = RecordTime(Event);
        if (Time >= 0)
            SetRecordTime(Event, Scaled(Time));
        return;
    }
    if (Channel == ScoreLogChannel)
        return;
    if (Channel->EventSize() == int32_t(sizeof(TRecEvent))) {
        SetRecordTime(Event, Scaled(RecordTime(Event)));
        return;
    }
    auto& Note = *static_cast<TNoteEvent*>(Event);
    const int32_t End = Scaled(int64_t(Note.Time) + Note.Length);
    Note.Time = Scaled(Note.Time);
    // Unsigned subtraction wraps where a signed one could overflow. From PPQ 96 to 32, a note at 4
    // of length 4 runs from 1 to 3; its length rounded alone would be 1 and leave a gap.
    Note.Length = int32_t(uint32_t(End) - uint32_t(Note.Time));
    // Only pattern items hold their offsets in ticks; a channel clip's are milliseconds of its
    // sample.
    if (Channel->EventSize() == int32_t(sizeof(TPLEvent)) && Note.ID >= PatternItemFirstID &&
        Note.ID <= PatternItemLastID) {
        auto& Item = *static_cast<TPLEvent*>(Event);
        if (Item.ClipStart >= 0) {
            // For these items ClipEnd counts from ClipStart, so it must be worked out before
            // ClipStart is overwritten.
            Item.ClipEnd = int32_t(uint32_t(Scaled(int64_t(Item.ClipStart) + Item.ClipEnd)) -
                                   uint32_t(Scaled(Item.ClipStart)));
            Item.ClipStart = Scaled(Item.ClipStart);
        }
    }
}
