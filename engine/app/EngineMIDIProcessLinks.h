#pragma once
// The MIDI message path's program side: notes to the rack's channels through the keyboard
// notes, controls through the project's MIDI links to the event values, realtime messages and
// the tempo nudge to the transport, the plugins' MIDI input. What the main window owns (its
// commands, record button, activity light, tap window, the settings' options, the focused
// plugin window) goes to the window part it installs; without one it does nothing. GUI thread.
#include "engine/midi/MIDIProcessLinks.h"

class TEngineObjects;
class TKeyboardNotes;

class TEngineMIDIProcessLinks final : public TMIDIProcessLinks {
public:
    explicit TEngineMIDIProcessLinks(TEngineObjects& E) : E(E) {}

    // nullptr takes the window part away again.
    void InstallWindowPart(TMIDIProcessLinks* Part);

    bool OfferToPlugins(uint32_t& Msg) override;
    bool IsAppReady() override;
    int32_t ChannelCount() override;
    int32_t MIDIChanMap(int32_t MIDIChan) override;
    void SetMIDIChanMap(int32_t MIDIChan, int32_t Index) override;
    void NoteOnChannel(int32_t Index, int32_t Note, int32_t Velocity, int32_t MIDIChan) override;
    // Through the note router: on a plain MIDI channel the channel that MIDI channel selects
    // plays the note; the settings' channel roles act instead on theirs.
    void PlayTypedNote(int32_t Note, int32_t Velocity, int32_t MIDIChan) override;
    void SelectOnlyChannel(int32_t Index) override;
    // The channel the MIDI channel selects holds; in step edit a press advances a step.
    void SetHoldPedal(int32_t Hold, int32_t MIDIChan) override;
    void SetTempoNudge(double Factor) override;
    void SetTransportPlaying(int32_t Value) override;
    TRemoteControlList* MIDILinks() override;
    TRemoteControlTargets* LinkTargets() override;
    void ProcessControllerValue(int32_t Target, int32_t Value, int32_t Flags, int32_t Smoothing, int32_t Mode,
                                float Res, TFormulaEval* Formula) override;

    // The window part's.
    bool OfferMIDIToFocusedPlugin(uint32_t Msg) override { return FWindow->OfferMIDIToFocusedPlugin(Msg); }
    bool HoldOption() override { return FWindow->HoldOption(); }
    bool TapTempoFocused() override { return FWindow->TapTempoFocused(); }
    void TapTempo() override { FWindow->TapTempo(); }
    void ExecuteGlobalCommand(int32_t Command, int32_t Value, TPMEFlags Flags, int32_t Source) override
    {
        FWindow->ExecuteGlobalCommand(Command, Value, Flags, Source);
    }
    void MoveSongPosByBars(int32_t Bars) override { FWindow->MoveSongPosByBars(Bars); }
    void ClickRecordButton() override { FWindow->ClickRecordButton(); }
    bool AutomationRecording() override { return FWindow->AutomationRecording(); }
    void ShowMIDIActivity(int32_t State) override { FWindow->ShowMIDIActivity(State); }
    bool MIDIDebugLog() override { return FWindow->MIDIDebugLog(); }
    void AppendDebugLogLine(const std::string& Text) override;

    TKeyboardNotes& Keys();

private:
    TEngineObjects& E;
    TMIDIProcessLinks FNoWindow;
    TMIDIProcessLinks* FWindow = &FNoWindow;
};
