#pragma once
// After the system reports a device change, the MIDI device lists are checked three times on
// a timer, each time only once the program is ready for it. GUI thread.
#include <cstdint>

#include "platform/win/Messages.h"

class TMIDIDeviceLinks {
public:
    virtual ~TMIDIDeviceLinks() = default;
    // No load, save or modal window is under way.
    virtual bool ProgramReady() = 0;
    virtual bool ShuttingDown() = 0;
    // Compares the device lists with the system's and rescans them when they changed.
    virtual void CheckMIDIDevices() = 0;
};

inline constexpr int32_t MIDIDeviceChecks = 3;
inline constexpr UINT MIDIRefreshInterval = 1000;  // ms

class TMIDIDeviceCheck {
public:
    explicit TMIDIDeviceCheck(TMIDIDeviceLinks& Links);
    ~TMIDIDeviceCheck();
    TMIDIDeviceCheck(const TMIDIDeviceCheck&) = delete;
    TMIDIDeviceCheck& operator=(const TMIDIDeviceCheck&) = delete;

    // The system's device-change message.
    void ScheduleMIDIDeviceCheck();
    void MIDIRefreshTimerTimer();

    int32_t MIDIRefreshCount = 0;

private:
    TMIDIDeviceLinks& FLinks;
    HWND FWnd;
};
