/*
 * Turns envelope and LFO knobs into per-tick steps and moves each note's state along with them.
 * ComputeEnvelopeRates has to run again after a knob or the tempo changes, because the tick code
 * works from the derived steps. A note starts in pre-delay, attack or a later stage, and an
 * enabled envelope then advances tick by tick until it holds at sustain, which ReleaseEnvelope or
 * KillEnvelope ends. Records with a global LFO sit in one shared list, and their phase advances
 * apart from the notes.
 */
#include "Units/audio/Envelope.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Units/audio/SongTiming.h"
#include "Units/base/QuickLists.h"
#include "Units/base/Rounding.h"

const char16_t* const EnvelopeTargetNames[etTargetCount] = {
    u"Panning", u"Volume", u"Filter cutoff", u"Filter resonance", u"Pitch"};

namespace {

constexpr float NearSilence = 1.0f / 16777216; // 2^-24

// Ticks per step / 48 x 24.576, scaled by tempo / 120 for times that are not tempo-based, so
// that such a knob gives the same duration in seconds at any tempo.
double EnvelopeTimeScale(bool TempoBased)
{
    const TSongTiming Timing = GetSongTiming();
    // With 48 ticks per step the scale is 24.576, so a full knob lasts 24576 ticks. At tempo 240 a
    // time that is not tempo-based doubles to 49152.
    double Scale = Timing.TicksPerStep / 48.0 * 24576 / 1000;
    if (!TempoBased)
        Scale *= Timing.Tempo / 120;
    return Scale;
}

TQuickList& GlobalLFOs()
{
    static TQuickList List(false);
    return List;
}

} // namespace

int32_t EnvValueToTime(int32_t Value, double TimeScale)
{
    if (Value <= 100)
        return 0;
    // A file's word above the knob's range reads as its top.
    const float Amount = static_cast<float>(std::min(Value, 65536) * (1.0 / 65536));
    // This is 1001^Amount - 1: a knob at 32768 gives about 30.6 and a full one 1000, before
    // TimeScale.
    const float Curve = static_cast<float>(std::exp(Amount * std::log(1001.0)) - 1.0);
    return static_cast<int32_t>(Round(Curve * TimeScale));
}

// Inverts the curve of EnvValueToTime: 24576 ticks scale to 1000, log(1001) / log(1001) is 1, and
// the knob is 65536.
int32_t EnvTimeToValue(int32_t Ticks)
{
    const float Scaled = static_cast<float>(Ticks * 1000.0 / 24576);
    const float Amount = static_cast<float>(std::log(Scaled + 1.0) / std::log(1001.0));
    return static_cast<int32_t>(Round(Amount * 65536.0));
}

void ComputeEnvelopeRates(TEnvelope& Env)
{
    const double Scale = EnvelopeTimeScale(Env.Flags & EF_EnvTempoBased);
    Env.PredelayTime = EnvValueToTime(Env.Predelay, Scale);
    // The + 1 avoids a division by zero and turns a time of 0 into a stage of one tick. 99 ticks
    // give a step of 0.01.
    Env.AttackStep = 1.0f / (EnvValueToTime(Env.Attack, Scale) + 1);
    Env.Sustain_S = Env.Sustain / 128.0f;
    Env.HoldTime = EnvValueToTime(Env.Hold, Scale);
    Env.DecayStep = -1.0f / (EnvValueToTime(Env.Decay, Scale) + 1);
    Env.ReleaseStep = -1.0f / (EnvValueToTime(Env.Release, Scale) + 1);
    Env.ModAmt_S = Env.ModAmt / 128.0f;
    for (int I = 0; I < 3; ++I)
        SetEnvelopeTension(Env.TensionParams[I], Env.Tension[I]);

    const double LFOScale = EnvelopeTimeScale(Env.Flags & EF_LFOTempoBased);
    Env.LFOPredelayTime = EnvValueToTime(Env.LFOPredelay, LFOScale);
    Env.LFOAttackStep = 1.0f / (EnvValueToTime(Env.LFOAttack, LFOScale) + 1);
    // An LFO cycle lasts at least 3 ticks.
    const int64_t Period = std::max<int64_t>(EnvValueToTime(Env.LFOSpeed, LFOScale), 3);
    // The minimum period also keeps the quotient within 32 bits: a period of 1 would give 2^32,
    // which wraps to 0 and stops the LFO. A period of 4 gives 2^30.
    Env.LFOStep = static_cast<uint32_t>((int64_t(1) << 32) / Period);
    Env.LFOAmt_S = Env.LFOAmt / 128.0f;
    // A shape number from a damaged setting must not index past the table.
    const bool KnownShape = Env.LFOShape >= 0 && Env.LFOShape < 10;
    Env.LFOShapeT = LFOShapeTables[KnownShape ? Env.LFOShape : 0];
}

