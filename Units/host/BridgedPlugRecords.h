#pragma once
// The records a plugin bridge shares with the bridge program: the plugin information of share 3
// and its tables, the load information of share 6, the process properties and the audio block
// of share 5 and its events. Wire formats of fixed layout in builds of either bitness, read
// and written field by field, little-endian.
#include <cstdint>
#include <string>

#include "Units/host/AudioPluginTypes.h"
#include "Units/host/ShellPluginInfoList.h"
#include "platform/win/WinTypes.h"

// Texts in UTF-16 units, with the zero when shorter.
constexpr int64_t BridgeShortNameLen = 32;
constexpr int64_t BridgeMidNameLen = 64;
constexpr int64_t BridgeLongNameLen = 260;

namespace BridgePluginInfo {
// Host part.
constexpr int64_t EditorParentHandleAt = 0;
constexpr int64_t EditorPosLeftAt = 8;
constexpr int64_t EditorPosTopAt = 12;
constexpr int64_t HostCanDoAt = 16;
// Plugin part.
constexpr int64_t NameAt = 20;
constexpr int64_t GUIDAt = 148;
constexpr int64_t MagicAt = 164;
constexpr int64_t EditorHandleAt = 168;
constexpr int64_t EditorWidthAt = 176;
constexpr int64_t EditorHeightAt = 180;
constexpr int64_t VendorNameAt = 184;
constexpr int64_t VendorUrlAt = 312;
constexpr int64_t VendorEmailAt = 832;
constexpr int64_t SdkVersionAt = 1352;
constexpr int64_t CategoryAsStringAt = 1416;
constexpr int64_t CanDoAt = 1480;
constexpr int64_t LatencyAt = 1484;
constexpr int64_t FlagsAt = 1488;
constexpr int64_t CurrentPresetAt = 1492;
constexpr int64_t KeyNamesAt = 1496;
constexpr int64_t KeyNameCount = 132;
constexpr int64_t NumParamsAt = 9944;
constexpr int64_t NumPresetsAt = 9948;
constexpr int64_t NumInputsAt = 9952;
constexpr int64_t NumOutputsAt = 9956;
constexpr int64_t NumInputEventBussesAt = 9960;
constexpr int64_t NumOutputEventBussesAt = 9964;
constexpr int64_t Size = 9968;
} // namespace BridgePluginInfo

constexpr uint32_t BridgePluginFlagHasEditor = 1;
constexpr uint32_t BridgePluginFlagGenerator = 2;
constexpr uint32_t BridgePluginFlagWantsEvents = 4;
constexpr uint32_t BridgePluginFlagShell = 8;

namespace BridgeParamValue {
constexpr int64_t NameAt = 0;
constexpr int64_t LblAt = 64;
constexpr int64_t ValueStrAt = 128;
constexpr int64_t ValueAt = 192;
constexpr int64_t Size = 196;
} // namespace BridgeParamValue

constexpr int64_t BridgePresetNameSize = BridgeMidNameLen * 2;

// TAudioChannelProperties and TEventBusProperties share this layout.
namespace BridgeBusProperties {
constexpr int64_t NameAt = 0;
constexpr int64_t NumChannelsAt = 64;
constexpr int64_t ActiveAt = 68;
constexpr int64_t Size = 69;
} // namespace BridgeBusProperties

namespace BridgeProcessProps {
constexpr int64_t SampleRateAt = 0;
constexpr int64_t BlockSizeAt = 4;
constexpr int64_t TempoAt = 8;
constexpr int64_t StepsPerBarAt = 16;
constexpr int64_t StepsPerBeatAt = 20;
constexpr int64_t PPQAt = 24;
constexpr int64_t DummyAt = 28;
constexpr int64_t InputLatencyAt = 32;
constexpr int64_t OutputLatencyAt = 36;
constexpr int64_t InputsActiveAt = 40;
constexpr int64_t OutputsActiveAt = 72;
constexpr int64_t ProcessingModeAt = 104;
constexpr int64_t SongPositionAt = 108;
constexpr int64_t FlagsAt = 112;
constexpr int64_t ThreadPriorityAt = 116;
constexpr int64_t Size = 120;
} // namespace BridgeProcessProps

constexpr uint32_t BridgeProcessFlagPlaying = 1;
constexpr uint32_t BridgeProcessFlagPositionJumped = 0x80000000u;
constexpr int BridgeMaxBuses = 256;

struct TBridgeProcessProps {
    uint32_t SampleRate = 0;
    uint32_t BlockSize = 0;
    double Tempo = 0;
    uint32_t StepsPerBar = 0, StepsPerBeat = 0, PPQ = 0, Dummy = 0;
    uint32_t InputLatency = 0;
    uint32_t OutputLatency = 0;
    uint32_t InputsActive[8] = {};
    uint32_t OutputsActive[8] = {};
    int32_t ProcessingMode = 0;
    int32_t SongPosition = 0;
    uint32_t Flags = 0;
    int32_t ThreadPriority = 0;
};
void WriteBridgeProcessProps(uint8_t* At, const TBridgeProcessProps& P);
TBridgeProcessProps ReadBridgeProcessProps(const uint8_t* At);

