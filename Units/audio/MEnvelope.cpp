/*
 * Adds four knobs to the multi-point curve and turns them into multipliers for each note. Update
 * derives ADSRMul and SusLevelOfs once the base class has updated the points; Params_Init copies
 * the multipliers into a note's own state, and the Params_ methods work on that state while the
 * envelope itself stays unchanged. Loading goes through a staging array, so the knobs change only
 * after the whole state has been read.
 */
#include "Units/audio/MEnvelope.h"

#include <algorithm>
#include <iterator>

#include "Units/audio/StreamFields.h"

TMEnvelope::TMEnvelope()
{
    ID = meidEnvelope;
    Default();
}

void TMEnvelope::Default()
{
    const int32_t Knobs[4] = {128, 128, 0, 128};
    std::copy(std::begin(Knobs), std::end(Knobs), ADSR);
    TCustomMEnvelope::Default();
}

void TMEnvelope::Update()
{
    TCustomMEnvelope::Update();
    UpdateADSR();
}

void TMEnvelope::UpdateADSR()
{
    // Dividing by 128 makes knob 64 a factor of 0.5 and knob 256 a factor of 2.
    for (int I = 0; I < 4; ++I)
        ADSRMul[I] = static_cast<float>(ADSR[I] * 0.0078125);
    SusLevelOfs = PointNums.Sus >= 0 ? ADSRMul[2] : 0;
}

void TMEnvelope::Params_CheckADSR(TMEnvParams& P) const
{
    P.SusLevelOfs = PointNums.Sus >= 0 ? P.ADSRMul[2] : 0;
    if (P.ADSRMul[1] <= 0) // a decay part of no length cannot loop
        P.ZeroLoop = true;
}

void TMEnvelope::Params_SetLevelOfs(TMEnvParams& P, float Value) const
{
    // Value counts only up to mmAttack; in later modes the sustain offset replaces it.
    P.LevelOfs = P.Mode > mmAttack ? P.SusLevelOfs : Value;
    if (!Points.empty())
        P.OutLevel = static_cast<float>(Point_GetLevel(0, P.LevelOfs));
}

void TMEnvelope::Params_UpdateADSR(TMEnvParams& P) const
{
    Params_CheckADSR(P);
    Params_SetLevelOfs(P, P.LevelOfs);
}

void TMEnvelope::Params_Init(TMEnvParams& P) const
{
    if (SharedParams && (Flags & ME_Global)) {
        // Notes of a global envelope continue the shared state; everything but the multipliers.
        const TMEnvParams& S = *SharedParams;
        P.Mode = S.Mode;
        P.PointNum = S.PointNum;
        P.PointMode = S.PointMode;
        P.Pos = S.Pos;
        P.Step = S.Step;
        P.BaseLevel = S.BaseLevel;
        P.DeltaLevel = S.DeltaLevel;
        P.LevelOfs = S.LevelOfs;
        P.OutLevel = S.OutLevel;
        P.LFOOutLevel = S.LFOOutLevel;
        P.SusLevelOfs = S.SusLevelOfs;
        P.ZeroLoop = S.ZeroLoop;
        P.ArpOff = S.ArpOff;
        P.ArpPos = S.ArpPos;
        P.ArpIndex = S.ArpIndex;
        P.ArpCount = S.ArpCount;
        P.ArpLevel = S.ArpLevel;
        P.LFOPos = S.LFOPos;
        if (P.ArpPos >= 0) { // joins the arpeggio silent
            P.ArpOff = true;
            P.BaseLevel = P.OutLevel = P.ArpLevel;
            P.DeltaLevel = 0;
        }
    } else {
        TCustomMEnvelope::Params_Init(P);
    }
    // The multipliers come from this envelope even when the rest was shared, and they must be in
    // place before Params_CheckADSR derives the sustain offset from them.
    std::copy(std::begin(ADSRMul), std::end(ADSRMul), P.ADSRMul);
    Params_CheckADSR(P);
    // A disabled envelope stays silent rather than sounding the level of point 0.
    if (Enabled)
        Params_UpdateADSR(P);
}

std::unique_ptr<TCustomMEnvelope> TMEnvelope::NewInstance() const { return std::make_unique<TMEnvelope>(); }

void TMEnvelope::WriteStatePart(TStream& Stream) const
{
    for (int32_t Knob : ADSR)
        WriteInt32LE(Stream, Knob);
}

void TMEnvelope::ReadStatePart(TStream& Stream, int32_t)
{
    // Read even when the knobs are not taken over, so the stream ends after this curve.
    for (int32_t& Knob : FLoadedADSR)
        Knob = ReadInt32LE(Stream);
    // Without MEC_Decay the four values are read and dropped, and ADSR keeps its settings.
    FADSRLoaded = (FCaps & MEC_Decay) != 0;
}

void TMEnvelope::CommitStatePart()
{
    if (FADSRLoaded)
        std::copy(std::begin(FLoadedADSR), std::end(FLoadedADSR), ADSR);
    // Clearing the flag keeps a later commit from applying the same values again.
    FADSRLoaded = false;
}
