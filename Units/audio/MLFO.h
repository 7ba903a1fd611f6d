#pragma once
// A low-frequency oscillator among the multi-point curves: the points draw its amount over the
// note (pre-delay, fade-in, sustain, release), a free-running oscillator multiplies that amount.
#include "Units/audio/CustomMEnvelope.h"
#include "Units/audio/TensionCurve.h"

// One oscillator cycle is 2^32 phase units. The raw wave falls from 1 at phase 0 to -1 at
// PulseTime1, holds -1 until MiddleTime, rises to 1 at PulseTime2 and holds 1 after it.
struct TFreeShape {
    float AttSpeed = 0; // slope of the fall
    float DecSpeed = 0; // slope of the rise
    TTensionParams TensionParams{0, 0, 0};
    uint32_t MiddleTime = 0, PulseTime1 = 0, PulseTime2 = 0;
    bool UnipolarTension = false;
};

void LFOShape_Init(TFreeShape& Shape, float Tension, float Skew, float PulseWidth, bool Unipolar);
float LFOShape_Value(const TFreeShape& Shape, uint32_t Phase); // -1..1
uint32_t LFOShape_MidPoint(const TFreeShape& Shape);           // the start phase, 0 rising

class TMLFO : public TCustomMEnvelope {
public:
    TMLFO();

    double LFOStep = 0;        // phase increment per caller time unit
    double LFOProcessStep = 0; // the increment applied: 0 while frozen
    // Phase of the oscillator shared by the notes of a global LFO; moved by jumps.
    mutable uint32_t GlobalPos = 0;
    TFreeShape Shape;
    int32_t Speed = 0;   // 0..65536
    int32_t Tension = 0; // 128: full tension
    int32_t Skew = 0;    // 256: 1
    int32_t PW = 0;      // pulse width, 128: 1
    uint32_t PhaseOfs = 0;

    std::unique_ptr<TCustomMEnvelope> Clone() const override;
    void Default() override;
    bool Point_CanMove(int32_t Index) const override;
    void Update() override;
    void Params_Init(TMEnvParams& P) const override;
    void Params_Process(TMEnvParams& P, double Time) const override;
    void Params_JumpTo(TMEnvParams& P, double Time) const override;

    uint32_t GetStep(double Scale) const;
    double GetPhaseOfs() const;
    void SetPhaseOfs(double Value);
    void ResetGlobalPos() const;

protected:
    std::unique_ptr<TCustomMEnvelope> NewInstance() const override;
    void WriteStatePart(TStream& Stream) const override;
    void ReadStatePart(TStream& Stream, int32_t Version) override;
    void CommitStatePart() override;

private:
    int32_t FLoadedKnobs[4] = {};
    uint32_t FLoadedPhaseOfs = 0;
};

// One oscillator cycle in envelope time units for a speed knob value, and back.
double SpeedToPhase(double Speed);
double PhaseToSpeed(double CycleLength);
