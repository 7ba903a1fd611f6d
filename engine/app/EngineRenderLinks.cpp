#include "engine/app/EngineRenderLinks.h"

#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/WAVRenderForm.h"

// A render started without the dialog (the host's, a test's) has no window to show.
void TEngineRenderLinks::ShowRenderRunning(bool Running)
{
    if (WAVRenderForm)
        WAVRenderForm->ShowRenderRunning(Running);
}

void TEngineRenderLinks::RestoreApplication()
{
    if (WAVRenderForm)
        WAVRenderForm->RestoreApplication();
}

int32_t TEngineRenderLinks::Interpolation() { return Voices ? Voices->ResamplingQuality : DefaultResamplingQuality; }

void TEngineRenderLinks::SetChannelInterpolation(int32_t Interpolation, int32_t, bool)
{
    if (Voices)
        Voices->ResamplingQuality = Interpolation;
}
