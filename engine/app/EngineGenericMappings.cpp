/*
 * Loads the generic controller mappings and works out which window, plugin and channel they act on
 * at the moment. A focused plugin window decides first; otherwise the focused form does, with the
 * channel rack standing for one of its selected channels.
 */
#include "engine/app/EngineGenericMappings.h"

#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginRacks.h"

namespace {
const std::u16string ChannelWindow = u"channelsettings";

// Overwrites WindowName, so a caller may set a general name first; the channel fields are left to
// the caller.
void FocusOnPlugin(TMappingFocus& Focus, const TDSPPlugin& Plugin)
{
    Focus.WindowName = Plugin.GetUID();
    Focus.HasPlugin = true;
    Focus.PluginParamBase = Plugin.GetRECEventID_Plugin();
}
} // namespace

void TEngineGenericMappings::LoadGenericMappings(bool AllPorts)
{
    std::vector<TGenericMappingInput> Inputs;
    for (const auto& Device : E.MIDIDevices().Lists().MIDIInDevices)
        Inputs.push_back({Device->PortNum, Device->CtrlType()});
    FMappings.LoadGenericMappings(Folder(), AllPorts, Inputs);
}

// MappingFolder must end in a separator, as the subfolder is appended directly. An unknown folder
// stays empty and does not become a relative path.
std::u16string TEngineGenericMappings::Folder() const { return MappingFolder.empty() ? u"" : MappingFolder + u"Generic/"; }

TMappingFocus TEngineGenericMappings::GetFocusedMappingTarget()
{
    TMappingFocus Focus;
    if (TDSPPlugin* Plugin = GetFocusedPlugin(E.Hosting())) {
        FocusOnPlugin(Focus, *Plugin);
        // A plugin that is not an effect also counts as a channel, with its own RECEventID as the
        // base.
        if (!Plugin->IsEffect()) {
            Focus.HasChannel = true;
            Focus.ChannelEventBase = Plugin->RECEventID;
        }
        return Focus;
    }
    return FormTarget(FocusedForm ? FocusedForm() : nullptr);
}

TMappingFocus TEngineGenericMappings::FormTarget(TCustomForm* Form)
{
    TMappingFocus Focus;
    if (!Form)
        return Focus;
    if (Form == AppForm(TAppForm::FX)) {
        Focus.WindowName = u"mixer";
        return Focus;
    }
    // Forms other than the mixer share this name, but only the rack goes on to look for a channel.
    Focus.WindowName = ChannelWindow;
    if (Form != AppForm(TAppForm::StepSeq))
        return Focus;
    const TChanList& Channels = E.Rack().ChanList;
    for (int32_t I = 0; I < Channels.Count(); ++I) {
        const TPublicChannel& Channel = *Channels.GetChannel(I);
        // The first channel that is selected and not zipped wins: if 1 is selected but zipped and
        // 2 and 3 are selected, the target is 2.
        if (!Channel.Selected || Channel.Zipped)
            continue;
        Focus.HasChannel = true;
        Focus.ChannelEventBase = Channel.RECEventID;
        // A channel that is neither a plugin nor a KV720 keeps the general window name.
        if (Channel.BrivoPlug) {
            FocusOnPlugin(Focus, Channel);
        } else if (Channel.ChanType == ChanType_KV720) {
            Focus.WindowName = u"kv720";
            Focus.BassSynthChannel = true;
        }
        break;
    }
    return Focus;
}

bool TEngineGenericMappings::GetPluginFromEventID(int32_t ID, TEventPlugin& Plugin)
{
    const TExPlugin* Found = ::GetPluginFromEventID(E.Hosting(), ID);
    if (!Found)
        return false;
    Plugin = {Found->GetUID(), Found->BrivoPlug != nullptr};
    return true;
}

void TEngineGenericMappings::EnterMixLock() { E.Mix().EnterMixLock(); }
void TEngineGenericMappings::LeaveMixLock() { E.Mix().LeaveMixLock(); }
