// Names and value texts of event IDs, as editors, links and the hint bar show them.
#include "engine/channels/EventValues.h"

#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/DSP_Plugins.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

#include <cstdio>

namespace {

constexpr int32_t NameSection_ParamValue = 1;
constexpr int32_t NameSection_Key = 2;
constexpr int32_t NameBufferSize = 261;

std::u16string UnknownEventName(int32_t ID)
{
    // The fixed part and eight hex digits fit well within 32 bytes. The unsigned cast prints a
    // negative ID as its bit pattern, so -5 ends in #FFFFFFFB.
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "Unknown event (#%08X)", uint32_t(ID));
    return std::u16string(Buf, Buf + std::char_traits<char>::length(Buf));
}

std::u16string PluginName(TDSPPlugin& Plugin, int32_t Section, int32_t Index, int32_t Value)
{
    // Zeroed first, so a plugin that writes nothing gives an empty name. The last byte is cleared
    // again after the call, in case the plugin filled the whole buffer.
    char Name[NameBufferSize] = {};
    Plugin.BrivoPlug->GetName(Section, Index, Value, Name);
    Name[NameBufferSize - 1] = 0;
    return AnsiToUnicode(Name);
}

} // namespace

bool TEventValues::ChannelItemName(int32_t Chan, int32_t Item, std::u16string& Name, std::u16string& Owner)
{
    TChannel* C = Chan < Rack.ChanList.Count() ? Rack.ChanList.GetChannel(Chan) : nullptr;
    if (!C && Chan != OmniChannel)
        return false;
    // Items from 0x8000 up are plugin parameters: item 0x8003 is parameter 3. They have no entry
    // in the control table, so the name comes from the channel itself, and OmniChannel without a
    // channel behind it has none.
    if (Item >= CI_PluginParam) {
        const int32_t Param = Item - CI_PluginParam;
        if (!C || !C->IsNative() || Param >= C->NumParams)
            return false;
        Name = Trim(RemoveHintPrefixCodes(C->GetParamName(Param)));
        Owner = C->GetValidName(0);
        return true;
    }
    // With no channel to ask, the omni case looks its items up as a sampler with a pitch range of
    // 2.
    TEventControl Control;
    if (!ChannelEventControl(Item, C ? C->ChanType : ChanType_Sampler, C ? C->PitchRange : 2,
                             int32_t(Rack.Chords.size()), Control))
        return false;
    Name = Control.Name;
    Owner = C ? C->GetValidName(0) : u"Omni - ";
    // Tracking sets are 16 items apart, so 0x502 belongs to velocity tracking and 0x512 to
    // keyboard tracking.
    if (Item >= CI_Track && Item < CI_ACLFO)
        Owner = (Item < CI_Track + 16 ? u"Velocity tracking " : u"Keyboard tracking ") + Owner;
    else if (Item >= CI_Env && Item <= CI_EnvEnd) {
        // The low byte is the field and the bits above CI_Env's base are the target: item 0x1209
        // is target 2, field 9, which is named as an LFO field.
        const int32_t Field = Item & 0xFF;
        Owner = std::u16string(EnvelopeTargetNames[(Item - CI_Env) >> 8]) +
                (Field >= 9 && Field <= 13 ? u" LFO " : u" envelope ") + Owner;
    }
    return true;
}

std::u16string TEventValues::GetEventIDName(int32_t ID, std::u16string& LongName)
{
    std::u16string Name, Owner;
    TEventControl Global;
    bool Known = true;
    if (ID == NoEventID)
        Name = u"Invalid event ID";
    else if (ID >= 0 && ID < 0x10000000)
        Known = ChannelItemName(ID >> 16, ID & 0xFFFF, Name, Owner);
    else if (ID >= MixerEventIDBase && ID < GlobalMainVol)
        Known = MixerItemName(ID, Name, Owner);
    else if (GlobalEventControl(ID, Global))
        Name = Global.Name;
    else
        Known = false;
    // Rewritten on each call, so it tells about the latest lookup and must be read before the next
    // one.
    LastNameUnknown = !Known;
    if (!Known) {
        Name = UnknownEventName(ID);
        Owner.clear();
    }
    LongName = Owner.empty() ? Name : Owner + u" - " + Name;
    return Name;
}

std::string TEventValues::GetEventValueText(int32_t ID, int32_t Value)
{
    std::u16string Text;
    switch (ID) {
    case GlobalMainPitch: Text = Links.CentsToStr(Value); break;
    // Tempo values are in thousandths, so 140000 is shown as 140.
    case GlobalTempo: Text = TSongState::GetTempoText(Value * 0.001); break;
    case GlobalMainVol: Text = Links.GetHintValue(Value, 12800); break;
    default:
        if (ID >= 0 && ID < 0x10000000 && (ID >> 16) < Rack.ChanList.Count()) {
            const int32_t Item = ID & 0xFFFF;
            if (Item == CI_Pitch || Item == CI_Delay + 2)
                Text = Links.CentsToStr(Value);
            else if (Item == CI_Enabled)
                Text = Value ? u"On" : u"Off";
        } else if (ID >= MixerEventIDBase && ID < GlobalMainVol) {
            Text = MixerValueText(ID, Value);
        }
        // Reached with an empty text by IDs that have no wording of their own above.
        // GetPluginParamTarget turns Param from an event ID into the plugin's parameter index,
        // hence the copy; if no native plugin answers, the text stays empty.
        if (Text.empty()) {
            int32_t Param = ID;
            TExPlugin* Plugin = GetPluginParamTarget(Param);
            if (Plugin && Plugin->IsNative() && Param < Plugin->NumParams)
                Text = PluginName(*Plugin, NameSection_ParamValue, Param, Value);
        }
        break;
    }
    return UnicodeToAnsi(Text);
}

std::u16string TEventValues::GetPluginKeyName(TChannel& Channel, int32_t Note)
{
    // Key names come from the plugin interface, so a channel that isn't native gives an empty
    // name.
    if (!Channel.IsNative())
        return {};
    return PluginName(Channel, NameSection_Key, Note, 0);
}
