#include "engine/app/EngineChannelLinks.h"

#include "engine/app/EngineBassSynth.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/Channel.h"
#include "engine/mixer/VoiceBulkOps.h"

void TEngineChannelLinks::KillChannelVoices(TChannel& Channel) { KillPluginVoices(E.Voices(), &Channel); }

std::unique_ptr<TChannelBassSynth> TEngineChannelLinks::CreateBassSynth(TChannel&)
{
    return std::make_unique<TEngineBassSynth>();
}