void DefaultEnvelopeParams(TEnvelope& Env)
{
    Env.Flags = 0;
    Env.Enabled = false;
    // 100 is the highest knob value that EnvValueToTime still maps to 0 ticks, so there is no
    // pre-delay by default.
    Env.Predelay = 100;
    Env.Attack = 20000;
    Env.Hold = 20000;
    Env.Decay = 30000;
    Env.Sustain = 50;
    Env.Release = 20000;
    Env.ModAmt = 0;
    std::fill(std::begin(Env.Tension), std::end(Env.Tension), 0);
    Env.LFOPredelay = 100;
    Env.LFOAttack = 20000;
    Env.LFOAmt = 0;
    Env.LFOSpeed = 32950;
    Env.LFOShape = 0;
    Env.GlobalLFOPos = 0;
    ComputeEnvelopeRates(Env);
}

void DefaultEnvelopes(TEnvelopes& Envs)
{
    for (TEnvelope& Env : Envs.Env)
        DefaultEnvelopeParams(Env);
    TEnvelope& Vol = Envs.VolEnv();
    Vol.Flags |= EF_Volume;
    Vol.Tension[etRelease] = -101;
    // Needed a second time, since DefaultEnvelopeParams derived the release curve before its
    // tension was set here.
    ComputeEnvelopeRates(Vol);
}

void StartEnvelope(TEnvelopeParams& State, const TEnvelope& Env)
{
    State.Count = 0;
    if (Env.Enabled && Env.PredelayTime > 0) {
        State.Mode = emPredelay;
        State.Pos = 0;
    } else {
        State.Mode = emAttack;
        // A disabled volume envelope sounds at full level; an attack knob of exactly 100 is skipped.
        const bool SkipAttack = Env.Enabled ? Env.Attack == 100 : (Env.Flags & EF_Volume) != 0;
        if (SkipAttack) {
            State.Pos = 1;
            State.Mode = Env.HoldTime > 0 ? emHold : emDecay;
        } else {
            State.Pos = 0;
        }
    }
    State.Level = State.Pos;
    State.LFODelay = Env.LFOPredelayTime;
    State.LFOPos = 0;
    State.LFOFade = 0;
    State.LFOLevel = 0;
    State.Spare = 0;
}

