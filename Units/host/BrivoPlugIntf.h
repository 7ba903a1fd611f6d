#pragma once
// The binary contract between the engine and a native plugin library: two abstract classes
// (one implemented on each side), the packed records that pass between them and the library's
// one export. Libraries built elsewhere depend on every offset and vtable slot below (System V
// x86-64: vptr at 0, one slot per virtual method in declaration order), so each is asserted.
// A virtual destructor takes two slots, so it is declared after the last slot, never among them.
#include <cstddef>
#include <cstdint>

#include "Units/audio/WAVTypes.h"
#include "platform/win/WinTypes.h"

using LongBool = int32_t;
using PWAV32FS = float*; // interleaved stereo frames of 32-bit floats
using PWAV32FM = float*;

// A MIDI short message; as a 32-bit integer Status is the low byte.
struct TMIDIOutMsg {
    uint8_t Status, Data1, Data2, Port;
};

#pragma pack(push, 1)

struct TTimeSigInfo {
    int32_t StepsPerBar;
    int32_t StepsPerBeat;
    int32_t PPQ;
};

struct TBrivoPlugInfo {
    int32_t SDKVersion; // 0 marks the oldest plugins
    const char* LongName;
    const char* ShortName;
    int32_t Flags;
    int32_t NumParams;
    int32_t DefPoly;
    int32_t NumOutCtrls;
    int32_t NumOutVoices;
    int32_t Reserved[30];
};
using PBrivoPlugInfo = TBrivoPlugInfo*;

// The capability bits of TBrivoPlugInfo.Flags that the engine reads.
enum : int32_t {
    PlugFlag_GenRender = 1 << 0,      // with bits 1, 2 and 6 clear: rendered whole through Gen_Render
    PlugFlag_Generator = 1 << 2,      // a generator of type 1 (with an instrument sheet)
    PlugFlag_WantNewTick = 1 << 5,
    PlugFlag_NoMixerOutput = 1 << 6,
    PlugFlag_MIDIOut = 1 << 14,
    PlugFlag_InsertTracksOnly = 1 << 16,
    PlugFlag_NoReleaseFade = 1 << 18,
    PlugFlag_EditorKeysFirst = 1 << 22,
    PlugFlag_SettingsSheet = 1 << 24,
};

struct TSampleInfo {
    int32_t Size; // the size the caller knows: sizeof(TSampleInfo), or 96 for the old form
    void* Data;
    int32_t Length;
    int32_t SolidLength;
    int32_t LoopStart; // -1 without loop
    int32_t LoopEnd;
    double SmpRateConv;
    int32_t NumRegions;
    float NumBeats;
    float Tempo;
    int32_t NumChans; // negative: keep the sample's own
    int32_t Format;   // negative: keep the sample's own
    int32_t Reserved[13];
};
using PSampleInfo = TSampleInfo*;
constexpr int32_t OldSampleInfoSize = 96;

struct TSampleRegion {
    int32_t SampleStart;
    int32_t SampleEnd;
    char Name[256];
    char Info[256];
    float Time;
    int32_t KeyNum;
    int32_t Reserved[4];
};
using PSampleRegion = TSampleRegion*;

struct TVoiceInfo {
    int32_t Length;
    int32_t Color;
    float Velocity;
    int32_t Flags;
    int32_t Reserved[8];
};

struct TIOBuffer {
    void* Buffer;
    uint32_t Flags;
};
using PIOBuffer = TIOBuffer*;

struct TLevelParams {
    float Pan, Vol, Pitch, FCut, FRes;
};
struct TVoiceParams {
    TLevelParams InitLevels;
    TLevelParams FinalLevels;
};
using PVoiceParams = TVoiceParams*;

// Declared for old plugins; the host does not use them.
struct TLevelParams_Old {
    int32_t Pan;
    float Vol;
    int32_t Pitch;
    float FCut, FRes;
};
struct TVoiceParams_Old {
    TLevelParams_Old InitLevels;
    TLevelParams_Old FinalLevels;
};

struct TNoteParamsItem {
    int32_t Time;   // ticks from the start of the time range
    int32_t Length; // ticks
    int32_t Pan;    // -64..64
    float Vol;      // 0..1
    int16_t Key;
    int16_t Color;
    int32_t Pitch;  // cents
    float FCut;     // -1..1
    float FRes;     // -1..1
};

