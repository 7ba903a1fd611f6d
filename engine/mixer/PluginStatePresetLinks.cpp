/*
 * Loads and saves a plugin's state file by aiming the state-file code at that plugin, with one
 * project model shared by the calls. Handing a file on first works out whether the plugin is a
 * rack slot or a channel.
 */
#include "engine/mixer/PluginStatePresetLinks.h"

#include "engine/channels/Channel.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PluginStateFiles.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/PluginRacks.h"

int32_t TStatePresetLinks::LoadPluginState(TExPlugin& Plugin, const std::u16string& FileName)
{
    TStateTarget Target;
    Target.Plugin = &Plugin;
    return LoadStateFile(FileName, sfPlugin, Target, Model);
}

int32_t TStatePresetLinks::SavePluginState(TExPlugin& Plugin, const std::u16string& FileName)
{
    TStateTarget Target;
    Target.Plugin = &Plugin;
    return SaveStateFile(FileName, sfPlugin, Target, false, Model);
}

void TStatePresetLinks::HandOnStateFile(TExPlugin& Plugin, const std::u16string& FileName, int32_t Format)
{
    if (!Model.Rack.SampleWork)
        return;
    TStateDropTarget Target;
    // Track stays -1 unless the plugin is a rack slot. For a plugin that is neither slot nor
    // channel the cast below leaves Channel null.
    int32_t Track = -1;
    if (auto* Slot = dynamic_cast<TPluginRack*>(&Plugin)) {
        Target.SlotTrack = Track = Slot->Track;
        Target.Slot = Slot->Index;
    } else {
        Target.Channel = dynamic_cast<TChannel*>(&Plugin);
    }
    LoadPluginStateFile(*Model.Rack.SampleWork, FileName, Format, Target, Track);
}
