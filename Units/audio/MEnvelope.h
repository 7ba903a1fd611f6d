#pragma once
// The note envelope among the multi-point curves: ADSR knobs scale the durations of the attack,
// decay and release parts and the level offset of the sustain part.
#include "Units/audio/CustomMEnvelope.h"

class TMEnvelope : public TCustomMEnvelope {
public:
    TMEnvelope();

    int32_t ADSR[4] = {128, 128, 0, 128}; // attack, decay, sustain, release knobs; 128 = 1.0
    float ADSRMul[4] = {1, 1, 0, 1};       // ADSR / 128
    float SusLevelOfs = 0;                 // ADSRMul[2] when a sustain point exists
    TMEnvParams* SharedParams = nullptr;   // a running state the owner may share among notes

    void Default() override;
    void Update() override;
    void Params_Init(TMEnvParams& P) const override;

    void UpdateADSR();
    void Params_CheckADSR(TMEnvParams& P) const;
    void Params_SetLevelOfs(TMEnvParams& P, float Value) const;
    void Params_UpdateADSR(TMEnvParams& P) const;

protected:
    std::unique_ptr<TCustomMEnvelope> NewInstance() const override;
    void WriteStatePart(TStream& Stream) const override;
    void ReadStatePart(TStream& Stream, int32_t Version) override;
    void CommitStatePart() override;

private:
    int32_t FLoadedADSR[4] = {};
    bool FADSRLoaded = false;
};