// A header followed by Count notes: 20 + 32 * Count bytes.
struct TNotesParams {
    int32_t Target;
    int32_t Flags; // bit 0 delete the range's notes first, bit 1 into the time selection
    int32_t PatNum;
    int32_t ChanNum;
    int32_t Count;
    TNoteParamsItem NoteParams[];
};
using PNotesParams = TNotesParams*;
constexpr size_t NotesParamsSize(int32_t Count) { return sizeof(TNotesParams) + size_t(Count) * sizeof(TNoteParamsItem); }

struct TParamMenuEntry {
    char* Name;
    int32_t Flags;
};

struct TTrackNameInfo {
    char Name[256];
    char DisplayName[256];
    int32_t Color;
    int32_t Index;
};

#pragma pack(pop)

// A stream in the method order of the system's component-object stream (three reference
// methods, then Read, Write, Seek, ...); results are the system's HRESULT codes.
struct TStatStg;
class IStream {
public:
    virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT Read(void* Buffer, uint32_t Count, uint32_t* CountRead) = 0;
    virtual HRESULT Write(const void* Buffer, uint32_t Count, uint32_t* CountWritten) = 0;
    virtual HRESULT Seek(int64_t Move, uint32_t Origin, uint64_t* NewPosition) = 0;
    virtual HRESULT SetSize(uint64_t NewSize) = 0;
    virtual HRESULT CopyTo(IStream* Dest, uint64_t Count, uint64_t* CountRead, uint64_t* CountWritten) = 0;
    virtual HRESULT Commit(uint32_t Flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t Offset, uint64_t Count, uint32_t LockType) = 0;
    virtual HRESULT UnlockRegion(uint64_t Offset, uint64_t Count, uint32_t LockType) = 0;
    virtual HRESULT Stat(TStatStg* Stat, uint32_t StatFlag) = 0;
    virtual HRESULT Clone(IStream** Stream) = 0;
protected:
    ~IStream() = default; // freed through Release
};

// The plugin side. Host calls pass HostTag back as Sender.
class TBrivoPlug {
public:
    intptr_t HostTag = 0;
    PBrivoPlugInfo Info = nullptr;
    HWND EditorHandle = nullptr;
    LongBool MonoRender = 0;
    int32_t Reserved[32] = {};

    /* 0 */ virtual void DestroyObject() { delete this; }
    /* 1 */ virtual intptr_t Dispatcher(intptr_t ID, intptr_t Index, intptr_t Value) = 0;
    /* 2 */ virtual void Idle_Public() = 0;
    /* 3 */ virtual void SaveRestoreState(IStream* Stream, LongBool Save) = 0;
    // Name is a buffer of 261 characters: at most 260 and the terminator.
    /* 4 */ virtual void GetName(int32_t Section, int32_t Index, int32_t Value, char* Name) = 0;
    /* 5 */ virtual int32_t ProcessEvent(int32_t EventID, int32_t EventValue, int32_t Flags) = 0;
    /* 6 */ virtual int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) = 0;
    /* 7 */ virtual void Eff_Render(PWAV32FS SourceBuffer, PWAV32FS DestBuffer, int32_t Length) = 0;
    // Adds into DestBuffer; a Length of 0 or less on return means nothing was produced.
    /* 8 */ virtual void Gen_Render(PWAV32FS DestBuffer, int32_t& Length) = 0;
    // SetTag is the host's voice; the result is the plugin's voice handle, -1 for none.
    /* 9 */ virtual intptr_t TriggerVoice(PVoiceParams VoiceParams, intptr_t SetTag) = 0;
    /* 10 */ virtual void Voice_Release(intptr_t Handle) = 0;
    /* 11 */ virtual void Voice_Kill(intptr_t Handle) = 0;
    /* 12 */ virtual int32_t Voice_ProcessEvent(intptr_t Handle, int32_t EventID, int32_t EventValue, int32_t Flags) = 0;
    // 1 when the voice has ended; the plugin may lower Length.
    /* 13 */ virtual int32_t Voice_Render(intptr_t Handle, PWAV32FS DestBuffer, int32_t& Length) = 0;
    /* 14 */ virtual void NewTick() = 0;
    /* 15 */ virtual void MIDITick() = 0;
    // Setting Msg to -1 consumes the message.
    /* 16 */ virtual void MIDIIn(int32_t& Msg) = 0;
    /* 17 */ virtual void MsgIn(intptr_t Msg) = 0;
    /* 18 */ virtual int32_t OutputVoice_ProcessEvent(intptr_t Handle, int32_t EventID, int32_t EventValue, int32_t Flags) = 0;
    /* 19 */ virtual void OutputVoice_Kill(intptr_t Handle) = 0;

    virtual ~TBrivoPlug() = default;
};

