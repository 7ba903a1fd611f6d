#pragma once
// The system's MIDI ports in the manner of the Windows multimedia calls: listed by index with
// names and capabilities, opened by index, result codes with texts, short and long messages.
// Under it a backend: the ALSA sequencer unless another is installed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/midi/MIDIBackend.h"
#include "platform/midi/MIDIPortNames.h"
#include "platform/midi/MIDIRing.h"
#include "platform/win/PICriticalSection.h"
#include "platform/win/TimerQueues.h"
#include "platform/win/WinTypes.h"

using MMRESULT = uint32_t;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_NOTREADY = 67;
constexpr MMRESULT MIDIERR_NODEVICE = 68;

// Output -1: the mapper, which accepts everything and sends nothing.
constexpr int32_t MIDI_MAPPER = -1;

// An output's technology.
constexpr uint16_t MOD_MIDIPORT = 1;
constexpr uint16_t MOD_SYNTH = 2;
constexpr uint16_t MOD_MAPPER = 5;
constexpr uint16_t MOD_SWSYNTH = 7;

// Posted to the window SetMIDIDeviceChangeWindow names when a port comes or goes.
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr WPARAM DBT_DEVNODES_CHANGED = 7;

struct TMIDIPortCaps {
    uint16_t MID = 0;
    uint16_t PID = 0;
    uint32_t DriverVersion = 0;
    std::u16string Name;
    uint16_t Technology = 0;  // outputs only
    uint16_t Voices = 0;
    uint16_t Notes = 0;
    uint16_t ChannelMask = 0;
    uint32_t Support = 0;
};

// Lists the ports afresh; Caps and Open read that list.
uint32_t MIDIInCount();
MMRESULT MIDIInCaps(uint32_t Index, TMIDIPortCaps& Caps);
uint32_t MIDIOutCount();
MMRESULT MIDIOutCaps(int32_t Index, TMIDIPortCaps& Caps);
// False for a code that has no text.
bool MIDIErrorText(MMRESULT Code, std::string& Text);

// Replaces the system's backend (the ALSA sequencer by default); no port may be open. A backend
// that does not start lists no ports and logs one line.
void UseMIDIBackend(std::unique_ptr<TMIDIBackend> Backend);
void SetMIDIPortAliases(TMIDIPortAliases Aliases);
void SetMIDIDeviceChangeWindow(HWND Wnd);
// Where the layer's lines go (standard error unless set).
void SetMIDILog(void (*Log)(const std::string& Line));

// Called on the backend's thread with each message, stamped with timeGetTime: a short message
// packed (status in the low byte) with SysEx null, or a whole SysEx with Data 0xF0. Never the
// timing clock or active sensing. Must neither allocate nor lock.
using TMIDIInProc = void (*)(void* Instance, uint32_t Time, uint32_t Data, const uint8_t* SysEx, size_t Length);

class TMIDIIn : private TMIDIBackendSink {
public:
    static MMRESULT Open(uint32_t Index, TMIDIInProc Proc, void* Instance, std::unique_ptr<TMIDIIn>& Port);
    ~TMIDIIn();  // no call of the proc is running or comes afterwards
    TMIDIIn(const TMIDIIn&) = delete;
    TMIDIIn& operator=(const TMIDIIn&) = delete;

    // Messages reach the proc only between Start and Stop.
    MMRESULT Start();
    MMRESULT Stop();

    // The stamp's clock. Tests whose window core runs a virtual clock (which locks) set their own.
    static inline uint32_t (*Clock)() = timeGetTime;

private:
    TMIDIIn(TMIDIInProc Proc, void* Instance);
    void Received(const uint8_t* Bytes, size_t Length) noexcept override;
    TMIDIInProc FProc;
    void* FInstance;
    std::atomic<bool> FStarted{false};
    std::unique_ptr<TMIDIBackendInput> FInput;
};

class TMIDIOut {
public:
    static MMRESULT Open(int32_t Index, std::unique_ptr<TMIDIOut>& Port);
    ~TMIDIOut();  // sends what is queued first
    TMIDIOut(const TMIDIOut&) = delete;
    TMIDIOut& operator=(const TMIDIOut&) = delete;

    // Any thread but a real-time one: a sender may wait for the port (its lock where the
    // system needs one, or room on the way).
    MMRESULT ShortMsg(uint32_t Packed);
    MMRESULT LongMsg(const uint8_t* Bytes, size_t Length);

    // Real-time threads: the sender thread sends it soon, in order. Never blocks, allocates or
    // locks; false when the port's queue is full (the message is dropped and counted).
    bool QueueShortMsg(uint32_t Packed) noexcept;
    bool QueueLongMsg(const uint8_t* Bytes, size_t Length) noexcept;
    uint64_t Dropped() const { return FDropped.load(); }

    // The sender thread's part: sends what is queued.
    void SendQueued();

private:
    TMIDIOut();
    MMRESULT Send(const uint8_t* Bytes, size_t Length);
    TPICriticalSection FLock;
    std::unique_ptr<TMIDIBackendOutput> FOutput;  // null: the mapper
    TMIDIRing FQueue{1 << 18};
    std::atomic<uint64_t> FDropped{0};
};
