/*
 * Lets a test choose, object by object, whether a request from the output management does real
 * work or is merely noted. Every call looks at its pointer anew, so an object can be attached or
 * detached between calls. A forwarded call skips the recording base, so its effect has to be read
 * from the object itself.
 */
#pragma once
// The output management's links with the callback output, the plugin device and the mixer
// routing wired in as the engine wires them; each part left unset is only recorded.
#include "engine/mixer/ASIOOutput.h"
#include "engine/mixer/AudioOutputLinks.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginDevice.h"

class TDeviceOutputLinks : public TRecordingAudioOutputLinks {
public:
    void EnumerateAsioDevices(std::vector<TOutputBoxItem>& Box, std::vector<TOutputInfo>& List) override
    {
        // With no callback output both lists stay as the caller passed them, and nothing is
        // recorded.
        if (ASIO)
            ASIO->EnumerateAsioDevices(Box, List);
    }
    bool OpenASIO(const TOutputInfo& Device, std::string& ErrorText) override
    {
        return ASIO ? ASIO->OpenASIO(Device, ErrorText) : TRecordingAudioOutputLinks::OpenASIO(Device, ErrorText);
    }
    void StartASIO() override { ASIO ? ASIO->StartASIO() : TRecordingAudioOutputLinks::StartASIO(); }
    void CloseASIO() override { ASIO ? ASIO->CloseASIO() : TRecordingAudioOutputLinks::CloseASIO(); }
    void SetupASIOBuffers(bool KeepBuffers) override
    {
        ASIO ? ASIO->SetupASIOBuffers(KeepBuffers) : TRecordingAudioOutputLinks::SetupASIOBuffers(KeepBuffers);
    }
    // The null test comes first and protects the member access; with no callback output the answer
    // is false.
    bool ASIORendersInBufferSwitch() override { return ASIO && ASIO->ASIORenderInCallback; }
    void SilenceASIOBuffers() override { ASIO ? ASIO->SilenceASIOOutputs() : TRecordingAudioOutputLinks::SilenceASIOBuffers(); }
    void RebuildMixerRouting() override
    {
        Mixer ? Mixer->RebuildMixerRouting() : TRecordingAudioOutputLinks::RebuildMixerRouting();
    }
    bool LinkToHost(std::string& ErrorText) override
    {
        return PluginDevice ? PluginDevice->LinkPluginOutput(ErrorText) : TRecordingAudioOutputLinks::LinkToHost(ErrorText);
    }
    void SetPluginOutputActive(bool Active) override
    {
        PluginDevice ? PluginDevice->SetPluginOutputActive(Active) : TRecordingAudioOutputLinks::SetPluginOutputActive(Active);
    }
    void SetPluginOutputLength() override
    {
        PluginDevice ? PluginDevice->SetPluginOutputLength() : TRecordingAudioOutputLinks::SetPluginOutputLength();
    }

    // The pointers are not owned: whoever sets one must keep the object alive, or reset the
    // pointer, for as long as calls can arrive.
    TASIOOutput* ASIO = nullptr;
    TPluginDevice* PluginDevice = nullptr;
    TMixerTracks* Mixer = nullptr;
};