// The host side; one object per process.
class TBrivoPlugHost {
public:
    int32_t HostVersion = 0;
    int32_t Flags = 0;
    uintptr_t AppHandle = 0;
    void* WaveTables[10] = {};
    void* TempBuffers[4] = {};
    int32_t Reserved[30] = {};

    /* 0 */ virtual intptr_t Dispatcher(intptr_t Sender, intptr_t ID, intptr_t Index, intptr_t Value) = 0;
    /* 1 */ virtual void OnParamChanged(intptr_t Sender, int32_t Index, int32_t Value) = 0;
    /* 2 */ virtual void OnHint(intptr_t Sender, const char* Text) = 0;
    /* 3 */ virtual void ComputeLRVol_Old(float& LVol, float& RVol, int32_t Pan, float Volume) = 0;
    /* 4 */ virtual void Voice_Release(intptr_t Sender) = 0;
    /* 5 */ virtual void Voice_Kill(intptr_t Sender, LongBool KillHandle) = 0;
    /* 6 */ virtual int32_t Voice_ProcessEvent(intptr_t Sender, intptr_t EventID, intptr_t EventValue, intptr_t Flags) = 0;
    /* 7 */ virtual void LockMix() = 0;
    /* 8 */ virtual void UnlockMix() = 0;
    /* 9 */ virtual void MIDIOut_Delayed(intptr_t Sender, intptr_t Msg) = 0;
    /* 10 */ virtual void MIDIOut(intptr_t Sender, intptr_t Msg) = 0;
    /* 11 */ virtual void AddWave_32FM_32FS_Ramp(void* SourceBuffer, void* DestBuffer, int32_t Length, float LVol, float RVol,
                                                 float& LastLVol, float& LastRVol) = 0;
    /* 12 */ virtual void AddWave_32FS_32FS_Ramp(void* SourceBuffer, void* DestBuffer, int32_t Length, float LVol, float RVol,
                                                 float& LastLVol, float& LastRVol) = 0;
    /* 13 */ virtual bool LoadSample(intptr_t& Handle, const char* FileName, TWaveFormatExtensible* NeededFormat, int32_t Flags) = 0;
    /* 14 */ virtual void* GetSampleData(intptr_t Handle, int32_t& Length) = 0;
    /* 15 */ virtual void CloseSample(intptr_t Handle) = 0;
    /* 16 */ virtual int32_t GetSongMixingTime() = 0;
    /* 17 */ virtual double GetSongMixingTime_A() = 0;
    /* 18 */ virtual double GetSongPlayingTime() = 0;
    /* 19 */ virtual void OnControllerChanged(intptr_t Sender, intptr_t Index, intptr_t Value) = 0;
    /* 20 */ virtual void* GetSendBuffer(intptr_t Num) = 0;
    /* 21 */ virtual void PlugMsg_Delayed(intptr_t Sender, intptr_t SetMsg) = 0;
    /* 22 */ virtual void PlugMsg_Kill(intptr_t Sender, intptr_t Msg) = 0;
    /* 23 */ virtual void GetSampleInfo(intptr_t Handle, PSampleInfo Info) = 0;
    /* 24 */ virtual void DistWave_32FM(int32_t DistType, int32_t DistThres, void* SourceBuffer, int32_t Length, float DryVol,
                                        float WetVol, float Mul) = 0;
    /* 25 */ virtual void* GetMixBuffer(int32_t Num) = 0;
    /* 26 */ virtual void* GetInsBuffer(intptr_t Sender, int32_t Ofs) = 0;
    /* 27 */ virtual bool PromptEdit(int32_t x, int32_t y, const char* SetCaption, char* s, int32_t& c) = 0;
    /* 28 */ virtual void SuspendOutput() = 0;
    /* 29 */ virtual void ResumeOutput() = 0;
    /* 30 */ virtual void GetSampleRegion(intptr_t Handle, int32_t RegionNum, PSampleRegion Region) = 0;
    /* 31 */ virtual void ComputeLRVol(float& LVol, float& RVol, float Pan, float Volume) = 0;
    /* 32 */ virtual void LockPlugin(intptr_t Sender) = 0;
    /* 33 */ virtual void UnlockPlugin(intptr_t Sender) = 0;
    /* 34 */ virtual void LockMix_Shared_Old() = 0;
    /* 35 */ virtual void UnlockMix_Shared_Old() = 0;
    /* 36 */ virtual void GetInBuffer(intptr_t Sender, intptr_t Index, PIOBuffer IBuffer) = 0;
    /* 37 */ virtual void GetOutBuffer(intptr_t Sender, intptr_t Index, PIOBuffer OBuffer) = 0;
    /* 38 */ virtual intptr_t TriggerOutputVoice(PVoiceParams VoiceParams, intptr_t SetIndex, intptr_t SetTag) = 0;
    /* 39 */ virtual void OutputVoice_Release(intptr_t Handle) = 0;
    /* 40 */ virtual void OutputVoice_Kill(intptr_t Handle) = 0;
    /* 41 */ virtual int32_t OutputVoice_ProcessEvent(intptr_t Handle, intptr_t EventID, intptr_t EventValue, intptr_t Flags) = 0;