namespace BridgeLoadPluginInfo {
constexpr int64_t KindAt = 0;
constexpr int64_t NameAt = 4;
constexpr int64_t FilenameAt = 524;
constexpr int64_t GUIDAt = 1044;
constexpr int64_t FlagsAt = 1060;
constexpr int64_t VSTPluginIDAt = 1064;
constexpr int64_t ProcessPropsAt = 1068;
constexpr int64_t HostVendorNameAt = 1188;
constexpr int64_t HostProductNameAt = 1316;
constexpr int64_t ShellPluginCountAt = 1444;
constexpr int64_t ShellPluginsAt = 1448;
constexpr int64_t Size = 2000; // room for one shell entry
// Shell entry.
constexpr int64_t EntryKindAt = 0;
constexpr int64_t EntryIDAt = 4;
constexpr int64_t EntryNameAt = 8;
constexpr int64_t EntryGUIDAt = 528;
constexpr int64_t EntryNumInputsAt = 544;
constexpr int64_t EntryNumOutputsAt = 548;
constexpr int64_t EntrySize = 552;
// Bytes share 6 must hold for Count entries.
constexpr int64_t SizeFor(int64_t Count) { return Size + (Count > 1 ? Count - 1 : 0) * EntrySize; }
} // namespace BridgeLoadPluginInfo

namespace BridgeProcessData {
constexpr int64_t PropsAt = 0;
constexpr int64_t TimeInfoAt = 120;
constexpr int64_t FlagsAt = 164;
constexpr int64_t EventOffsetAt = 168;
constexpr int64_t EventCountAt = 172;
constexpr int64_t LengthAt = 176;
constexpr int64_t BuffersAt = 180;
constexpr int64_t HeaderSize = 181;
// Of the time information.
constexpr int64_t SamplePosAt = 0;
constexpr int64_t PpqPosAt = 8;
constexpr int64_t ClockSamplesAt = 16;
constexpr int64_t CycleStartAt = 20;
constexpr int64_t CycleEndAt = 24;
constexpr int64_t CycleStartPPQAt = 28;
constexpr int64_t CycleEndPPQAt = 36;
} // namespace BridgeProcessData

void WriteBridgeTimeInfo(uint8_t* At, const TTimeInfoRec& T);
TTimeInfoRec ReadBridgeTimeInfo(const uint8_t* At);

// Where the host puts the events of a block: one byte after the audio.
int64_t BridgeEventOffset(uint32_t Length, uint32_t Channels);
// What share 5 must hold for a block, rounded up to 32 bytes.
int64_t BridgeProcessShareSize(uint32_t Length, uint32_t Channels, uint32_t EventCount);

enum TBridgeEventKind : uint32_t {
    bekMIDI = 0,
    bekNoteOn = 1,
    bekNoteOff = 2,
    bekParamChange = 3,
    bekPitchBend = 4,
    bekPitchBendRange = 5,
};

constexpr int64_t BridgeProcessEventSize = 44;

struct TBridgeProcessEvent {
    uint32_t Kind = 0;
    uint32_t BusIndex = 0;
    uint32_t SampleOffset = 0;
    // MIDI
    uint32_t MIDIMsg = 0;
    uint32_t MIDIFlags = 0;
    // notes
    uint32_t NoteID = 0;
    float NoteFreq = 0;
    uint8_t NoteVelocity = 0;
    uint8_t NoteChannel = 0;
    uint32_t NoteLength = 0;
    uint32_t NoteFlags = 0;
    // parameters
    uint32_t ParamIndex = 0;
    float ParamValue = 0;
    bool ParamUpdateEditors = false;
    bool ParamAutomate = false;
    // pitch bend and its range
    int32_t PitchBend = 0;
    uint8_t PitchBendChannel = 0;
    int32_t PitchBendRange = 0;
};
// 44 bytes; the reserved ones zero.
void WriteBridgeProcessEvent(uint8_t* At, const TBridgeProcessEvent& E);
TBridgeProcessEvent ReadBridgeProcessEvent(const uint8_t* At);

// A text field of MaxLen units: cut to fit with its zero, never between a surrogate pair.
void WriteBridgeText(uint8_t* At, int64_t MaxLen, const std::u16string& Text);
// Up to the zero or MaxLen units; a pair cut at the end loses its lone half.
std::u16string ReadBridgeText(const uint8_t* At, int64_t MaxLen);
// The 64-byte ANSI bus name.
void WriteBridgeAnsiName(uint8_t* At, const std::string& Text);
std::string ReadBridgeAnsiName(const uint8_t* At);

void WriteBridgeGUID(uint8_t* At, const TGUID& G);
TGUID ReadBridgeGUID(const uint8_t* At);

// One shell entry of the load information (EntrySize bytes): written whole, read onto the list.
void WriteBridgeShellEntry(uint8_t* At, const TShellPluginInfo& S);
void ReadBridgeShellEntry(const uint8_t* At, TShellPluginInfoList& List);
