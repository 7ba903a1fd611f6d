/*
 * Answers the MIDI message path out of the engine's objects, looked up through E at the time of
 * the call, so the only pointer kept here is the window part. Notes go two ways: straight to a
 * rack channel by index, or to the typed notes, which find the channel from the MIDI channel.
 */
#include "engine/app/EngineMIDIProcessLinks.h"

#include "engine/app/AppReady.h"
#include "engine/app/BrivoInstance.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ControllerValues.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MIDIInPlugins.h"

TKeyboardNotes& TEngineMIDIProcessLinks::Keys() { return E.NoteInput().Keys(); }

// FWindow is never null: taking the part away points it back at FNoWindow, so the forwarding calls
// need no test.
void TEngineMIDIProcessLinks::InstallWindowPart(TMIDIProcessLinks* Part) { FWindow = Part ? Part : &FNoWindow; }

bool TEngineMIDIProcessLinks::OfferToPlugins(uint32_t& Msg)
{
    // The message travels as a signed copy and is written back whatever the result, so a change to
    // the copy reaches the caller.
    int32_t Offered = int32_t(Msg);
    const bool Passed = OfferToMIDIInPlugins(E.Hosting(), Offered);
    Msg = uint32_t(Offered);
    return Passed;
}

// Without the leading :: the method would call itself.
bool TEngineMIDIProcessLinks::IsAppReady() { return ::IsAppReady(); }

int32_t TEngineMIDIProcessLinks::ChannelCount() { return E.Rack().ChanList.Count(); }

int32_t TEngineMIDIProcessLinks::MIDIChanMap(int32_t MIDIChan)
{
    // The mask keeps the index within 0 to 15, so 17 reads entry 1. With no instance the channel
    // comes back as given.
    return BrivoInstanceW ? BrivoInstanceW->MIDIChanMap[MIDIChan & 15] : MIDIChan;
}

void TEngineMIDIProcessLinks::SetMIDIChanMap(int32_t MIDIChan, int32_t Index)
{
    if (BrivoInstanceW)
        BrivoInstanceW->MIDIChanMap[MIDIChan & 15] = uint8_t(Index);
}

void TEngineMIDIProcessLinks::NoteOnChannel(int32_t Index, int32_t Note, int32_t Velocity, int32_t MIDIChan)
{
    Keys().MIDINoteOn_Internal(*E.Rack().ChanList.GetChannel(Index), Note, Velocity, MIDIChan);
}

void TEngineMIDIProcessLinks::PlayTypedNote(int32_t Note, int32_t Velocity, int32_t MIDIChan)
{
    E.NoteInput().Typed().PlayTypedNote(Note, Velocity, MIDIChan);
}

void TEngineMIDIProcessLinks::SelectOnlyChannel(int32_t Index)
{
    SelectChannelAlone(E.Rack(), *E.Rack().ChanList.GetChannel(Index));
}

void TEngineMIDIProcessLinks::SetHoldPedal(int32_t Hold, int32_t MIDIChan)
{
    E.NoteInput().Typed().HoldFromController(Hold, MIDIChan);
}

void TEngineMIDIProcessLinks::SetTempoNudge(double Factor) { E.Transport().SetTempoNudge(Factor); }

void TEngineMIDIProcessLinks::SetTransportPlaying(int32_t Value) { E.Transport().SetTransportPlaying(Value, 0); }

TRemoteControlList* TEngineMIDIProcessLinks::MIDILinks() { return &E.MIDI().RemoteControlLists().List(0); }

TRemoteControlTargets* TEngineMIDIProcessLinks::LinkTargets() { return &E.MIDI().RemoteControlLists().Links(); }

void TEngineMIDIProcessLinks::ProcessControllerValue(int32_t Target, int32_t Value, int32_t Flags, int32_t Smoothing,
                                                     int32_t Mode, float Res, TFormulaEval* Formula)
{
    // A controller value that arrives while no event values are installed is dropped.
    if (TEventValues* Values = InstalledEventValues())
        ::ProcessControllerValue(*Values, Target, Value, Flags, Smoothing, Mode, Res, Formula);
}

void TEngineMIDIProcessLinks::AppendDebugLogLine(const std::string& Text) { E.Posts().AppendDebugLogLine(Text); }