    virtual ~TBrivoPlugHost() = default;
};

constexpr int32_t BrivoPlugSlotCount = 20;
constexpr int32_t BrivoPlugHostSlotCount = 42;

// The one export of a plugin library; nil when it cannot create a plugin.
using TCreatePlugInstance = TBrivoPlug* (*)(TBrivoPlugHost* SetPlugHost, intptr_t SetHostTag);
constexpr const char* CreatePlugInstanceName = "CreatePlugInstance";

static_assert(sizeof(void*) == 8, "only the x64 layout is built");
static_assert(sizeof(TMIDIOutMsg) == 4 && offsetof(TMIDIOutMsg, Data1) == 1 && offsetof(TMIDIOutMsg, Data2) == 2 &&
              offsetof(TMIDIOutMsg, Port) == 3);
static_assert(sizeof(TGUID) == 16 && offsetof(TGUID, D2) == 4 && offsetof(TGUID, D3) == 6 && offsetof(TGUID, D4) == 8);
static_assert(sizeof(TWaveFormatEx) == 18);
static_assert(offsetof(TWaveFormatEx, nChannels) == 2 && offsetof(TWaveFormatEx, nSamplesPerSec) == 4 &&
              offsetof(TWaveFormatEx, nAvgBytesPerSec) == 8 && offsetof(TWaveFormatEx, nBlockAlign) == 12 &&
              offsetof(TWaveFormatEx, wBitsPerSample) == 14 && offsetof(TWaveFormatEx, cbSize) == 16);
static_assert(sizeof(TWaveFormatExtensible) == 40);
static_assert(offsetof(TWaveFormatExtensible, wValidBitsPerSample) == 18 &&
              offsetof(TWaveFormatExtensible, dwChannelMask) == 20 && offsetof(TWaveFormatExtensible, SubFormat) == 24);
static_assert(sizeof(TTimeSigInfo) == 12 && offsetof(TTimeSigInfo, StepsPerBeat) == 4 && offsetof(TTimeSigInfo, PPQ) == 8);
static_assert(sizeof(TBrivoPlugInfo) == 160);
static_assert(offsetof(TBrivoPlugInfo, LongName) == 4 && offsetof(TBrivoPlugInfo, ShortName) == 12 &&
              offsetof(TBrivoPlugInfo, Flags) == 20 && offsetof(TBrivoPlugInfo, NumParams) == 24 &&
              offsetof(TBrivoPlugInfo, DefPoly) == 28 && offsetof(TBrivoPlugInfo, NumOutCtrls) == 32 &&
              offsetof(TBrivoPlugInfo, NumOutVoices) == 36 && offsetof(TBrivoPlugInfo, Reserved) == 40);
static_assert(sizeof(TSampleInfo) == 108);
static_assert(offsetof(TSampleInfo, Data) == 4 && offsetof(TSampleInfo, Length) == 12 &&
              offsetof(TSampleInfo, SolidLength) == 16 && offsetof(TSampleInfo, LoopStart) == 20 &&
              offsetof(TSampleInfo, LoopEnd) == 24 && offsetof(TSampleInfo, SmpRateConv) == 28 &&
              offsetof(TSampleInfo, NumRegions) == 36 && offsetof(TSampleInfo, NumBeats) == 40 &&
              offsetof(TSampleInfo, Tempo) == 44 && offsetof(TSampleInfo, NumChans) == 48 &&
              offsetof(TSampleInfo, Format) == 52 && offsetof(TSampleInfo, Reserved) == 56);
