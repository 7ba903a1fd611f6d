#pragma once
// Releasing and killing voices in bulk, with the queued triggers that would start more of them.
// Each takes the mixer lock. To shorten a queued trigger is to set its end to its start.
#include <cstdint>

class TChanPlugin;
class TChanWAVSample;
class TChannel;
class TVoiceEngine;

void KillAllVoices(TVoiceEngine& Engine);
void KillSampleVoices(TVoiceEngine& Engine, const TChanWAVSample* Sample);
void KillPluginVoices(TVoiceEngine& Engine, const TChanPlugin* Plugin);
void KillPLClipVoicesNotFading(TVoiceEngine& Engine);
void ReleaseAllVoices(TVoiceEngine& Engine);
void ReleaseAllOpenVoices(TVoiceEngine& Engine);
void ReleaseSourceVoices(TVoiceEngine& Engine, int32_t SourceID);
// Velocity >= 0 becomes the voices' release velocity.
void ReleaseVoicesInCutRange(TVoiceEngine& Engine, int32_t Low, int32_t High, float Velocity);
void ReleaseCutRange(TVoiceEngine& Engine, int32_t Low, int32_t High);
void ReleaseChannelVoices(TVoiceEngine& Engine, const TChannel* Channel);
void ReleasePLClipVoices(TVoiceEngine& Engine);
