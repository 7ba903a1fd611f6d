/*
 * Turns controller input into event values. ProcessControllerValue is the entry: with Mode below 1
 * the input is an absolute position passed through the link's formula, otherwise a relative move
 * that SetEventValueFromController works out from the present value. The result is either set at
 * once or, with smoothing and a glide engine present, handed over as a glide's goal under both
 * locks.
 */
#include "engine/channels/ControllerValues.h"

#include "Units/base/Rounding.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t Unit16 = 0x10000;
constexpr int32_t Middle16 = 0x8000;
constexpr int32_t SelectorSpan = 64;  // ranges below it step by positions

double ApplyLink(TControllerLink* Link, double X) { return Link ? Link->ApplyFormula(X) : X; }
double ClampedLink(TControllerLink* Link, double X) { return std::clamp(ApplyLink(Link, X), 0.0, 1.0); }

// A toggle: with a link whichever end of its formula lies farther from Position, else the
// other end.
double ToggleGoal(TControllerLink* Link, double Position)
{
    if (!Link)
        return 1 - double(Round(Position));
    // A formula may limit or invert the range. With ends 0.2 and 0.8, position 0.3 goes to 0.8.
    const double A = ClampedLink(Link, 0), B = ClampedLink(Link, 1);
    return std::fabs(A - Position) > std::fabs(B - Position) ? A : B;
}

bool IsChannelPitch(TEventValues& V, int32_t ID)
{
    // The high word is the channel number, checked here because the caller uses it as an index.
    return ID >= 0 && ID < 0x10000000 && (ID & 0xFFFF) == CI_Pitch && (ID >> 16) < V.Rack.ChanList.Count();
}

// Under the mixer lock and the notes lock.
class TGlideLocks {
public:
    explicit TGlideLocks(TEventValues& V) : FMix(V.Mixer.Hosting.Mix.MixLock), FNotes(V.Song.NotesLock) {}

private:
    // Members are constructed in this order, so the mixer lock is taken before the notes lock and
    // released after it. Reordering them changes the locking order.
    TPICriticalSectionLock FMix;
    TPICriticalSectionLock FNotes;
};

} // namespace

int32_t MapLinkValue(TControllerLink* Link, int32_t Value)
{
    return int32_t(Round(ClampedLink(Link, double(Value) / Unit16) * Unit16));
}

// Only computes the new value; applying it is left to the caller. NoEventID as CurValue means that
// the present value is read first.
int32_t SetEventValueFromController(TEventValues& V, int32_t ID, int32_t Delta, float Speed, TControllerLink* Link,
                                    int32_t CurValue)
{
    int32_t Min, Max;
    const int32_t RangeFlags = V.GetEventRange(ID, Min, Max);
    // At least 1, since the span is a divisor below.
    const int32_t Span = std::max(Max - Min, 1);
    if (CurValue == NoEventID)
        CurValue = V.SetEventValue(ID, 0, EV_Read);

    if (RangeFlags & EF_Float) {
        // Float events carry the bits of a float in the integer, with a range of 0 to 1.
        const double Cur = std::bit_cast<float>(CurValue);
        const double New = Delta ? std::clamp(Cur + Delta * ApplyLink(Link, Speed), 0.0, 1.0) : ToggleGoal(Link, Cur);
        return std::bit_cast<int32_t>(float(New));
    }
    if (Delta == 0)
        return Min + int32_t(Round(ToggleGoal(Link, (double(CurValue) - Min) / Span) * Span));

    const bool Selector = Span < SelectorSpan;
    // A selector counts positions, one more than its span. For 0 to 3, P is 4 and W is 1 without a
    // link, so one move up from 3 reaches 4 and wraps to 0.
    const int64_t P = Selector ? Span + 1 : Span;
    double S = Selector ? 1.0 / double(P) : double(Speed);
    if (ID >= 0 && ID < 0x10000000 && (ID & 0xFFFF) == CI_ArpChord)
        S = 1.0 / Span;
    if (ID == GlobalTempo)
        S = 100.0 / Span;
    const double T = ApplyLink(Link, S);
    int64_t W = Round(double(P) * T);
    const int64_t Sign = T < 0 ? -1 : 1;
    if (Selector) {
        const int64_t Step = W == 0 ? Delta * Sign : std::clamp(int64_t(Delta) * W, -P, P);
        int64_t New = CurValue + Step;
        while (New > Max)
            New -= P;
        while (New < Min)
            New += P;
        return int32_t(New);
    }
    // A step too small to round to a unit still moves by one in its direction; only a T of exactly
    // 0 stops the movement.
    if (W == 0)
        W = T == 0 ? 0 : Sign;
    return int32_t(std::clamp<int64_t>(CurValue + int64_t(Delta) * W, Min, Max));
}

int32_t ProcessControllerValue(TEventValues& V, int32_t Target, int32_t Value, int32_t Flags, int32_t Smoothing,
                               int32_t Mode, float Speed, TControllerLink* Link)
{
    if (Target == LastTweakedTarget || Target == PrevTweakedTarget) {
        Target = Target == LastTweakedTarget ? V.LastTweakedID : V.PrevTweakedID;
        if (Target == NoEventID)
            return NoEventID;
        Flags |= EV_NotLastTweaked;
    }
    TValueGlides* Glides = Smoothing ? V.Links.Glides : nullptr;

    if (Mode < 1) {
        if (IsChannelPitch(V, Target) && (Flags & EV_Normalised)) {
            const int64_t PitchRange = V.Rack.ChanList.GetChannel(Target >> 16)->PitchRange;
            // A range of 48 leaves the value as it is; with 12, 65536 becomes 32768 + 8192 =
            // 40960.
            Value = Middle16 + int32_t((int64_t(Value) - Middle16) * PitchRange / 48);
        }
        const int32_t Mapped = MapLinkValue(Link, Value);
        if (!Glides)
            return V.SetEventValue(Target, Mapped, Flags);
        TGlideLocks Locks(V);
        Glides->AddSmoothedControl(Target, Mapped, Smoothing, Flags);
        return Mapped;
    }

    // The computed value is already in the event's own range, so the normalised flag must be
    // dropped.
    if (!Glides)
        return V.SetEventValue(Target, SetEventValueFromController(V, Target, Value, Speed, Link, NoEventID),
                               Flags & ~EV_Normalised);
    TGlideLocks Locks(V);
    int32_t Base = NoEventID, Goal;
    // A running glide is continued from its goal, not from the value reached so far; otherwise
    // quick successive moves would lose part of their travel.
    if (Glides->FindGoal(Target, Goal)) {
        int32_t Min, Max;
        V.GetEventRange(Target, Min, Max);
        Base = ScaleNormValue(Goal, Min, Max);
    }
    const int32_t New = SetEventValueFromController(V, Target, Value, Speed, Link, Base);
    const int32_t Normalised = V.GetEventValue65536(Target, New);
    Glides->AddSmoothedControl(Target, Normalised, Smoothing, Flags);
    return Normalised;
}
