#pragma once
// The events of one plugin of a state stream (a channel's generator or a mixer slot's effect):
// the name it opens under, its record, name, icon, colour and state; reading finds the plugin a
// record addresses, opens it and restores its state.
#include <cstdint>

#include "engine/files/StateEngineEvents.h"

class TExPlugin;
class TStreamFrameWriter;
struct TStateReadContext;

// Result 0, or 4 when the plugin raised an exception while saving its state (shown; the state
// event is left out).
int32_t WriteStatePluginEvents(TStreamFrameWriter& W, TExPlugin& Plugin);

bool IsPluginEventID(int32_t ID);
TEventResult ReadPluginEvent(TStateReadContext& C, TStateEngineEvents& Engine);
