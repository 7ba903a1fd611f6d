#pragma once
// The output device when the engine runs inside a host as a plugin: the host's stereo output
// pairs, which mixer tracks are routed to; tracks of one pair are summed, and the last of them
// writes the sum (with the main volume) into the host's buffer. The host sets its pair count,
// layout and block length before the device is opened, and points the tracks' write pointers
// at its buffers for each block.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TAudioOutput;
class TMixerTracks;

// The shortest mix buffer, whatever the host's block.
constexpr int32_t MinPluginMixBufferLength = 256;

class TPluginDevice {
public:
    TPluginDevice(TAudioOutput& Output, TMixerTracks& Mixer) : Output(Output), Mixer(Mixer) {}

    // GUI thread.
    bool LinkPluginOutput(std::string& ErrorText);
    void SetPluginOutputLength();
    void SetupPluginOutputHooks();
    // Under the mixer lock.
    void SetPluginOutputActive(bool Active) { PluginOutputActive.store(Active, std::memory_order_release); }

    TAudioOutput& Output;
    TMixerTracks& Mixer;
    int32_t HostOutputCount = 1;
    bool HostInterleaved = true;
    int32_t HostBlockLength = 512;
    int32_t OutputLatency = 0;  // samples; with it the host's block times are used
    std::atomic<bool> PluginOutputActive{false};
    std::vector<int32_t> UnusedHostOutputs;  // buffer numbers (pair x 2) no track writes

private:
    void PluginOutputHook(int32_t TrackNum);
};
