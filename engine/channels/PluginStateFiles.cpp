/*
 * Loads a state file in the way its kind asks for: into a mixer track, into a free effect slot, as
 * a new channel, or over an existing plugin whose own state is then put back. The kinds differ in
 * where they look for the track, and a missing track or slot ends the load without a change.
 */
#include "engine/channels/PluginStateFiles.h"

#include "Units/base/FileFolderTools.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SampleLinks.h"
#include "engine/mixer/MixResources.h"

namespace {

constexpr int32_t LastGeneratorTrack = 103;
constexpr int32_t RestoredStateMode = -3, EffectStateMode = -2;

int32_t ChannelTrack(const TStateDropTarget& Target) { return Target.Channel ? Target.Channel->TargetFXTrack() : -1; }

// The target's own state is saved first and loaded back into the new plugin, under its name.
void LoadOverPlugin(TSampleWork& Work, const std::u16string& FileName, const TStateDropTarget& Target)
{
    TSampleLinks& L = Work.Links;
    const std::u16string Saved = GetTempFolder() + u"Plugin state.bst";
    L.SaveTargetState(Target.Channel, Target.SlotTrack, Target.Slot, Saved);
    // The earlier value is kept and put back at the end, so a load made within another restore
    // doesn't end that one's flag.
    const bool WasRestoring = Work.RestoringState;
    Work.RestoringState = true;
    if (Target.SlotTrack >= 0) {
        // Read before the plugin is closed and set again after both loads, so the slot keeps its
        // name.
        const std::u16string Name = L.SlotName(Target.SlotTrack, Target.Slot);
        L.CloseSlotPlugin(Target.SlotTrack, Target.Slot);
        {
            TPICriticalSectionLock Lock(Work.Rack.Hosting.Mix.MixLock);
            L.SetSlotPreset(Target.SlotTrack, Target.Slot, FileName, -1);
        }
        // Has to follow the load of FileName: the saved state goes into the plugin which that load
        // put there.
        L.SetSlotPreset(Target.SlotTrack, Target.Slot, Saved, RestoredStateMode);
        L.SetSlotName(Target.SlotTrack, Target.Slot, Name);
    } else if (Target.Channel) {
        TChannel& C = *Target.Channel;
        const std::u16string Name = C.GetValidName(0);
        {
            TPICriticalSectionLock Lock(C.Hosting.Mix.MixLock);
            C.SetType(ChanType_Sampler);
        }
        LoadChannelSample(Work, C, FileName, 0);
        LoadChannelSample(Work, C, Saved, 0);
        C.SetName(Name);
    }
    Work.RestoringState = WasRestoring;
}

} // namespace

void LoadPluginStateFile(TSampleWork& Work, const std::u16string& FileName, int32_t Kind, const TStateDropTarget& Target,
                         int32_t Track)
{
    TSampleLinks& L = Work.Links;
    switch (Kind) {
    case StateKind_Track: {
        // The slot's track goes before the channel's.
        const int32_t T = Target.SlotTrack >= 0 ? Target.SlotTrack : ChannelTrack(Target);
        if (T >= 0) {
            L.LoadTrackState(T, FileName);
            L.SelectMixerTrack(T);
        }
        break;
    }
    case StateKind_Effect:
    case StateKind_EffectAlt: {
        // Here the Track argument goes first and the target's slot track isn't looked at.
        const int32_t T = Track >= 0 ? Track : ChannelTrack(Target);
        const int32_t Slot = T >= 0 ? L.FirstFreeSlot(T) : -1;
        if (Slot >= 0)
            L.SetSlotPreset(T, Slot, FileName, EffectStateMode);
        break;
    }
    case StateKind_Generator:
    case StateKind_Channel: {
        const int32_t T = Track >= 0 ? Track : Target.SlotTrack;
        // Tested before the channel is added, so a track outside 0 to 103 leaves the rack
        // unchanged.
        if (T < 0 || T > LastGeneratorTrack)
            break;
        TPublicChannel* C = AddSampleChannel(Work, -1, FileName);
        // A channel that isn't routed to the mixer stays added, but gets no track and no selection
        // here.
        if (C && L.RoutedToMixer(*C)) {
            L.SetChannelTrack(*C, T);
            L.SelectOnlyChannel(*C);
            L.SelectMixerTrack(T);
        }
        break;
    }
    case StateKind_Plugin:
        LoadOverPlugin(Work, FileName, Target);
        break;
    default:
        break;
    }
}
