#pragma once
// The main window's side of MIDI input: machine control through the global commands and the
// record button, the song position, the tap window's focus, the settings' hold and automation
// options, the focused plugin window's native plugin, and the input activity light. Installed
// in the engine's MIDI path while the window lives. GUI thread only.
#include "engine/midi/MIDIProcessLinks.h"

class TEngineMIDIProcessLinks;
class TTamborelMainForm;

class TMainMIDIProcessLinks final : public TMIDIProcessLinks {
public:
    TMainMIDIProcessLinks(TTamborelMainForm& Form, TEngineMIDIProcessLinks& Engine);
    ~TMainMIDIProcessLinks() override;
    TMainMIDIProcessLinks(const TMainMIDIProcessLinks&) = delete;
    TMainMIDIProcessLinks& operator=(const TMainMIDIProcessLinks&) = delete;

    bool OfferMIDIToFocusedPlugin(uint32_t Msg) override;
    bool HoldOption() override;
    bool AutomationRecording() override;
    bool TapTempoFocused() override;
    void TapTempo() override;
    void ExecuteGlobalCommand(int32_t Command, int32_t Value, TPMEFlags Flags, int32_t Source) override;
    void MoveSongPosByBars(int32_t Bars) override;
    // Record exit: the button goes up as a click would take it there.
    void ClickRecordButton() override;
    void ShowMIDIActivity(int32_t State) override;

private:
    TTamborelMainForm& Form;
    TEngineMIDIProcessLinks& Engine;
};
