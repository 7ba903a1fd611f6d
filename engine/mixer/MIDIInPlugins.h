#pragma once
// The plugins that asked for MIDI input hear a message in list order; each may rewrite it or
// consume it. GUI thread.
#include <cstdint>

class TDSPPlugin;
class TPluginHosting;

// False: a plugin consumed the message (set it to -1). Except does not hear it (its own output).
bool OfferToMIDIInPlugins(const TPluginHosting& Hosting, int32_t& Msg, const TDSPPlugin* Except = nullptr);
