#pragma once
// One multi-point envelope and one multi-point LFO combined into one output level per block:
// a base level, plus the envelope scaled by its amount, with the LFO added or multiplied in.
// No lock: the owner keeps curve edits apart from processing; each note owns its TArtParams.
#include <memory>

#include "Units/audio/MEnvelope.h"
#include "Units/audio/MLFO.h"

struct TArtParams {
    TMEnvParams Envelope;
    TMEnvParams LFO;
    float OutLevel = 0;
};

// Display names indexed by the combine mode.
extern const char16_t* const ArticulatorCombineModeNames[3];

class TArticulator {
public:
    TArticulator();
    virtual ~TArticulator() = default;
    TArticulator(const TArticulator&) = delete;
    TArticulator& operator=(const TArticulator&) = delete;

    int32_t FCombineMode = 0; // 1 adds the LFO, any other value multiplies with it
    std::unique_ptr<TMEnvelope> Envelope = std::make_unique<TMEnvelope>();
    std::unique_ptr<TMLFO> LFO = std::make_unique<TMLFO>();
    float BaseLevel = 0;
    float EnvLevel = 1;
    float LFOLevel = 0.5f;

    virtual void SetBipolar(bool Value);
    virtual void SetClipOutput(bool Value);
    // Save true writes the state, false reads it. The combine mode is the owner's to store.
    // A damaged state raises EReadError and changes nothing.
    virtual void SaveRestoreState(TStream& Stream, bool Save);
    virtual void Default();
    virtual void SetTimeScale(double Scale, double TempoScale);
    virtual double GetLength() const;
    virtual void Update(TCustomMEnvelope* Changed);
    void Params_Init(TArtParams& P) const;
    virtual void Params_Process(TArtParams& P, double Time) const;

    bool AddMode() const { return FCombineMode == 1; }
    void SetAddMode(bool Value) { FCombineMode = Value ? 1 : 0; }
    int32_t CombineMode() const { return FCombineMode; }
    void SetCombineMode(int32_t Value) { FCombineMode = Value; }

protected:
    // Reads both curves into copies first, so that a damaged LFO part leaves the envelope as it
    // was; raises EReadError then.
    void RestoreCurves(TStream& Stream);

private:
    void Combine(TArtParams& P) const;
};
