#pragma once
// The generic links by name: a port link under "WINDOW\I<id>", a controller type's under
// "WINDOW\C<type>\<id of port -1>", so that one controller type's links keep one key whichever
// port the controller is on. Owns its links.
#include <cstdint>
#include <string>

#include "Units/base/AbcString.h"
#include "engine/midi/GenericMidiLink.h"

class TGenericMidiWindowList : public TSortedObjectList {
public:
    TGenericMidiLink* Link(int32_t Index) const { return static_cast<TGenericMidiLink*>(GetObject(Index)); }
    // The link under the key, made when missing; its Kind is set either way.
    TGenericMidiLink* AddLink(const std::u16string& WindowName, TGenericLinkID ID);
    TGenericMidiLink* AddCtrlType(const std::u16string& WindowName, int32_t CtrlType, TGenericLinkID ID);
    // By its port key, else (with a controller type) by its controller-type key; -1: not here.
    int32_t IndexOfLink(const TGenericMidiLink& Link) const;

private:
    TGenericMidiLink* FindOrAdd(const std::u16string& Key, TGenericMidiLinkKind Kind);
};
