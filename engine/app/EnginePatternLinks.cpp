#include "engine/app/EnginePatternLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceEngine.h"

// Under the mixer lock, after the activity counters went to 0.
void TEnginePatternLinks::ForgetVoiceSourcePatterns()
{
    TVoiceEngine& Voices = E.Voices();
    for (int32_t I = 0; I < Voices.ActiveVoiceCount(); ++I)
        Voices.Voice(I)->SourceID = -1;
}
