/*
 * Lays out in shared memory what the host reads about a plugin: a fixed part with the tables
 * behind it, and separately the list of a shell's plugins. Both writers work out the bytes needed,
 * have the bridge grow the share, and give up before writing anything if it is still missing or
 * too small. The tables follow each other without gaps or stored offsets, so their order and the
 * written counts are what locates them.
 */
#include "Units/host/qvbridge/BridgePluginInfo.h"

#include <algorithm>
#include <cstring>

#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

// Writes one bus entry and moves At, taken by reference, on to the next, so calls in a row fill
// the tables one after another.
void WriteBusTable(uint8_t*& At, const char* Name, uint32_t Channels, bool Active)
{
    // The name fills the entry up to NumChannelsAt. The buffer starts as zeros and strncpy leaves
    // its last byte alone, so a longer name is cut and still ends in a zero.
    char Padded[BridgeBusProperties::NumChannelsAt] = {};
    std::strncpy(Padded, Name, sizeof Padded - 1);
    WriteBridgeAnsiName(At, Padded);
    PutLE32(At + BridgeBusProperties::NumChannelsAt, Channels);
    At[BridgeBusProperties::ActiveAt] = Active ? 1 : 0;
    At += BridgeBusProperties::Size;
}

} // namespace

bool WriteBridgePluginInfo(TWrapperBridge& Bridge, TBaseAudioPlugin& Plugin)
{
    namespace PI = BridgePluginInfo;
    // A negative count becomes 0 before the conversion, where -1 would turn into 4294967295. The
    // order here is the order of the tables and of CountAt below, and the three must change
    // together.
    const uint32_t Counts[6] = {uint32_t(std::max(Plugin.NumParams, 0)),
                                uint32_t(std::max(Plugin.PresetCount, 0)),
                                uint32_t(Plugin.InputProps.size()),
                                uint32_t(Plugin.OutputProps.size()),
                                uint32_t(Plugin.InputEventBusses.size()),
                                uint32_t(Plugin.OutputEventBusses.size())};
    // Ten parameters, two presets, two inputs, one output and one input event bus need the fixed
    // part, ten parameter entries, two preset names and four bus entries.
    const int64_t Needed = PI::Size + Counts[0] * BridgeParamValue::Size + Counts[1] * BridgePresetNameSize +
                           (Counts[2] + Counts[3] + Counts[4] + Counts[5]) * BridgeBusProperties::Size;
    // The host part at the start is the host's: it stays.
    Bridge.ResizeShareIfNecessary(BridgeShareInfo, Needed, true);
    // Taken after the resize, so that it points into the share as grown.
    uint8_t* Info = Bridge.GetData(BridgeShareInfo);
    if (!Info || Bridge.GetShareBlockSize(BridgeShareInfo) < Needed)
        return false;
    // Each field is written in place, never cleared first: the host reads the counts while it
    // handles callbacks, and a rewrite must not show it a moment of no parameters.
    WriteBridgeText(Info + PI::NameAt, BridgeMidNameLen, AnsiToUnicode(Plugin.Name));
    WriteBridgeGUID(Info + PI::GUIDAt, Plugin.Info.GUID);
    PutLE32(Info + PI::MagicAt, uint32_t(Plugin.GetEffectMagic()));
    WriteBridgeText(Info + PI::VendorNameAt, BridgeMidNameLen, AnsiToUnicode(Plugin.VendorName()));
    WriteBridgeText(Info + PI::VendorUrlAt, BridgeLongNameLen, AnsiToUnicode(Plugin.VendorUrl()));
    WriteBridgeText(Info + PI::VendorEmailAt, BridgeLongNameLen, AnsiToUnicode(Plugin.VendorEmail()));
    WriteBridgeText(Info + PI::SdkVersionAt, BridgeShortNameLen, AnsiToUnicode(Plugin.GetSdkVersion()));
    WriteBridgeText(Info + PI::CategoryAsStringAt, BridgeShortNameLen, AnsiToUnicode(Plugin.GetCategoryAsString()));
    PutLE32(Info + PI::CanDoAt, Plugin.CanDo);
    PutLE32(Info + PI::LatencyAt, uint32_t(Plugin.PluginLatency));
    // The editor's handle and size are the editor view's to write.
    uint32_t Flags = 0;
    if (Plugin.HasEditor)
        Flags |= BridgePluginFlagHasEditor;
    if (Plugin.IsSynth)
        Flags |= BridgePluginFlagGenerator;
    if (Plugin.WantEvents)
        Flags |= BridgePluginFlagWantsEvents;
    if (Plugin.IsShellPlugin)
        Flags |= BridgePluginFlagShell;
    // The flags are gathered in a local first and stored at once, so the host does not see half a
    // set.
    PutLE32(Info + PI::FlagsAt, Flags);
    PutLE32(Info + PI::CurrentPresetAt, uint32_t(Plugin.GetPreset()));
    // A name takes two bytes a character, so key K starts K * BridgeShortNameLen * 2 bytes into
    // the field.
    for (int32_t K = 0; K < PI::KeyNameCount; ++K)
        WriteBridgeText(Info + PI::KeyNamesAt + K * BridgeShortNameLen * 2, BridgeShortNameLen,
                        AnsiToUnicode(Plugin.GetKeyName(K)));
    const int64_t CountAt[6] = {PI::NumParamsAt,  PI::NumPresetsAt,          PI::NumInputsAt,
                                PI::NumOutputsAt, PI::NumInputEventBussesAt, PI::NumOutputEventBussesAt};
    // Pairs the two arrays by index: entry 0 is the parameter count, entry 5 that of the output
    // event busses.
    for (int I = 0; I < 6; ++I)
        PutLE32(Info + CountAt[I], Counts[I]);

    // From here on At walks through the tables. The parameter and preset loops use the saved
    // counts, so they write just as many entries as Needed allowed for.
    uint8_t* At = Info + PI::Size;
    for (uint32_t I = 0; I < Counts[0]; ++I, At += BridgeParamValue::Size) {
        const int32_t P = int32_t(I);
        WriteBridgeText(At + BridgeParamValue::NameAt, BridgeShortNameLen, AnsiToUnicode(Plugin.GetParamName(P)));
        WriteBridgeText(At + BridgeParamValue::LblAt, BridgeShortNameLen, AnsiToUnicode(Plugin.GetParamLabel(P)));
        WriteBridgeText(At + BridgeParamValue::ValueStrAt, BridgeShortNameLen, Plugin.GetParamValueStr(P, false));
        // The float goes over as its bit pattern, not rounded to a whole number: 1.0 is stored as
        // 0x3F800000.
        PutLE32(At + BridgeParamValue::ValueAt, FloatToBits(Plugin.GetParamValue(P, false)));
    }
    for (uint32_t I = 0; I < Counts[1]; ++I, At += BridgePresetNameSize)
        WriteBridgeText(At, BridgeMidNameLen, Plugin.GetPresetName(int32_t(I), false));
    // WriteBusTable moves At itself, so these loops have no step of their own. Audio busses report
    // whether they are active by default, event busses whether they are active.
    for (const TAudioChannelProperties& B : Plugin.InputProps)
        WriteBusTable(At, B.Name, B.NumChannels, B.ActiveByDefault);
    for (const TAudioChannelProperties& B : Plugin.OutputProps)
        WriteBusTable(At, B.Name, B.NumChannels, B.ActiveByDefault);
    for (const TEventBusProperties& B : Plugin.InputEventBusses)
        WriteBusTable(At, B.Name, B.NumChannels, B.Active);
    for (const TEventBusProperties& B : Plugin.OutputEventBusses)
        WriteBusTable(At, B.Name, B.NumChannels, B.Active);
    // Comes last, when the counts and tables are in place; its answer is the answer of the whole
    // function.
    return Bridge.RetrieveDataPointers();
}

bool WriteBridgeShellPlugins(TWrapperBridge& Bridge, TShellPluginInfoList& List)
{
    using namespace BridgeLoadPluginInfo;
    // Read once, so the size asked for, the count written and the loop agree. An empty list still
    // writes its 0 over the old count.
    const int32_t Count = List.Count();
    Bridge.ResizeShareIfNecessary(BridgeShareLoad, SizeFor(Count), true);
    uint8_t* L = Bridge.GetData(BridgeShareLoad);
    if (!L || Bridge.GetShareBlockSize(BridgeShareLoad) < SizeFor(Count))
        return false;
    PutLE32(L + ShellPluginCountAt, uint32_t(Count));
    for (int32_t I = 0; I < Count; ++I)
        WriteBridgeShellEntry(L + ShellPluginsAt + I * EntrySize, *List.GetItems(I));
    return true;
}
