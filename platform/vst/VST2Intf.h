/*
 * Declares the records, function pointers and opcode numbers through which host and plugin call
 * each other. A plugin's main function gets the host callback and returns an AEffect; from then on
 * the host drives the plugin through the function pointers in that record, with requests
 * multiplexed by opcode over the dispatcher, while the plugin calls back with the audioMaster
 * numbers. What index, value, ptr and opt mean depends on the opcode. Events and time travel as
 * pointers to the records below.
 */
#pragma once
// The VST2 plugin interface as this host speaks it on x86-64 Linux: the effect record, the
// dispatcher and host-callback opcodes we use, and the event, time and pin records. Plugins are
// outside code, so every record is pinned to its offsets below; a shifted field crashes in them.
#include <cstddef>
#include <cstdint>

struct AEffect;

// Every call goes through the platform's C calling convention, pointer-sized results.
extern "C" {
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);
// "VSTPluginMain" or "main" of a plugin library.
using VSTPluginMainProc = AEffect* (*)(audioMasterCallback host);
}

// "VstP", the first character highest.
constexpr int32_t kEffectMagic = 0x56737450;

// The plugin provides and fills this record, so the host reads it at fixed offsets and cannot add
// fields of its own. The 4 bytes after magic and after flags are padding that aligns the pointers
// behind them.
struct AEffect {
    int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // accumulating
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t reservedForHost; // the host's own object
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* vObject; // the plugin's own object
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing; // interleaved stereo when flags bit 31 is set
    // Fills the record up to its full size: 136 + 56 = 192 bytes.
    char future[56];
};

// Bits of AEffect::flags.
enum : int32_t {
    effFlagsHasEditor = 1,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    // Shifted as unsigned, since bit 31 is the sign bit; the constant is negative, so a masked
    // result must be compared with 0 for inequality, not with > 0.
    effFlagsInterleaved = int32_t(1u << 31), // this host's extension
};

// Dispatcher opcodes.
enum : int32_t {
    // Plugins built elsewhere switch on these numbers, so a value must not be changed or reused;
    // gaps are opcodes this list leaves out.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    // A value of 1 switches processing on, 0 off; sample rate and block size are set while it is
    // off.
    effMainsChanged = 12,
    // Here ptr is an ERect**: the plugin stores the address of its own rectangle there.
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    // The plugin stores the address of its own data through ptr and returns the size in bytes, so
    // the host copies the data and does not free it.
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effVendorSpecific = 50,
    effCanDo = 51,
    effIdle = 53,
    effEditSetPosition = 55,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    // Asked repeatedly: each answer is the next contained plugin's ID, with its name written to
    // ptr, and 0 ends the list.
    effShellGetNextPlugin = 70,
    effHostTempo = 65536, // this host's extension: step length in value, tempo in opt
};

// Host-callback opcodes.
enum : int32_t {
    audioMasterAutomate = 0,
    // A plugin may ask this from inside its main function, before it has returned its AEffect, so
    // effect can be null.
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterWantMidi = 6,
    // Answered with the address of a VstTimeInfo cast to intptr_t, or 0; value carries the flag
    // bits of the fields asked for.
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
};

// Answers of effGetPlugCategory.
enum : int32_t {
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

// Name buffers the plugin fills: effShellGetNextPlugin, effGetVendorString and the like.
constexpr size_t kVstNameBufferSize = 65;

enum : int32_t { kVstMidiType = 1, kVstSysExType = 6 };

// The common shape of events: the first 16 bytes mean the same in the MIDI and SysEx records, so
// type and deltaFrames can be read before the pointer is cast.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// At 48 bytes it is longer than a VstEvent, so copying a SysEx event as a VstEvent would lose
// sysexDump and resvd2.
struct VstMidiSysexEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    intptr_t resvd1;
    char* sysexDump;
    intptr_t resvd2;
};

// A block of events for effProcessEvents and audioMasterProcessEvents; events runs on past 2.
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    // More than two events need a larger allocation: 16 + 8 * 10 = 96 bytes for ten.
    VstEvent* events[2];
};

// A position or tempo counts only when its valid bit is set in flags. Example: 96000 samples at
// 48000 Hz and a constant 120 beats per minute are 2 seconds, so ppqPos is 4 quarter notes.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

// Bits of VstTimeInfo::flags.
enum : int32_t {
    // The low bits describe the transport and automation, and from 256 up they say which fields
    // are filled: playing with position and tempo is 2 + 512 + 1024 = 1538.
    kVstTransportChanged = 1,
    kVstTransportPlaying = 2,
    kVstTransportCycleActive = 4,
    kVstAutomationWriting = 64,
    kVstAutomationReading = 128,
    kVstNanosValid = 256,
    kVstPpqPosValid = 512,
    kVstTempoValid = 1024,
    kVstBarsValid = 2048,
    kVstCyclePosValid = 4096,
    kVstTimeSigValid = 8192,
    kVstSmpteValid = 16384,
    kVstClockValid = 32768,
};

struct VstPinProperties {
    char label[64];
    int32_t flags; // bit 0 active, bit 1 first of a stereo pair
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

enum : int32_t { kVstPinIsActive = 1, kVstPinIsStereo = 2 };

// The order is top, left, bottom, right, unlike the Windows RECT; the width is right - left.
struct ERect {
    int16_t top, left, bottom, right;
};

// The x86-64 layout plugins are compiled against.
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, reservedForHost) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, vObject) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, flags) == 12);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 40);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstEvents) == 32);

static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72);
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);
// Eight doubles and six 32-bit integers: 64 + 24 = 88, no padding.
static_assert(sizeof(VstTimeInfo) == 88);

static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(sizeof(ERect) == 8);
