/*
 * Copies the host's load information and block layout out of shared memory, checking the sizes
 * before a variable-length part is used. ReadBridgeLoadInfo fills the plugin info, the audio
 * properties and the shell list; ReadBridgeBlockLayout gives back only numbers that tell the
 * caller where to read. Both answer false when the contents do not fit the given size.
 */
#include "Units/host/BridgeProgramInput.h"

#include "Units/host/BridgedPlugRecords.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

bool ReadBridgeLoadInfo(const uint8_t* L, int64_t Size, TAudioPluginInfo& Info, TAudioProps& Props,
                        TShellPluginInfoList& Shell, std::string& Error)
{
    using namespace BridgeLoadPluginInfo;
    if (!L || Size < BridgeLoadPluginInfo::Size) {
        Error = "load information missing";
        return false;
    }
    const int64_t Count = GetLE32(L + ShellPluginCountAt);
    // Checked before the outputs are filled, so a refused share leaves Info, Props and Shell as
    // they were.
    if (SizeFor(Count) > Size) {
        Error = "shell list of " + std::to_string(Count) + " entries, share 6 holds " + std::to_string(Size) + " bytes";
        return false;
    }
    Info = {};
    Info.Kind = GetLEI32(L + KindAt);
    SetAudioPluginText(Info.Name, Utf16ToUtf8(ReadBridgeText(L + NameAt, BridgeLongNameLen)));
    SetAudioPluginText(Info.Filename, Utf16ToUtf8(ReadBridgeText(L + FilenameAt, BridgeLongNameLen)));
    Info.GUID = ReadBridgeGUID(L + GUIDAt);
    Info.Flags = GetLEI32(L + FlagsAt);
    Info.VSTPluginID = GetLE32(L + VSTPluginIDAt);
    const TBridgeProcessProps P = ReadBridgeProcessProps(L + ProcessPropsAt);
    Props.SampleRate = int32_t(P.SampleRate);
    Props.BlockSize = int32_t(P.BlockSize);
    Props.Tempo = P.Tempo;
    Props.TimeSig = {int32_t(P.StepsPerBar), int32_t(P.StepsPerBeat), int32_t(P.PPQ)};
    Shell.Clear();
    for (int64_t I = 0; I < Count; ++I)
        ReadBridgeShellEntry(L + ShellPluginsAt + I * EntrySize, Shell);
    // This points at the caller's list, which must live as long as Info is used with it.
    Info.PluginList = Count > 0 ? &Shell : nullptr;
    return true;
}

bool ReadBridgeBlockLayout(const uint8_t* D, int64_t Size, int64_t Channels, TBridgeBlockLayout& Layout)
{
    using namespace BridgeProcessData;
    Layout = {};
    if (!D || Size < HeaderSize || Channels < 0)
        return false;
    // Each number is read once into a local, so the values checked below are the ones handed out.
    const int64_t Length = GetLE32(D + LengthAt);
    const int64_t Count = GetLE32(D + EventCountAt);
    const int64_t Offset = GetLE32(D + EventOffsetAt);
    // 32-bit lengths times a channel count checked by the caller stay far inside 64 bits.
    if (BuffersAt + Length * 4 * Channels > Size)
        return false;
    // Offset is bounded first so that the difference cannot go negative. With no events the offset
    // is not checked, and EventOffset then means nothing.
    if (Count > 0 && (Offset < HeaderSize || Offset > Size || Count > (Size - Offset) / BridgeProcessEventSize))
        return false;
    Layout = {uint32_t(Length), uint32_t(Count), Offset};
    return true;
}
