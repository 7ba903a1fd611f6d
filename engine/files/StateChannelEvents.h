#pragma once
// The events of one channel of a state stream: kind, levels, delay, sample effects, the
// parameter block, envelopes, bass synth, automation articulator, sample and, in projects, its
// step data per pattern. Its plugin's events come from TStateEngineEvents.
#include <cstdint>

#include "engine/files/frame/ProjectFormat.h"
#include "engine/files/StateEngineEvents.h"

class TPublicChannel;
class TStreamFrameWriter;
struct TStateReadContext;

// Result 0, or 4 when the channel's plugin failed to save its state.
int32_t WriteStateChannelEvents(TStreamFrameWriter& W, TPublicChannel& Chan, TStreamFormat Format, TStateEngineEvents& Engine);
bool HasChannelStepData(const TPublicChannel& Chan, int32_t PatNum);
void WriteChannelStepEvents(TStreamFrameWriter& W, const TPublicChannel& Chan, int32_t PatNum);

// Whether ID is a channel or step event; reading one applies it to the current channel.
bool IsChannelEventID(int32_t ID);
TEventResult ReadChannelEvent(TStateReadContext& C, TStateEngineEvents& Engine);
// The load's layer children join their layers; indexes naming no channel are dropped.
void ResolveLayerChildren(TStateReadContext& C);
