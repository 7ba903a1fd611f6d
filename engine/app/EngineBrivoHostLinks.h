#pragma once
// The native plugin host object's links: the engine's objects, MIDI for the host program through
// its record (port 10 while hosted, as the MIDI device settings default it until they exist),
// plugins' SysEx to the engine's MIDI outputs and their MIDI out to the MIDI clock's queue; the
// shared animation clock and the application's idle handler as the GUI has them; the project's
// information texts, which the settings window's edits show and change; the plugin
// picker a plugin asks for. Controller links, the other window requests and the
// open-audio-file dialog keep their defaults until their owners exist. The
// MIDI methods run on the audio thread: they only forward.
#include "Units/host/engine/BrivoHostLinks.h"

class TEngineObjects;

class TEngineBrivoHostLinks : public TBrivoHostLinks {
public:
    explicit TEngineBrivoHostLinks(TEngineObjects& E) : E(E) {}
    TMixResources& Mix() override;
    TPluginHosting& Hosting() override;
    TSongState& Song() override;
    TMixRoutine& Routine() override;
    TAudioOutput& Output() override;
    TOfflineRender& Render() override;
    TSampleWork& SampleWork() override;
    TVoiceEngine& Voices() override;
    TChannelRack& Rack() override;
    TSongPatterns& Patterns() override;
    TChannelSteps& Steps() override;
    bool QueueMIDIOut(int32_t Tick, uint32_t Msg) noexcept override;
    int32_t HostMIDIPort() noexcept override;
    void HostMIDIOut(int32_t Msg, int32_t Offset) noexcept override;
    void ControllerChanged(int32_t EventID, int32_t Value) noexcept override;
    void SendSysEx(int32_t Port, const uint8_t* Bytes, int32_t Length) override;
    int32_t AnimOverflowCount() override;
    std::u16string ProjectInfoText(int32_t Which) override;
    void RunApplicationIdle() override;
    void ShowPluginDatabaseInBrowser(int32_t Flags) override;
    void OpenPluginPicker(int32_t Mode, intptr_t Arg, int32_t Target) override;

private:
    TEngineObjects& E;
};
