/*
 * Owns the current mapping and ties it to the incoming MIDI messages through a global hook.
 * Loading fills a separate mapping and exchanges it for the current one under the mixer lock. A
 * message goes to the learner if one is set and the host did not send it; otherwise its controller
 * is resolved against the focused window, and the value goes to MIDIProcessLinks with the link's
 * formula and smoothing.
 */
#include "engine/midi/GenericMappings.h"

#include "engine/midi/GenericMappingTargets.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/MIDIProcessParams.h"
#include "engine/midi/PMEFlags.h"
#include "engine/midi/RemoteControl.h"

TGenericMappings::TGenericMappings(TGenericMappingLinks& Links) : FLinks(Links)
{
    GenericMappingHook = [this](TMIDIInDevice& Device, TMIDIProcessParams& Params) {
        return HandleGenericMIDIMessage(Device, Params);
    };
}

// The hook holds this object's address, so it must be cleared before the object is gone.
TGenericMappings::~TGenericMappings() { GenericMappingHook = nullptr; }

void TGenericMappings::LoadGenericMappings(const std::u16string& Folder, bool AllPorts,
                                           const std::vector<TGenericMappingInput>& Inputs)
{
    auto Loaded = std::make_unique<TGenericMidiMapping>();
    // Has to be filled before LoadFromPath, which filters files by it. For AllPorts it stays
    // empty, which IsPortUsed takes as every port.
    if (!AllPorts)
        for (const TGenericMappingInput& Input : Inputs)
            Loaded->UsedMidiPorts.push_back(Input.PortNum);
    Loaded->LoadFromPath(Folder, Inputs);
    FLinks.EnterMixLock();
    // Afterwards Loaded holds the previous mapping, or nothing on the first load.
    FMapping.swap(Loaded);
    // The old links' formulas go while nothing can evaluate them.
    Loaded.reset();
    FLinks.LeaveMixLock();
}

int32_t TGenericMappings::FindIDForMIDIEvent(int32_t ControlID)
{
    if (!FMapping)
        return NoLinkTarget;
    // The 32-bit control id is taken apart and rebuilt, because links are keyed by the 64-bit
    // form.
    int32_t Port, Channel, Number;
    SplitControlID(ControlID, Port, Channel, Number);
    TGenericMidiLink* Link;
    return FindIDAndLinkForMIDIEvent(*FMapping, FLinks.GetFocusedMappingTarget(), MakeGenericLinkID(Port, Channel, Number),
                                     Link);
}

// The leading colons pick the free function, which the member of the same name would otherwise
// hide.
bool TGenericMappings::HasGenericLink(int32_t EventID) { return FMapping && ::HasGenericLink(*FMapping, EventID, FLinks); }

int32_t TGenericMappings::HandleGenericMIDIMessage(TMIDIInDevice& Device, TMIDIProcessParams& Params)
{
    if (Learner && !(Params.PMEFlags & PME_FromHost)) {
        // The learner may stop learning, and so drop itself, while it runs.
        const auto Learn = Learner;
        Learn(Device, Params);
        return 1;
    }
    if (!FMapping)
        return 0;
    TGenericMidiLink* Link;
    const int32_t Target = FindIDAndLinkForMIDIEvent(*FMapping, FLinks.GetFocusedMappingTarget(),
                                                     MakeGenericLinkID(Device.PortNum, Params.MIDIChan, Params.Data1), Link);
    // Must come before Link is used: it is null when no link was found.
    if (Target == NoLinkTarget)
        return 0;
    TMIDIProcessLinks& Process = MIDIProcessLinks();
    // A speed of 0 is passed when smoothing is off, whatever speed the link stores.
    Process.ProcessControllerValue(Target, Params.OutEV, ControlValueFlags(Params.PMEFlags),
                                   Link->UseSmoothing ? Link->SmoothSpeed : 0, Params.IsIncrement, Params.Res,
                                   Link->MapFormulaEval);
    return 1;
}
