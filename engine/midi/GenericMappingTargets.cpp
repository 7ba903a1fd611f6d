/*
 * Translates in both directions between event ids and the window targets stored in links. One way,
 * an id is sorted by its range into a window kind, a name and a parameter, asking
 * TGenericMappingLinks about plugins, and HasGenericLink looks for a link with that target. The
 * other way, a controller id is looked up for the focused window, and the link's relative
 * parameter is added to the base of the focused channel or plugin.
 */
#include "engine/midi/GenericMappingTargets.h"

#include "engine/midi/RemoteControl.h"

namespace {
constexpr int32_t FirstBassSynthParam = 259;
constexpr int32_t LastBassSynthParam = 293;
constexpr int32_t PluginParamBit = 0x8000;
const std::u16string ChannelWindow = u"channelsettings";
const std::u16string SpecialWindow = u"special";
} // namespace

TWindowTarget EventIDToWindowTarget(int32_t EventID, TGenericMappingLinks& Links)
{
    const int32_t Low = EventID & 0xFFFF;
    TEventPlugin Plugin;
    if (EventID >= 0 && EventID < 0x10000000) {
        if (Low >= FirstBassSynthParam && Low <= LastBassSynthParam)
            return {gmwBassSynth, Low, u"kv720"};
        // For 0x00028005 the plugin is asked for by 0x00028000 and the parameter is 5. Without a
        // plugin the event has no target, shown by the empty name.
        if (Low & PluginParamBit) {
            if (Links.GetPluginFromEventID((EventID & ~0xFFFF) | PluginParamBit, Plugin))
                return {gmwGenerator, Low - PluginParamBit, Plugin.UID};
            return {};
        }
        return {gmwChannel, Low, ChannelWindow};
    }
    // Negative ids are special and those outside 0x20000000 to 0x3FFFFFFF global; both keep the
    // whole id as parameter, since no base is added to them later.
    if (EventID < 0x20000000 || EventID > 0x3FFFFFFF)
        return EventID < 0 ? TWindowTarget{gmwSpecial, EventID, SpecialWindow} : TWindowTarget{gmwGlobal, EventID, ChannelWindow};
    if (Links.GetPluginFromEventID(EventID, Plugin) && Plugin.HasNativePlugin)
        return {gmwEffect, Low - PluginParamBit, Plugin.UID};
    return {gmwMixer, EventID, u"mixer"};
}

int32_t FindIDAndLinkForMIDIEvent(const TGenericMidiMapping& Mapping, const TMappingFocus& Focus,
                                  TGenericLinkID SetCtrlID, TGenericMidiLink*& Link)
{
    Link = nullptr;
    if (!Focus.WindowName.empty())
        Link = Mapping.FindLink(Focus.WindowName, SetCtrlID);
    // The channel's settings are a fallback only while a plugin or the bass synth window is in
    // use; from other windows the search goes straight to the special links.
    if (!Link && Focus.HasChannel && (Focus.HasPlugin || Focus.WindowName == u"kv720"))
        Link = Mapping.FindLink(ChannelWindow, SetCtrlID);
    if (!Link)
        Link = Mapping.FindLink(SpecialWindow, SetCtrlID);
    if (!Link)
        return NoLinkTarget;
    // With parameter 5 and a channel base of 0x00020000 the result is 0x00020005. Kinds not listed
    // below already store a whole event id, so their base stays 0.
    int32_t Base = 0;
    switch (Link->WindowIdentifier) {
    case gmwChannel:
        Base = Focus.HasChannel ? Focus.ChannelEventBase : 0;
        break;
    case gmwGenerator:
    case gmwEffect:
        Base = Focus.HasPlugin ? Focus.PluginParamBase : 0;
        break;
    case gmwBassSynth:
        Base = Focus.BassSynthChannel ? Focus.ChannelEventBase : 0;
        break;
    default:
        break;
    }
    return Link->WindowParameter + Base;
}

bool HasGenericLink(const TGenericMidiMapping& Mapping, int32_t EventID, TGenericMappingLinks& Links)
{
    const TWindowTarget Target = EventIDToWindowTarget(EventID, Links);
    if (Target.WindowName.empty())
        return false;
    for (int32_t I = 0; I < Mapping.Links.Count(); ++I) {
        const TGenericMidiLink& Link = *Mapping.Links.Link(I);
        // Channel parameters are stored without their channel, so a link found for one channel
        // counts for the same parameter of all channels.
        if (Link.WindowName() == Target.WindowName && Link.WindowParameter == Target.Parameter)
            return true;
    }
    return false;
}
