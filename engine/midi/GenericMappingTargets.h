#pragma once
// Between event ids and the kinds of window generic links name: the window target of an
// event, and the event a controller resolves to in the focused window.
#include <cstdint>
#include <string>

#include "engine/midi/GenericMappingLinks.h"
#include "engine/midi/GenericMidiMapping.h"

struct TWindowTarget {
    int32_t Identifier = 0;
    int32_t Parameter = 0;
    std::u16string WindowName; // empty: the event has no target
};

TWindowTarget EventIDToWindowTarget(int32_t EventID, TGenericMappingLinks& Links);

// The event id the focused window's link of SetCtrlID sets, NoLinkTarget without one; falls
// back from the focused window to the channel's settings, then to the global controls.
int32_t FindIDAndLinkForMIDIEvent(const TGenericMidiMapping& Mapping, const TMappingFocus& Focus,
                                  TGenericLinkID SetCtrlID, TGenericMidiLink*& Link);

// A link drives the event's parameter (names compared exactly): the parameter menu's check.
bool HasGenericLink(const TGenericMidiMapping& Mapping, int32_t EventID, TGenericMappingLinks& Links);
