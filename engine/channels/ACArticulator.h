#pragma once
// The articulator of an automation clip: a flat envelope and a disabled LFO, both tempo-based,
// with the LFO amount knob and the combine mode kept in the clip's own state.
#include "Units/audio/Articulator.h"

#include <cstdint>

class TACArticulator : public TArticulator {
public:
    TACArticulator();

    // The envelope becomes a flat line at Value.
    void InitWith(float Value);
    // Save true writes the state, false reads it; a short or damaged state raises EReadError
    // and changes nothing.
    void SaveRestoreState(TStream& Stream, bool Save) override;

    int32_t LFOIntLevel = 64;  // 0..128
};
