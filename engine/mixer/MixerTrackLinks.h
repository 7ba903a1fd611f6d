#pragma once
// What the mixer track table calls of parts built elsewhere: the mixer window, controller
// surfaces, channels, voices, the stored events of the project, the output devices, delay
// compensation, recording and the project browser. The defaults do nothing, or the least that
// keeps a headless engine working.
#include <cstdint>
#include <functional>

// Kinds of output device.
enum : int32_t { NoOutputDevice = -1, DirectSoundDevice = 0, ASIODevice = 1, PluginOutputDevice = 2 };

class TMixerTrackLinks {
public:
    virtual ~TMixerTrackLinks() = default;

    // The mixer window.
    virtual void RefreshStrip(int32_t /*Track*/) {}
    virtual void RefreshMixerControls() {}  // every strip and the shared panel
    virtual void RepaintCables() {}
    virtual void RepaintSlotList(int32_t /*Track*/) {}
    // A slot's name, colour or editor changed: its row and buttons show it again.
    virtual void RefreshSlotButtons(int32_t /*Track*/, int32_t /*Slot*/) {}
    virtual void UpdateAll() {}  // the window rebuilt
    virtual void UpdateMixerControls() {}  // each display frame: the meters
    virtual void ScrollToTrack(int32_t /*Track*/) {}
    virtual void TracksChangedOnControllers() {}

    // Channels. A channel routed to the mixer plays into its target track.
    virtual int32_t ChannelCount() { return 0; }
    virtual int32_t ChannelTargetFXTrack(int32_t /*Channel*/) { return 0; }
    // Straight into the model, for renumbering.
    virtual void SetChannelTargetFXTrack(int32_t /*Channel*/, int32_t /*Track*/) {}
    virtual bool ChannelRoutedToMixer(int32_t /*Channel*/) { return false; }
    virtual bool ChannelSelected(int32_t /*Channel*/) { return false; }
    virtual void SetChannelSelected(int32_t /*Channel*/, bool) {}
    // Through the channel's mixer-track event; an unused track is named after the channel.
    virtual void RouteChannelToFXTrack(int32_t /*Channel*/, int32_t /*Track*/) {}
    virtual void ClearChannelFilter() {}
    virtual void RefreshChannelControls() {}
    virtual int32_t MetronomeTargetFXTrack() { return -1; }

    // Voices playing now: Map[old track] is the new one.
    virtual void MapVoiceFXTracks(const int32_t* /*Map*/) {}
    // Every stored event and ID of the project (events, links, undo, clipboards), each handed
    // to Renumber with its value.
    virtual void RenumberStoredEventIDs(const std::function<void(int32_t& ID, int32_t& Value)>& /*Renumber*/) {}

    // Output devices: the kind (-1 none, 0 DirectSound, 1 ASIO, 2 the plugin device), release
    // and reacquire, the buffer set-up that re-installs the device's track hooks and ends with
    // RefreshRouteTables, the main volume on the master's output, the ASIO track lists.
    virtual int32_t OutputDeviceKind() { return -1; }
    virtual void ReacquireAudioDevice() {}
    virtual void ApplyDeviceBufferLength(bool /*KeepBuffers*/) {}
    virtual void ApplyMainVolumeRamp(float* /*MasterBuffer*/) {}
    virtual void ClearASIOTrackLists() {}

    virtual void UpdateFXTrackDelays() {}
    virtual void SetFXTrackArmed(int32_t /*Track*/, bool /*Armed*/) {}
    virtual void LockProjectBrowser(bool /*Locked*/) {}
};
