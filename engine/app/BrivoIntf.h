#pragma once
// What a host program sees of the engine: the record it fills and passes to
// CreateBrivoInstance, and the two faces of the instance it gets back (8-bit and UTF-16 texts).
// Both are binary layouts shared with hosts built apart from the engine: the virtual
// operations stay in this order and the fields at these offsets.
#include <cstddef>
#include <cstdint>

#include "Units/host/BrivoPlugIntf.h"
#include "platform/win/WinTypes.h"

// Flags of the host record; other bits are ignored.
constexpr uint32_t hfHosted = 1 << 0;
constexpr uint32_t hfPluginMode = 1 << 1;
constexpr uint32_t hfNoSplash = 1 << 2;
constexpr uint32_t hfNoStartSound = 1 << 3;

constexpr int32_t HostNotifyExitCode = 2;

// Results of CreateBrivoInstance.
constexpr int32_t BrivoStarted = 0;
constexpr int32_t BrivoRefused = 1;    // processor too old, or a set-up action ran instead
constexpr int32_t BrivoUsageError = 2; // the host's own: a bad command line
constexpr int32_t BrivoAlreadyRunning = 3;
constexpr int32_t BrivoWrongVersion = 4;

// Filled by the host and kept alive while the instance lives; the engine never frees it. The
// callbacks are called with the record itself as the object.
class TEngineHostRecord {
public:
    // ID 0: the channel list changed; ID 1: the main window was shown (Value 1) or hidden (0);
    // ID 2 (standalone): the program ends with exit code Value (a render it was asked for failed).
    virtual void HostNotify(int32_t ID, int32_t Index, int32_t Value) = 0;
    // A packed short MIDI message (port in the high byte) at a sample offset of the block.
    virtual void HostMIDIOut(int32_t Msg, int32_t Offset) = 0;

    int32_t Version = 0;
    uint32_t Flags = 0;
    HWND HostWindow = nullptr;
    const char* HostName = nullptr;
    const char* AudioDeviceName = nullptr;
    const char* MIDIPortName = nullptr;

protected:
    ~TEngineHostRecord() = default;
};

// The 8-bit face, the object the host holds.
class TBrivoComInstance {
public:
    virtual void DestroyObject() = 0;
    virtual int32_t Dispatcher(int32_t ID, int32_t Index, int32_t Value) = 0;
    virtual void Idle() = 0;
    virtual bool ShowMainWindow(int32_t Value) = 0;
    virtual bool OpenProject(const char* FileName, int32_t Flags) = 0;
    virtual void SaveRestoreState(IStream*& Stream, int32_t Save) = 0;
    virtual bool RenderAs(const char* FileName, int32_t Flags) = 0;
    virtual int32_t RemoteControl(int32_t ControlID, int32_t ControlValue, int32_t Flags) = 0;
    virtual void GetName(int32_t Section, int32_t Index, int32_t Value, char* Name) = 0;
    virtual void MIDIOut(int32_t Msg) = 0;
    virtual void SetPlaying(int32_t Playing) = 0;
    virtual void SetSongMixingTime_A(double Time, int32_t Playing, int32_t Flags) = 0;
    virtual void SetTempo(float Value) = 0;
    virtual void VSTi_Render(int32_t Length) = 0;
    virtual void VSTi_Render_Start(void* DestBuffers, double SysTime, int32_t Length, int32_t Flags) = 0;
    virtual void VSTi_Render_End() = 0;
    virtual void LockMix() = 0;
    virtual void UnlockMix() = 0;
    virtual bool SaveProject(const char* FileName, int32_t Flags) = 0;

    uint8_t MIDIChanMap[16] = {}; // not read by the engine

protected:
    ~TBrivoComInstance() = default; // freed by DestroyObject
};

// The UTF-16 face; its truth values are -1 and 0.
class TBrivoComInstanceW {
public:
    virtual void DestroyObject() = 0;
    virtual int32_t Dispatcher(int32_t ID, int32_t Index, int32_t Value) = 0;
    virtual void Idle() = 0;
    virtual int32_t ShowMainWindow(int32_t Value) = 0;
    virtual int32_t OpenProject(const char16_t* FileName, int32_t Flags) = 0;
    virtual void SaveRestoreState(IStream*& Stream, int32_t Save) = 0;
    virtual int32_t RenderAs(const char16_t* FileName, int32_t Flags) = 0;
    virtual int32_t RemoteControl(int32_t ControlID, int32_t ControlValue, int32_t Flags) = 0;
    virtual void GetName(int32_t Section, int32_t Index, int32_t Value, char16_t* Name) = 0;
    virtual void MIDIOut(int32_t Msg) = 0;
    virtual void SetPlaying(int32_t Playing) = 0;
    virtual void SetSongMixingTime_A(double Time, int32_t Playing, int32_t Flags) = 0;
    virtual void SetTempo(float Value) = 0;
    virtual void VSTi_Render(int32_t Length) = 0;
    virtual void VSTi_Render_Start(void* DestBuffers, double SysTime, int32_t Length, int32_t Flags) = 0;
    virtual void VSTi_Render_End() = 0;
    virtual void LockMix() = 0;
    virtual void UnlockMix() = 0;
    virtual int32_t SaveProject(const char16_t* FileName, int32_t Flags) = 0;

    uint8_t MIDIChanMap[16] = {};

protected:
    ~TBrivoComInstanceW() = default;
};

// The x64 layouts: the table pointer first, then the fields.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TEngineHostRecord, Version) == 8);
static_assert(offsetof(TEngineHostRecord, Flags) == 12);
static_assert(offsetof(TEngineHostRecord, HostWindow) == 16);
static_assert(offsetof(TEngineHostRecord, HostName) == 24);
static_assert(offsetof(TEngineHostRecord, AudioDeviceName) == 32);
static_assert(offsetof(TEngineHostRecord, MIDIPortName) == 40);
static_assert(sizeof(TEngineHostRecord) == 48);
static_assert(offsetof(TBrivoComInstance, MIDIChanMap) == 8);
static_assert(sizeof(TBrivoComInstance) == 24);
static_assert(offsetof(TBrivoComInstanceW, MIDIChanMap) == 8);
static_assert(sizeof(TBrivoComInstanceW) == 24);
#pragma GCC diagnostic pop

// The library's one export (engine/library); the function itself is StartBrivoInstance.
using TCreateBrivoInstance = int32_t (*)(TEngineHostRecord* Host, TBrivoComInstance** Instance);
