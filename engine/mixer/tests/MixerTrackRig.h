/*
 * Gives tests a real track table whose calls to its surroundings end in a recorder. The links
 * answer questions about channels from vectors the test fills, and note several of the
 * notifications as text in Calls, so a test can compare them as strings. The rig creates and
 * resets the tracks and then empties both logs, so that a test finds only its own entries. The
 * routing helpers change send flags and levels alone; a test that needs the mix order or the route
 * items calls RebuildMixerRouting itself.
 */
#pragma once
// The mixer track table over plugin slots and fresh mixing resources, with recording links.
#include "PluginSlotRig.h"
#include "engine/mixer/MixerTracks.h"

#include <map>
#include <string>
#include <vector>

// The channel vectors run in parallel. Targets sets the channel count, and Routed and ChannelSel
// must be filled to the same length before they are asked about, as the indexing is unchecked.
class TRecordingMixerTrackLinks : public TMixerTrackLinks {
public:
    void RefreshStrip(int32_t Track) override { Calls.push_back("RefreshStrip " + std::to_string(Track)); }
    void UpdateAll() override { Calls.push_back("UpdateAll"); }
    void TracksChangedOnControllers() override { Calls.push_back("TracksChangedOnControllers"); }
    int32_t ChannelCount() override { return int32_t(Targets.size()); }
    int32_t ChannelTargetFXTrack(int32_t C) override { return Targets[size_t(C)]; }
    void SetChannelTargetFXTrack(int32_t C, int32_t T) override { Targets[size_t(C)] = T; }
    bool ChannelRoutedToMixer(int32_t C) override { return Routed[size_t(C)]; }
    bool ChannelSelected(int32_t C) override { return ChannelSel[size_t(C)]; }
    void SetChannelSelected(int32_t C, bool V) override { ChannelSel[size_t(C)] = V; }
    void RouteChannelToFXTrack(int32_t C, int32_t T) override { Targets[size_t(C)] = T; }
    // Map is indexed by the old track number: with Map[3] == 5, a voice on track 3 moves to 5.
    // Entries in VoiceTracks must be valid indices into it.
    void MapVoiceFXTracks(const int32_t* Map) override
    {
        for (int32_t& T : VoiceTracks)
            T = Map[T];
    }
    void RenumberStoredEventIDs(const std::function<void(int32_t&, int32_t&)>& Renumber) override
    {
        // Bound by reference, so Renumber changes the stored pairs in place.
        for (auto& [ID, Value] : StoredEvents)
            Renumber(ID, Value);
    }
    int32_t OutputDeviceKind() override { return DeviceKind; }
    void ReacquireAudioDevice() override { Calls.push_back("ReacquireAudioDevice"); }
    void ApplyDeviceBufferLength(bool) override { Calls.push_back("ApplyDeviceBufferLength"); }
    void ApplyMainVolumeRamp(float* Buffer) override { MainVolumeBuffers.push_back(Buffer); }
    void SetFXTrackArmed(int32_t Track, bool Armed) override
    {
        Calls.push_back((Armed ? "Arm " : "Disarm ") + std::to_string(Track));
    }

    std::vector<std::string> Calls;
    std::vector<int32_t> Targets;
    std::vector<bool> Routed, ChannelSel;
    std::vector<int32_t> VoiceTracks;
    std::vector<std::pair<int32_t, int32_t>> StoredEvents;  // ID, value
    int32_t DeviceKind = -1;
    std::vector<float*> MainVolumeBuffers;
};

struct TMixerTrackRig : TPluginSlotRig {
    TMixerTrackRig()
    {
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        Rig.Posts.DebugLog.clear();
        TrackLinks.Calls.clear();
    }

    // Every send off, for tests that lay out their own routing.
    void ClearSends()
    {
        for (int32_t S = 0; S < FXTrackCount; ++S)
            for (TFXRouteSend& Send : Mixer.Track(S).RouteSends)
                Send.Active = false;
    }
    // S is the source and D the destination, which is also the index into the source's sends.
    void Send(int32_t S, int32_t D, int32_t Level = FXUnityLevel)
    {
        Mixer.Track(S).RouteSends[size_t(D)].Active = true;
        Mixer.Track(S).RouteSends[size_t(D)].Vol_I = Level;
    }
    // A copy, so a later rebuild does not alter an order already taken.
    std::vector<int32_t> Order() const
    {
        return std::vector<int32_t>(Mixer.MixProcessOrder, Mixer.MixProcessOrder + MixOrderLength);
    }
    // Returns -1 when the track is not in the order.
    static int32_t PositionIn(const std::vector<int32_t>& Order, int32_t Track)
    {
        for (size_t I = 0; I < Order.size(); ++I)
            if (Order[I] == Track)
                return int32_t(I);
        return -1;
    }

    // Declared before Mixer, which is constructed with a reference to it.
    TRecordingMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Hosting, TrackLinks};
};
