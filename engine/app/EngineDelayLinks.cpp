/*
 * Answers delay compensation's questions from the open output, with a buffer length of 0 for
 * device kinds below OutputKind_DirectSound.
 */
#include "engine/app/EngineDelayLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"

int32_t TEngineDelayLinks::OutputBufferLength()
{
    return E.Output().OutputDeviceKind >= OutputKind_DirectSound ? E.Mix().MixBufferLength : 0;
}

int32_t TEngineDelayLinks::PlaybackTrackingMode() { return E.Output().PlaybackTrackingMode.load(); }