static_assert(sizeof(TSampleRegion) == 544);
static_assert(offsetof(TSampleRegion, SampleEnd) == 4 && offsetof(TSampleRegion, Name) == 8 &&
              offsetof(TSampleRegion, Info) == 264 && offsetof(TSampleRegion, Time) == 520 &&
              offsetof(TSampleRegion, KeyNum) == 524 && offsetof(TSampleRegion, Reserved) == 528);
static_assert(sizeof(TVoiceInfo) == 48);
static_assert(offsetof(TVoiceInfo, Color) == 4 && offsetof(TVoiceInfo, Velocity) == 8 &&
              offsetof(TVoiceInfo, Flags) == 12 && offsetof(TVoiceInfo, Reserved) == 16);
static_assert(sizeof(TIOBuffer) == 12 && offsetof(TIOBuffer, Flags) == 8);
static_assert(sizeof(TLevelParams) == 20 && offsetof(TLevelParams, Vol) == 4 && offsetof(TLevelParams, Pitch) == 8 &&
              offsetof(TLevelParams, FCut) == 12 && offsetof(TLevelParams, FRes) == 16);
static_assert(sizeof(TVoiceParams) == 40 && offsetof(TVoiceParams, FinalLevels) == 20);
static_assert(sizeof(TLevelParams_Old) == 20 && offsetof(TLevelParams_Old, Vol) == 4 &&
              offsetof(TLevelParams_Old, Pitch) == 8 && offsetof(TLevelParams_Old, FCut) == 12 &&
              offsetof(TLevelParams_Old, FRes) == 16);
static_assert(sizeof(TVoiceParams_Old) == 40 && offsetof(TVoiceParams_Old, FinalLevels) == 20);
static_assert(sizeof(TNoteParamsItem) == 32);
static_assert(offsetof(TNoteParamsItem, Length) == 4 && offsetof(TNoteParamsItem, Pan) == 8 &&
              offsetof(TNoteParamsItem, Vol) == 12 && offsetof(TNoteParamsItem, Key) == 16 &&
              offsetof(TNoteParamsItem, Color) == 18 && offsetof(TNoteParamsItem, Pitch) == 20 &&
              offsetof(TNoteParamsItem, FCut) == 24 && offsetof(TNoteParamsItem, FRes) == 28);
static_assert(sizeof(TNotesParams) == 20 && offsetof(TNotesParams, Flags) == 4 && offsetof(TNotesParams, PatNum) == 8 &&
              offsetof(TNotesParams, ChanNum) == 12 && offsetof(TNotesParams, Count) == 16 &&
              offsetof(TNotesParams, NoteParams) == 20 && NotesParamsSize(3) == 20 + 3 * 32);
static_assert(sizeof(TParamMenuEntry) == 12 && offsetof(TParamMenuEntry, Flags) == 8);
static_assert(sizeof(TTrackNameInfo) == 520);
static_assert(offsetof(TTrackNameInfo, DisplayName) == 256 && offsetof(TTrackNameInfo, Color) == 512 &&
              offsetof(TTrackNameInfo, Index) == 516);

// The two classes are not standard-layout (they have a vptr), which offsetof accepts with a
// warning; their field offsets are what the other side of the contract reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TBrivoPlug, HostTag) == 8 && offsetof(TBrivoPlug, Info) == 16 &&
              offsetof(TBrivoPlug, EditorHandle) == 24 && offsetof(TBrivoPlug, MonoRender) == 32 &&
              offsetof(TBrivoPlug, Reserved) == 36 && offsetof(TBrivoPlug, Reserved) + sizeof(TBrivoPlug::Reserved) == 164);
static_assert(offsetof(TBrivoPlugHost, HostVersion) == 8 && offsetof(TBrivoPlugHost, Flags) == 12 &&
              offsetof(TBrivoPlugHost, AppHandle) == 16 && offsetof(TBrivoPlugHost, WaveTables) == 24 &&
              offsetof(TBrivoPlugHost, TempBuffers) == 104 && offsetof(TBrivoPlugHost, Reserved) == 136 &&
              offsetof(TBrivoPlugHost, Reserved) + sizeof(TBrivoPlugHost::Reserved) == 256);
#pragma GCC diagnostic pop