void ProcessEnvelopeTick(const TEnvelope& Env, TEnvelopeParams& State)
{
    // A disabled envelope skips the stages, so its level stays where StartEnvelope put it, 1 with
    // EF_Volume and 0 otherwise, until KillEnvelope. Its LFO below runs all the same.
    if (Env.Enabled) {
        switch (State.Mode) {
        case emPredelay:
            if (++State.Count >= Env.PredelayTime)
                State.Mode = emAttack;
            break;
        case emAttack:
            State.Pos += Env.AttackStep;
            if (State.Pos >= 1) {
                State.Pos = 1;
                if (Env.HoldTime > 0) {
                    State.Count = 0;
                    State.Mode = emHold;
                } else {
                    State.Mode = emDecay;
                }
            }
            State.Level = static_cast<float>(TensionValue(Env.TensionParams[etAttack], State.Pos));
            break;
        case emHold:
            if (++State.Count >= Env.HoldTime)
                State.Mode = emDecay;
            break;
        case emDecay:
            State.Pos += Env.DecayStep;
            State.Level = static_cast<float>(TensionValue(Env.TensionParams[etDecay], State.Pos));
            if (State.Level <= Env.Sustain_S) {
                State.Level = Env.Sustain_S;
                // A step can overshoot the sustain level, so the position is pulled back to match
                // it. On a straight curve with steps of 0.25 and a sustain of 0.6, the level goes
                // 1, 0.75, then 0.6 instead of 0.5.
                State.Pos = static_cast<float>(TensionInverse(Env.TensionParams[etDecay], Env.Sustain_S));
                State.Count = 0;
                State.Mode = emSustain;
            }
            break;
        case emRelease:
            State.Pos += Env.ReleaseStep;
            State.Level = static_cast<float>(TensionValue(Env.TensionParams[etRelease], State.Pos));
            break;
        default:
            break;
        }
        // Relies on the numeric order of the modes: pre-delay and attack start at level 0 and must
        // not count as finished. A sustain of 0 finishes in the very tick that reaches it.
        if (State.Mode >= emDecay && State.Level < NearSilence) {
            State.Level = 0;
            State.Mode = emFinished;
        }
    }

    if (State.LFODelay != 0) {
        --State.LFODelay;
        return;
    }
    // A global phase is only read here. If each note advanced it, the LFO would speed up with the
    // number of notes.
    State.LFOPos = (Env.Flags & EF_LFOGlobal) ? Env.GlobalLFOPos : State.LFOPos + Env.LFOStep;
    // The top 14 bits of the phase pick one of 16384 table entries: a phase of 2^30, a quarter
    // cycle, reads entry 4096.
    State.LFOLevel = Env.LFOShapeT[State.LFOPos >> 18];
    // The exact comparison works because min() ends the fade at precisely 1.
    if (State.LFOFade != 1) {
        State.LFOFade = std::min(State.LFOFade + Env.LFOAttackStep, 1.0f);
        State.LFOLevel *= State.LFOFade;
    }
}

void ReleaseEnvelope(TEnvelopeParams& State, const TEnvelope& Env)
{
    // Only emFinished lies above emRelease, so a finished note is not revived.
    if (State.Mode > emRelease)
        return;
    // The release continues from the level sounding now.
    State.Pos = static_cast<float>(TensionInverse(Env.TensionParams[etRelease], State.Level));
    State.Count = 0;
    State.Mode = emRelease;
}

void KillEnvelope(TEnvelopeParams& State)
{
    State.Level = 0;
    State.Mode = emFinished;
}

void RegisterTempoSyncedEnvelope(TEnvelope& Env)
{
    TQuickList& List = GlobalLFOs();
    // Removing first keeps a record from being listed twice, which would advance its phase twice
    // per tick. The list keeps bare pointers, so a record must leave it, by a call with
    // EF_LFOGlobal cleared, before it is destroyed.
    List.Remove(&Env);
    if (Env.Flags & EF_LFOGlobal)
        List.Add(&Env);
}

void AdvanceGlobalLFOs()
{
    TQuickList& List = GlobalLFOs();
    for (int32_t I = 0; I < List.Count(); ++I) {
        auto* Env = static_cast<TEnvelope*>(List.Get(I));
        Env->GlobalLFOPos += Env->LFOStep;
    }
}

void UpdateTempoSyncedEnvelopes(int32_t Tick)
{
    TQuickList& List = GlobalLFOs();
    for (int32_t I = 0; I < List.Count(); ++I) {
        auto* Env = static_cast<TEnvelope*>(List.Get(I));
        // The product wraps modulo 2^32 and so equals the phase after Tick single advances from 0:
        // with a step of 2^30, tick 5 gives 2^30 again.
        Env->GlobalLFOPos = static_cast<uint32_t>(Tick) * Env->LFOStep;
    }
}
