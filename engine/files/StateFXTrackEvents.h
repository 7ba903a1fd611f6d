#pragma once
// The events of one mixer track of a state stream: look, delay and switches, its slots' plugins,
// and in projects its routing and device input and output; the values of its controls go to the
// initial values.
#include <cstdint>

#include "engine/files/StateEngineEvents.h"

class TCtrlRecChannel;
class TPluginHosting;
class TStreamFrameWriter;
struct TStateReadContext;

// Project false: the mixer-track-state form. Result 0, or 4 when a slot failed to save its state.
int32_t WriteStateFXTrackEvents(TStreamFrameWriter& W, TPluginHosting& Hosting, int32_t Track, bool Project,
                                TCtrlRecChannel& InitValues, TStateEngineEvents& Engine);

bool IsFXTrackEventID(int32_t ID);
// Events of a current track past the table are ignored.
TEventResult ReadFXTrackEvent(TStateReadContext& C, TPluginHosting& Hosting);

// A mixer-track state's initial values, moved from the stored track to the target track.
void ApplyFXTrackStateInitValues(TStateReadContext& C);
