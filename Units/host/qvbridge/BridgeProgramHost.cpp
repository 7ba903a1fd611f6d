/*
 * Passes a plugin's notices on to the host as bridge messages, and holds the time and the MIDI
 * output of the current block. The change notices come together in SendStuffChanged, which may
 * have the shared info rewritten before it sends. BeginBlock has to run before a block is
 * processed: it sets the time that OnRequestTimeInfo hands out and empties the list that
 * OnSendMidi fills.
 */
#include "Units/host/qvbridge/BridgeProgramHost.h"

#include "platform/win/ByteOrder.h"

namespace {
// StuffChanged flags as the host reads them.
constexpr uint32_t StuffIOChanged = 0x01;
// Each kind has a bit of its own, so one message can carry several: parameters and presets
// together are 0x06.
constexpr uint32_t StuffParameters = 0x02;
constexpr uint32_t StuffPresets = 0x04;
constexpr uint32_t StuffKeyNames = 0x08;
constexpr uint32_t StuffLatency = 0x10;
constexpr uint32_t StuffEditor = 0x20;
} // namespace

void TBridgeProgramHost::SendStuffChanged(uint32_t Flags)
{
    // The host re-reads share 3 on hearing of a change; it is rewritten first where that is safe.
    if (OnInfoChanged && GetCurrentThreadId() == Bridge.GUIThreadID())
        OnInfoChanged();
    // From a thread other than the GUI's the notice goes out without the rewrite. If no message is
    // to be had, it is dropped.
    if (TBridgeMessage* Msg = Bridge.RequestMessage(0)) {
        Msg->SetCommand(bcStuffChanged);
        Msg->SetFlags(bmfGUIThread);
        Msg->SetParam(0, Flags);
        Msg->SetParam(1, 0);
        Bridge.SendMessage(0, Msg, true);
    }
}

void TBridgeProgramHost::OnParamChanged(int32_t Index, float Value)
{
    if (TBridgeMessage* Msg = Bridge.RequestMessage(0)) {
        Msg->SetCommand(bcOnParamChanged);
        Msg->SetFlags(bmfGUIThread);
        Msg->SetParam(0, Index);
        Msg->SetParam(1, int64_t(FloatToBits(Value)));
        Bridge.SendMessage(0, Msg, true);
    }
}

void TBridgeProgramHost::OnStuffChanged(TStuffChangedSet Changed, bool)
{
    // The set's members are translated one by one, as the host has its own numbering. Other
    // members are ignored, and the message is sent even if no flag is left.
    uint32_t Flags = 0;
    if (Changed & scParameters)
        Flags |= StuffParameters;
    if (Changed & scPresets)
        Flags |= StuffPresets;
    if (Changed & scKeyNames)
        Flags |= StuffKeyNames;
    SendStuffChanged(Flags);
}

void TBridgeProgramHost::OnEditorResized() { SendStuffChanged(StuffEditor); }
void TBridgeProgramHost::OnIOChanged() { SendStuffChanged(StuffIOChanged); }
void TBridgeProgramHost::OnLatencyChanged(bool) { SendStuffChanged(StuffLatency); }
void TBridgeProgramHost::OnProcessingDisabled(int32_t Reason) { Bridge.Send_ProcessingDisabled(Reason); }
void TBridgeProgramHost::OnRequestTimeInfo(uint32_t, TTimeInfoRec& Info) { Info = FTime; }

void TBridgeProgramHost::OnSendMidi(TAudioPluginMidiMsg Event, bool)
{
    // Once the list is full, further events of the block are dropped and the earlier ones stay.
    if (FOutputCount >= MaxOutputEvents)
        return;
    TBridgeProcessEvent& E = FOutput[size_t(FOutputCount++)];
    // Slots are used again in later blocks, so the old contents are cleared first.
    E = {};
    E.Kind = bekMIDI;
    E.MIDIMsg = Event.dw();
}

void TBridgeProgramHost::BeginBlock(const TTimeInfoRec& Time)
{
    FTime = Time;
    FOutputCount = 0;
}
