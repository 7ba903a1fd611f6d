#pragma once
// The classic envelope of a sampler channel: an ADSR with pre-delay and hold plus an LFO, its
// settings with the rates derived from them, and the per-note state a voice steps once per tick.
#include <cstdint>

#include "Units/audio/TensionCurve.h"
#include "Units/audio/WaveTables.h"

using TEF_Flags = uint8_t;
constexpr TEF_Flags EF_EnvTempoBased = 1 << 0;
constexpr TEF_Flags EF_LFOTempoBased = 1 << 1;
constexpr TEF_Flags EF_Volume = 1 << 2;
constexpr TEF_Flags EF_LogAttack = 1 << 3;  // stored, no meaning here
constexpr TEF_Flags EF_LogRelease = 1 << 4; // stored, no meaning here
constexpr TEF_Flags EF_LFOGlobal = 1 << 5;
constexpr TEF_Flags EF_LogDecay = 1 << 6;   // stored, no meaning here

enum TEnvelopeTension { etAttack, etDecay, etRelease };

struct TEnvelope {
    // Settings (the channel stores Flags through Tension as one block); knobs 0..65536.
    TEF_Flags Flags = 0;
    bool Enabled = false;
    int32_t Predelay = 0, Attack = 0, Hold = 0, Decay = 0;
    int32_t Sustain = 0; // 128 = 1.0
    int32_t Release = 0;
    int32_t ModAmt = 0;  // 128 = 1.0, used by the voice
    int32_t LFOPredelay = 0, LFOAttack = 0;
    int32_t LFOAmt = 0;  // 128 = 1.0
    int32_t LFOSpeed = 0;
    int32_t LFOShape = 0; // 0..9
    int32_t Tension[3] = {0, 0, 0}; // -128..128, by TEnvelopeTension

    // Derived by ComputeEnvelopeRates.
    float AttackStep = 0, DecayStep = 0; // position change per tick (decay negative)
    float Sustain_S = 0;
    float ReleaseStep = 0, LFOAttackStep = 0;
    int32_t PredelayTime = 0, HoldTime = 0, LFOPredelayTime = 0; // ticks
    uint32_t LFOStep = 0; // phase increment per tick, one cycle = 2^32
    PWaveT LFOShapeT = nullptr;
    float ModAmt_S = 0, LFOAmt_S = 0;
    uint32_t GlobalLFOPos = 0; // phase of the shared LFO when EF_LFOGlobal is set
    TTensionParams TensionParams[3] = {};
};

enum TEnvelopeTarget { etPanning, etVolume, etFilterCutoff, etFilterResonance, etPitch, etTargetCount };

struct TEnvelopes {
    TEnvelope Env[etTargetCount];
    TEnvelope& PanEnv() { return Env[etPanning]; }
    TEnvelope& VolEnv() { return Env[etVolume]; }
    TEnvelope& FCutEnv() { return Env[etFilterCutoff]; }
    TEnvelope& FResEnv() { return Env[etFilterResonance]; }
    TEnvelope& PitchEnv() { return Env[etPitch]; }
};

extern const char16_t* const EnvelopeTargetNames[etTargetCount];

// Modes of a running envelope.
enum : int32_t {
    emPredelay = 0, emAttack = 1, emHold = 2, emDecay = 3, emSustain = 4, emRelease = 6, emFinished = 9
};

struct TEnvelopeParams {
    int32_t Count;    // ticks spent in pre-delay or hold
    uint32_t LFOPos;  // LFO phase
    int32_t LFODelay; // LFO pre-delay ticks left
    int32_t Mode;
    float Pos;        // position along the current stage, 0..1
    float Level;      // output 0..1
    float LFOFade;    // LFO fade-in factor 0..1
    float LFOLevel;   // LFO output -1..1
    int32_t Spare;
};

// Knob 0..65536 -> ticks: 0 up to 100, then exponential; the full knob is 1000 x TimeScale.
int32_t EnvValueToTime(int32_t Value, double TimeScale);
// Ticks at the time scale 24.576 -> knob value, to convert older stored times.
int32_t EnvTimeToValue(int32_t Ticks);

void ComputeEnvelopeRates(TEnvelope& Env);
void DefaultEnvelopeParams(TEnvelope& Env);
// Defaults of a new channel sample: the five envelopes, the volume one marked and bent.
void DefaultEnvelopes(TEnvelopes& Envs);

// Per-note state; these run on the audio thread.
void StartEnvelope(TEnvelopeParams& State, const TEnvelope& Env);
void ProcessEnvelopeTick(const TEnvelope& Env, TEnvelopeParams& State);
void ReleaseEnvelope(TEnvelopeParams& State, const TEnvelope& Env);
void KillEnvelope(TEnvelopeParams& State);

// The global LFOs: records whose notes share one LFO phase. The list has no lock; the mixer's
// lock covers its users.
void RegisterTempoSyncedEnvelope(TEnvelope& Env); // call whenever the flags may have changed
void AdvanceGlobalLFOs();                         // once per mixer tick
void UpdateTempoSyncedEnvelopes(int32_t Tick);    // when playback is positioned, 0 on reset
