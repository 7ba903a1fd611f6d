#pragma once
// One open system MIDI input: the driver's thread stamps what arrives into a fixed ring and
// wakes the GUI thread with a message to a hidden window; the GUI thread drains the ring with
// GetMIDIEvent. A SysEx comes as pieces of up to SysExBufferSize bytes, one event each.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MIDIPorts.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinTypes.h"

constexpr UINT MIDIDataMsg = 1357;
constexpr UINT MIDIOverflowMsg = 1358;

class EMIDIInputError : public Exception { using Exception::Exception; };

enum MIDIInputState : int32_t { misOpen, misClosed, misCreating, misDestroying };

// A SysEx buffer: what the driver recorded into it.
struct TMIDISysExBuffer {
    uint32_t Recorded = 0;
    uint8_t Data[1024];
};

struct TMIDIInItem {
    uint32_t TimeStamp = 0;
    uint32_t Data = 0;                    // packed short message, or 0xF0
    TMIDISysExBuffer* SysExHdr = nullptr;  // a SysEx slot's buffer
};

using TMIDISysEx = std::vector<uint8_t>;

struct TMIDIInEvent {
    uint32_t TimeStamp = 0;
    uint32_t Data = 0;
    TMIDISysEx SysEx;
};

class TMIDIInput;
using TMIDIInputNotify = std::function<void(TMIDIInput& Sender)>;
// Driver thread, before the slot is published: neither allocate nor lock.
using TMIDIInputCallback = std::function<void(TMIDIInItem& Item)>;

class TMIDIInput {
public:
    static constexpr int32_t EventBufferCount = 1024;
    static constexpr int32_t SysExBufferCount = 32;
    static constexpr int32_t SysExBufferSize = int32_t(sizeof(TMIDISysExBuffer::Data));

    TMIDIInput();
    ~TMIDIInput();
    TMIDIInput(const TMIDIInput&) = delete;
    TMIDIInput& operator=(const TMIDIInput&) = delete;

    int32_t Open();
    int32_t Close();
    int32_t Start();
    int32_t Stop();
    // GUI thread: false when the ring is empty.
    bool GetMIDIEvent(TMIDIInEvent& Event);
    void PostInputMessage();

    static std::string GetErrorText(MMRESULT Code);
    // The driver's entry (public for feeding buffers the system may return empty).
    static void MIDIInProc(void* Instance, uint32_t Time, uint32_t Data, const uint8_t* SysEx, size_t Length);

    void SetDeviceID(int32_t Value);
    int32_t DeviceID() const { return FDeviceID; }
    void SetProductName(const std::string& Value);
    const std::string& ProductName() const { return FProductName; }
    HWND Handle() const { return FHandle; }
    const TMIDIIn* MIDIHandle() const { return FMIDIHandle.get(); }
    uint32_t DriverVersion() const { return FDriverVersion; }
    int32_t MID() const { return FMID; }
    int32_t PID() const { return FPID; }
    int32_t Numdevs() const { return FNumdevs; }
    MIDIInputState State() const { return FState; }
    int32_t Error() const { return FError; }

    TMIDIInputNotify OnMIDIInput, OnMIDIOverflow;
    TMIDIInputCallback MIDIInputCallback;
    std::string ErrorString;
    void* Tag = nullptr;  // the device that owns the port
    std::atomic<bool> MIDIDataMsgSent{false}, MIDIOFMsgSent{false};

private:
    LRESULT WndProc(UINT Msg);
    void AllocBuffers();
    void FreeBuffers();
    bool RingFull();
    void Overflowed();
    void Push(uint32_t Time, uint32_t Data, TMIDISysExBuffer* SysEx);
    void Received(uint32_t Time, uint32_t Data, const uint8_t* SysEx, size_t Length);
    void ReceivedSysEx(uint32_t Time, const uint8_t* SysEx, size_t Length);
    void TakeSysEx(TMIDIInItem& Item, TMIDIInEvent& Event);

    HWND FHandle = nullptr;
    int32_t FDeviceID = 0;
    int32_t FNumdevs = 0;
    std::unique_ptr<TMIDIIn> FMIDIHandle;
    MIDIInputState FState = misCreating;
    int32_t FError = 0;
    uint32_t FDriverVersion = 0;
    std::string FProductName;
    int32_t FMID = 0, FPID = 0;

    std::vector<TMIDIInItem> EventFIFO;
    std::atomic<int32_t> EventRead{0}, EventWrite{0};
    std::vector<std::unique_ptr<TMIDISysExBuffer>> SysExBuffers;
    // Buffers queued at the driver: the GUI thread hands them back, the driver's thread takes.
    std::vector<TMIDISysExBuffer*> FQueued;
    std::atomic<int32_t> FQueuedRead{0}, FQueuedWrite{0};
};
