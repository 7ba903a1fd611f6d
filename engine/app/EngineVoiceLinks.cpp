/*
 * Hands the voices' callbacks straight to the engine part concerned: controller values to the MIDI
 * side's remote control lists, pattern and item activity to the patterns, note markers to the
 * render.
 */
#include "engine/app/EngineVoiceLinks.h"

#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/SongPatterns.h"
#include "engine/mixer/OfflineRender.h"

void TEngineVoiceLinks::ApplyValueToLinks(int32_t ControlID, int32_t Value)
{
    E.MIDI().RemoteControlLists().ApplyValueToLinks(ControlID, Value);
}
void TEngineVoiceLinks::RefPatternActivity(int32_t ItemID, int32_t Delta) { E.Patterns().RefPatternActivity(ItemID, Delta); }
void TEngineVoiceLinks::PostItemActivity(int32_t ItemID) { E.Patterns().PostItemActivity(ItemID); }
void TEngineVoiceLinks::AddNoteMarker(TChannel& Channel) { E.Render().AddNoteMarker(Channel); }
