#pragma once
// What the MIDI message path asks of the program: the channels notes play on, the transport,
// the controller links and the values they drive, the windows that take MIDI before them. The
// default has no channel, no link and every option off; the program installs its own. GUI thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/midi/PMEFlags.h"

class TFormulaEval;
class TMIDIInDevice;
class TRemoteControlList;
class TRemoteControlTargets;
struct TMIDIProcessParams;

// Global commands the machine control and the realtime messages give.
constexpr int32_t GlobalCmdPlay = 10;
constexpr int32_t GlobalCmdStop = 11;
constexpr int32_t GlobalCmdRecord = 12;
constexpr int32_t GlobalCmdFromMIDI = 15;

// Value flags of a control: live input, and the automation masks otherwise.
constexpr int32_t ControlFlagsLive = 1013;
constexpr int32_t ControlFlagsAutomation = 433;
constexpr int32_t ControlFlagsRecording = 1009;

class TMIDIProcessLinks {
public:
    virtual ~TMIDIProcessLinks() = default;

    // Plugins that want MIDI input see the message in turn and may rewrite it; false: one
    // consumed it.
    virtual bool OfferToPlugins(uint32_t& /*Msg*/) { return true; }
    // Nothing loading or rendering, no modal window, the main window enabled.
    virtual bool IsAppReady() { return false; }

    virtual int32_t ChannelCount() { return 0; }
    // The rack index a MIDI channel's notes play on.
    virtual int32_t MIDIChanMap(int32_t MIDIChan) { return MIDIChan; }
    virtual void SetMIDIChanMap(int32_t /*MIDIChan*/, int32_t /*Index*/) {}
    // Velocity below 0: a note-off with that release.
    virtual void NoteOnChannel(int32_t /*Index*/, int32_t /*Note*/, int32_t /*Velocity*/, int32_t /*MIDIChan*/) {}
    virtual void PlayTypedNote(int32_t /*Note*/, int32_t /*Velocity*/, int32_t /*MIDIChan*/) {}
    // The focused plugin window's native plugin took the message.
    virtual bool OfferMIDIToFocusedPlugin(uint32_t /*Msg*/) { return false; }
    virtual void SelectOnlyChannel(int32_t /*Index*/) {}
    // The settings' sustain option, and the pedal: 0 off, 1 hold, 2 sostenuto.
    virtual bool HoldOption() { return false; }
    virtual void SetHoldPedal(int32_t /*Hold*/, int32_t /*MIDIChan*/) {}

    // The tap window has the focus; a played note taps it as its button does.
    virtual bool TapTempoFocused() { return false; }
    virtual void TapTempo() {}
    virtual void SetTempoNudge(double /*Factor*/) {}
    virtual void ExecuteGlobalCommand(int32_t /*Command*/, int32_t /*Value*/, TPMEFlags /*Flags*/, int32_t /*Source*/) {}
    // 0 stopped, 1 playing, 2 paused (a toggle).
    virtual void SetTransportPlaying(int32_t /*Value*/) {}
    virtual void MoveSongPosByBars(int32_t /*Bars*/) {}
    // The record button set up and clicked.
    virtual void ClickRecordButton() {}
    // True when a multi-link session has just made its link: it ends it first (the end comes as
    // a posted message), and the event waiting must not be taken for the next link.
    virtual bool EndMultiLink() { return false; }

    // The project's MIDI links (nullptr: none) and what their omni targets follow.
    virtual TRemoteControlList* MIDILinks() { return nullptr; }
    virtual TRemoteControlTargets* LinkTargets() { return nullptr; }
    virtual bool AutomationRecording() { return false; }
    virtual void ProcessControllerValue(int32_t /*Target*/, int32_t /*Value*/, int32_t /*Flags*/, int32_t /*Smoothing*/,
                                        int32_t /*Mode*/, float /*Res*/, TFormulaEval* /*Formula*/)
    {
    }

    // The main window's activity light: 1 not handled, 2 first chance, 3 last chance.
    virtual void ShowMIDIActivity(int32_t /*State*/) {}
    // The settings' MIDI debug log switch, and the log its monitor lines go to.
    virtual bool MIDIDebugLog() { return false; }
    virtual void AppendDebugLogLine(const std::string& /*Text*/) {}
};

TMIDIProcessLinks& MIDIProcessLinks();
// nullptr puts the default back.
void InstallMIDIProcessLinks(TMIDIProcessLinks* Links);

// The value flags a control's message sets its target with.
inline int32_t ControlValueFlags(TPMEFlags Flags)
{
    return (Flags & PME_LiveInput) ? ControlFlagsLive
           : MIDIProcessLinks().AutomationRecording() ? ControlFlagsRecording
                                                      : ControlFlagsAutomation;
}

// The link dialog's first chance (its result is Handled) and the generic mappings' last
// chance (above 0: handled); empty while their owner does not exist.
using TMIDIDispatchHook = std::function<int32_t(TMIDIInDevice& Device, TMIDIProcessParams& Params)>;
extern TMIDIDispatchHook LinkDialogHook;
extern TMIDIDispatchHook GenericMappingHook;
