#pragma once
// Feedback to the controller devices with an output: the kinds of change collected between two
// refresh ticks and delivered to each device as one refresh, and the broadcasts that go out at
// once. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

class TMIDIInDevice;

enum : uint32_t {
    crfFXTrack = 0x001,   // the current mixer track
    crfMixer = 0x002,     // the mixer's contents
    crfTracks = 0x004,    // one or all mixer tracks
    crfMappings = 0x010,  // controller mappings
    crfChannel = 0x020,   // the selected channel
    crfPatterns = 0x040,  // the pattern list
    crfState = 0x100,     // transport, focus, snap and option states
};

class TControllerNotifications {
public:
    // Devices: the initialized devices' list, which the device lists swap in and out.
    explicit TControllerNotifications(const std::vector<TMIDIInDevice*>& Devices) : FDevices(Devices) {}

    // -1: every track.
    void NotifyControllersTrackChanged(int32_t Track);
    void NotifyControllersAllChanged();
    void NotifyControllersFXTrackChanged() { ControllerRefreshFlags |= crfFXTrack; }
    void NotifyControllersMappingChanged() { ControllerRefreshFlags |= crfMappings; }
    void NotifyControllersChannelChanged() { ControllerRefreshFlags |= crfChannel; }
    void NotifyControllersPatternsChanged() { ControllerRefreshFlags |= crfPatterns; }
    void NotifyControllersStateChanged() { ControllerRefreshFlags |= crfState; }

    // The refresh tick's part: the collected kinds as one refresh, then each device's idle call.
    void FlushControllerRefresh();
    void IdleControllerDevices();
    // Only while a device asked for meters.
    void UpdateControllerMeters();
    void UpdateControllerBeat(int32_t Beat);
    void UpdateControllerLiveMode(int32_t FirstTrack, int32_t LastTrack);
    void UpdateControllerSongPos();
    void NotifyControllersWaiting();
    // Shown on each device's display for a second.
    void SendControllerText(const std::string& Text);

    uint32_t ControllerRefreshFlags = 0;
    // A device's request for meters on every refresh tick, withdrawn as the devices end.
    bool MetersWanted = false;

private:
    template <class TCall>
    void Broadcast(TCall Call);

    const std::vector<TMIDIInDevice*>& FDevices;
};
