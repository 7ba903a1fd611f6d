/*
 * Converts the song position into what the time panel, position arrows and MIDI outputs show.
 * UpdateSongTimeCounter stores the position in ticks and milliseconds and, during playback,
 * anchors it to the clock; UpdateTimeDisplayValues then reads minutes from that anchor, or splits
 * the current ticks into bar, step and tick.
 */
#include <cstdlib>

#include "Units/base/Rounding.h"
#include "engine/channels/SongState.h"

namespace {

// Bars below zero down to this many split by floor division.
constexpr int64_t NegativeBarRange = 16384;

int32_t DecimalDigits(int64_t V)
{
    int32_t Digits = 1;
    for (V = std::llabs(V); V >= 10; V /= 10)
        ++Digits;
    return Digits;
}

} // namespace

TSplitTime TSongState::SplitTimeForDisplay(int32_t Time, int32_t TicksPerBarArg, bool StepsOnly) const
{
    const int64_t T = TicksPerBarArg;
    // Adding whole bars makes the dividend positive, so division rounds down: at 384 ticks per bar
    // and 24 per step, -1 becomes bar -1, step 15, tick 23.
    const int64_t Shifted = Time + NegativeBarRange * T;
    const int64_t R = Shifted % T;
    const int32_t U = FLinks.IsCountingBeats() && !StepsOnly ? TicksPerBeat : TicksPerStep;
    return {int32_t(Shifted / T - NegativeBarRange), int32_t(R / U), int32_t(R % U), DecimalDigits(T / U),
            DecimalDigits(U - 1)};
}

void TSongState::UpdateSongTimeCounter()
{
    DisplayTick = GetSongPosTicksInt() - (SongMode ? SongStartTime : 0);
    DisplayMS = int32_t(Round(TicksToMS(DisplayTick)));
    // The clock time at which the display would read zero, so minutes can run on between calls.
    if (PlayState != 0)
        DisplayMSBase = int64_t(FClock.NowMS()) - DisplayMS;
    FLinks.PostVisualUpdate(11);
}

void TSongState::UpdateTimeDisplayValues()
{
    TTimeDisplayValues& V = DisplayValues;
    V.Minutes = FLinks.IsMinutesDisplay();
    if (V.Minutes) {
        const int64_t MS = PlayState != 0 ? int64_t(FClock.NowMS()) - DisplayMSBase : DisplayMS;
        const int64_t A = std::llabs(MS);
        const int32_t M = int32_t(A / 60000);
        // Subtracting one keeps the sign visible within the first minute: -1500 ms gives -1, 1 and
        // 50.
        V.Values[0] = MS < 0 ? -M - 1 : M;
        V.Values[1] = int32_t(A % 60000 / 1000);
        V.Values[2] = int32_t(A % 1000 / 10);
        V.StepDigits = V.TickDigits = 1;
    } else {
        const int32_t Pos = GetSongPosTicksInt() - (SongMode ? SongStartTime : 0);
        const TSplitTime S = SplitTimeForDisplay(Pos, PlayTicksPerBar, false);
        // Bars and steps are shown from 1, ticks from 0; the largest bar number is left alone
        // because adding one would overflow.
        V.Values[0] = S.Bar == INT32_MAX ? S.Bar : S.Bar + 1;
        V.Values[1] = S.Step + 1;
        V.Values[2] = S.Tick;
        V.StepDigits = S.StepDigits;
        V.TickDigits = S.TickDigits;
    }
    FLinks.RepaintTimePanel();
}

void TSongState::UpdateMainPositionDisplays()
{
    const int32_t Tick = GetSongPosTicksInt();
    FLinks.MoveMainPositionArrow(Tick);
    // Leaves the wheel to the user during a drag.
    if (!FLinks.IsSongPosWheelDragged())
        FLinks.SetSongPosWheel(Tick, PlayState == 0);
    UpdateTimeDisplayValues();
}

void TSongState::UpdatePositionDisplays()
{
    UpdateMainPositionDisplays();
    const int32_t Tick = GetSongPosTicksInt();
    FLinks.MoveEditorPositionArrows(Tick);
    FLinks.SetStepSeqPosition(SongMode ? -1 : Tick);
}

void TSongState::SendMIDISongPos()
{
    if (!FLinks.SendsMIDISongPos())
        return;
    const int64_t P = Round(double(SongPos) / TicksPerStep);
    // Song position counts sixteenths in 14 bits, low seven first: 200 is sent as 48 01 in hex,
    // and higher bits are dropped.
    FLinks.SendMIDISongPosBytes({0xF2, uint8_t(P & 0x7F), uint8_t((P >> 7) & 0x7F)});
}
