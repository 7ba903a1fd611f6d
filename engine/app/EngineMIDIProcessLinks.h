#pragma once
// The MIDI message path's program side: notes to the rack's channels through the keyboard
// notes, controls through the project's MIDI links to the event values, realtime messages to
// the transport. The tap-tempo window, the hold option, the plugins' MIDI input and the
// machine control's global commands are not joined yet: they keep the defaults. GUI thread.
#include "engine/app/EngineNoteInput.h"
#include "engine/midi/MIDIProcessLinks.h"

class TEngineObjects;

class TEngineMIDIProcessLinks final : public TMIDIProcessLinks {
public:
    explicit TEngineMIDIProcessLinks(TEngineObjects& E) : E(E), FNotes(E) {}

    bool IsAppReady() override;
    int32_t ChannelCount() override;
    int32_t MIDIChanMap(int32_t MIDIChan) override;
    void NoteOnChannel(int32_t Index, int32_t Note, int32_t Velocity, int32_t MIDIChan) override;
    // On a plain MIDI channel the selected channel plays the note.
    void PlayTypedNote(int32_t Note, int32_t Velocity, int32_t MIDIChan) override;
    void SelectOnlyChannel(int32_t Index) override;
    void SetTransportPlaying(int32_t Value) override;
    TRemoteControlList* MIDILinks() override;
    TRemoteControlTargets* LinkTargets() override;
    void ProcessControllerValue(int32_t Target, int32_t Value, int32_t Flags, int32_t Smoothing, int32_t Mode,
                                float Res, TFormulaEval* Formula) override;

    TKeyboardNotes& Keys() { return FNotes.Keys(); }

private:
    TEngineObjects& E;
    TEngineNoteInput FNotes;
};
