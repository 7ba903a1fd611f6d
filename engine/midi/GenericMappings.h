#pragma once
// The program's generic mapping: loaded from the mapping folder after the MIDI inputs open,
// the last chance of every control that no script and no project link took. Its files are
// read into a new mapping outside the mixer lock, which is taken only to swap it in. While it
// lives it is the message path's last-chance hook. GUI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/midi/GenericMappingLinks.h"
#include "engine/midi/GenericMidiMapping.h"

class TMIDIInDevice;
struct TMIDIProcessParams;

class TGenericMappings {
public:
    explicit TGenericMappings(TGenericMappingLinks& Links);
    ~TGenericMappings();
    TGenericMappings(const TGenericMappings&) = delete;
    TGenericMappings& operator=(const TGenericMappings&) = delete;

    // nullptr before the first load.
    TGenericMidiMapping* Mapping() { return FMapping.get(); }

    // Folder: the mapping folder with its delimiter. AllPorts: every port's file, else those of
    // Inputs' ports.
    void LoadGenericMappings(const std::u16string& Folder, bool AllPorts, const std::vector<TGenericMappingInput>& Inputs);

    int32_t FindIDForMIDIEvent(int32_t ControlID);
    bool HasGenericLink(int32_t EventID);
    // 1: the message set the focused window's parameter; 0: not linked.
    int32_t HandleGenericMIDIMessage(TMIDIInDevice& Device, TMIDIProcessParams& Params);

    // Set while the link window learns: it takes every message but the host's.
    std::function<void(const TMIDIInDevice& Device, const TMIDIProcessParams& Params)> Learner;

private:
    TGenericMappingLinks& FLinks;
    std::unique_ptr<TGenericMidiMapping> FMapping;
};
