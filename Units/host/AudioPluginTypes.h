#pragma once
// The records and sets that pass between a hosted plugin of another kind (VST2, VST3, bridged),
// its base class and its owner. They live in memory only: what crosses to another process is
// written field by field.
#include <cstdint>
#include <string>
#include <string_view>

#include "Units/host/BrivoPlugIntf.h"
#include "platform/win/WinTypes.h"

class TShellPluginInfoList;

// The text fields of TAudioPluginInfo: UTF-8, zero-terminated, so at most 260 bytes of text.
constexpr size_t AudioPluginTextSize = 261;

// Asks that the plugin's module be loaded with the error-dialog hooks.
constexpr int32_t AudioPluginFlag_ModuleHooks = 16;

// One plugin as the scanner and the plugin database know it.
struct TAudioPluginInfo {
    int32_t Kind = 0; // 0 VST effect, 4 VST generator, 7 VST3 effect, 8 VST3 generator
    char Name[AudioPluginTextSize] = {};
    char Filename[AudioPluginTextSize] = {};
    TGUID GUID;                                 // the VST3 class, in the VST3 byte order
    int32_t Flags = 0;                          // AudioPluginFlag_; other bits passed through
    TShellPluginInfoList* PluginList = nullptr; // the sub-plugins of a shell plugin, not owned
    uint32_t VSTPluginID = 0;                   // the VST2 unique ID or shell sub-plugin ID
};
using PAudioPluginInfo = TAudioPluginInfo*;

// Text into a text field, cut to 260 bytes where no UTF-8 sequence is split.
void SetAudioPluginText(char (&Field)[AudioPluginTextSize], std::string_view Text);
// A text field's text: up to its terminator, at most 260 bytes even when it has none.
std::string AudioPluginText(const char (&Field)[AudioPluginTextSize]);

struct TAudioProps {
    int32_t SampleRate = 0; // Hz
    int32_t BlockSize = 0;  // samples
    double Tempo = 0;       // beats per minute
    TTimeSigInfo TimeSig{};
};

// The transport position a plugin asks its owner for.
struct TTimeInfoRec {
    double samplePos = 0;
    double ppqPos = 0; // quarter notes
    uint32_t clockSamples = 0; // samples per MIDI clock
    uint32_t cycleStart = 0;
    uint32_t cycleEnd = 0;
    double cycleStartPPQ = 0;
    double cycleEndPPQ = 0;
};

constexpr size_t AudioBusNameSize = 64;

// One audio bus as the plugin describes it, and as the owner routes it.
struct TAudioChannelProperties {
    char Name[AudioBusNameSize] = {};
    uint32_t NumChannels = 0;
    bool ActiveByDefault = false;
};
struct TAudioChannelSetting {
    uint32_t Assignment = 0; // the owner's routing value
    bool IsActive = false;
};
struct TEventBusProperties {
    char Name[AudioBusNameSize] = {};
    uint32_t NumChannels = 0;
    bool Active = false;
};

// A short MIDI message; as one 32-bit value the status is in bits 0-7, the first data byte in
// bits 8-15, the second in 16-23 and the port in 24-31.
struct TAudioPluginMidiMsg {
    uint8_t Status = 0;
    uint8_t Data1 = 0;
    uint8_t Data2 = 0;
    uint8_t Port = 0;

    uint32_t dw() const { return uint32_t(Status) | uint32_t(Data1) << 8 | uint32_t(Data2) << 16 | uint32_t(Port) << 24; }
    static TAudioPluginMidiMsg FromDw(uint32_t Packed)
    {
        return {uint8_t(Packed), uint8_t(Packed >> 8), uint8_t(Packed >> 16), uint8_t(Packed >> 24)};
    }
};

// One sample pointer a channel; one interleaved stereo buffer of 32-bit floats an entry.
using PSeparatedBufferArray = float* const*;
using PInterlacedBufferArray = float* const*;

// What a plugin supports: bit n holds member n.
enum TAudioPluginCanDo : uint32_t {
    cdCubasePresets = 1u << 0,
    cdVstPresets = 1u << 1,
    cdPresetCopyPaste = 1u << 2,
    cdPresetEditing = 1u << 3,
    cdPresetNaming = 1u << 4,
    cdBigBuffers = 1u << 5,
    cdMultiOut = 1u << 6,
    cdMultiIn = 1u << 7,
    cdProcessReplacing = 1u << 8,
    cdProcessSeparated = 1u << 9,
    cdProcessInterlaced = 1u << 10,
    cdSendLoopPos = 1u << 11,
    cdRenderingMode = 1u << 12,
    cdRenderingModeNotificationOn = 1u << 13,
    cdProcess32Bit = 1u << 14,
    cdProcess64Bit = 1u << 15,
    cdDeactivateIO = 1u << 16,
    cdPitchBendAsParam = 1u << 17,
    cdShowHideEditor = 1u << 18,
    cdHasSettingsWindow = 1u << 19,
    cdVisualOnly = 1u << 20,
    cdWantTicks = 1u << 21,
    cdSendMIDI = 1u << 22,
    cdExternalWindow = 1u << 23,
};
using TAudioPluginCanDos = uint32_t;

// Which of a plugin's lists changed.
enum TStuffChanged : uint8_t {
    scPresets = 1 << 0,
    scParameters = 1 << 1,
    scKeyNames = 1 << 2,
    scUID = 1 << 3,
    scIntCtrl = 1 << 4,
    scOutVoice = 1 << 5,
};
using TStuffChangedSet = uint8_t;

enum TNoteFlag : uint8_t { nfIsRealtime = 1 << 0 };
using TNoteFlags = uint8_t;

enum TAudioPluginHostCanDo : int32_t { hcdResizeWindow };

enum TBitSize : uint8_t { bitUnknown, bit16, bit32, bit64 };
