#pragma once
// The mixing rate set for one scope; the rate and every constant derived from it are put back
// exactly as they were, so that no later test sees what this one set.
#include "Units/audio/AudioRenderer.h"
#include "testing/ScopedOverride.h"

#include <cstdint>

class TMixRateScope {
public:
    // Only keeps the values: for code in the scope that sets the rate itself.
    TMixRateScope() = default;
    explicit TMixRateScope(int32_t Rate) { SetMixSmpRate(Rate); }
    TMixRateScope(const TMixRateScope&) = delete;
    TMixRateScope& operator=(const TMixRateScope&) = delete;

private:
    vntest::TScopedOverride<int32_t> FRate{MixSmpRate, MixSmpRate};
    vntest::TScopedOverride<float> FScale{MixRateScale, MixRateScale};
    vntest::TScopedOverride<float> FRes{MixRampRes, MixRampRes};
    vntest::TScopedOverride<float> FResMin{MixRampResMin, MixRampResMin};
    vntest::TScopedOverride<float> FResFromInt{MixRampResFromInt, MixRampResFromInt};
};
