// The message path of an input device: decoding, system messages to the transport, notes to
// channels, controls to their links.
#include <algorithm>
#include <cmath>

#include "Units/base/Rounding.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIMessageNames.h"
#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/MIDIProcessParams.h"
#include "engine/midi/RemoteControlList.h"
#include "engine/midi/UniversalSysEx.h"

namespace {

// A link's mode sits in bits 8 to 15 of its Flags; DispatchControl compares the masked value
// without shifting it.
constexpr int32_t LinkModeMask = 0xFF00;
constexpr int32_t LinkModeSwitchOn = 0x300;
constexpr int32_t LinkModeKeep = 0x400;
constexpr int32_t TempoNudgeDeadZone = 256;

void ProcessUniversalSysEx(TMIDIProcessParams& P, const std::vector<uint8_t>& SysEx)
{
    int32_t DeviceID = 0, Value = 0;
    const int32_t Code = DecodeUniversalSysEx(SysEx, DeviceID, Value);
    // Handled is left as it was when nothing was decoded or the device may not control the system.
    if (Code <= 0 || !(P.PMEFlags & PME_System))
        return;
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    // Assumed handled, then taken back in the default branch for codes without an action, such as
    // 8.
    P.Handled = 1;
    switch (Code) {
    case 1: Links.ExecuteGlobalCommand(GlobalCmdStop, 1, P.PMEFlags, GlobalCmdFromMIDI); break;
    case 2:
    case 3: Links.ExecuteGlobalCommand(GlobalCmdPlay, 1, P.PMEFlags, GlobalCmdFromMIDI); break;
    case 4: Links.MoveSongPosByBars(1); break;
    case 5: Links.MoveSongPosByBars(-1); break;
    case 6: Links.ExecuteGlobalCommand(GlobalCmdRecord, 1, P.PMEFlags, GlobalCmdFromMIDI); break;
    case 7: Links.ClickRecordButton(); break;
    case 9: Links.SetTransportPlaying(2); break;
    default: P.Handled = 0;
    }
}

void ProcessRealtime(TMIDIProcessParams& P)
{
    if (!(P.PMEFlags & PME_System))
        return;
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    P.Handled = 1;
    switch (P.Msg.Status) {
    case 0xFA:
        // Start passes 0 before 1, while Continue goes straight to 1.
        Links.SetTransportPlaying(0);
        Links.SetTransportPlaying(1);
        break;
    case 0xFB: Links.SetTransportPlaying(1); break;
    case 0xFC: Links.SetTransportPlaying(2); break;
    default: P.Handled = 0;
    }
}

// Multiplies first to keep precision: 64 of 127 gives 33026. The largest 14-bit value, 16383 *
// 65536, still fits in 32 bits.
int32_t ScaleTo65536(int32_t Value, int32_t Max) { return Value * 65536 / Max; }

} // namespace

void TMIDIInDevice::ProcessMIDIEvent(uint32_t Msg, const std::vector<uint8_t>& SysEx, TPMEFlags Flags)
{
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    // Logged before plug-ins are asked, so a message they take still shows up in the log.
    if (Links.MIDIDebugLog())
        Links.AppendDebugLogLine(MIDIMonitorLine(GetCtrlTypeName(), Msg));
    if (PortNum >= 0) {
        // The port replaces the top byte: 0x006407B0 on port 2 becomes 0x026407B0. If
        // OfferToPlugins returns false, processing ends here, without any activity display.
        Msg = (Msg & 0x00FFFFFF) | uint32_t(PortNum) << 24;
        if (!Links.OfferToPlugins(Msg))
            return;
    }
    // The safe flag is added only for a device with system rights, and only once the application
    // is ready.
    if ((Flags & PME_System) && Links.IsAppReady())
        Flags |= PME_System_Safe;
    TMIDIProcessParams P;
    P.Reset();
    P.SetMessage(Msg, PortNum);
    P.PMEFlags = Flags;
    if (P.Msg.Status < 0xF0)
        ProcessMIDIMsg(P);
    else if (P.Msg.Status == 0xF0)
        ProcessUniversalSysEx(P, SysEx);
    else
        ProcessRealtime(P);
    ShowHandledState(P);
}

void TMIDIInDevice::ProcessMIDIMsg(TMIDIProcessParams& P)
{
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    switch (P.MIDIID) {
    case 0x80:
    case 0x90:
        DispatchNote(P);
        return;
    case 0xA0:
        // The key number in Data1 is overwritten, so pressure on any key reaches the same links.
        P.InEV = P.Data2;
        P.OutEV = ScaleTo65536(P.InEV, 127);
        P.Data1 = PseudoCtrlAftertouch;
        DispatchControl(P);
        return;
    case 0xB0:
        if (Links.HoldOption() && (P.Data1 == 64 || P.Data1 == 66)) {
            // Values below 64 release the pedal; from 64 up, controller 64 gives 1 and controller
            // 66 gives 2. Neither reaches the links while the option is on.
            const int32_t Hold = P.Data2 < 64 ? 0 : P.Data1 == 66 ? 2 : 1;
            Links.SetHoldPedal(Hold, P.MIDIChan);
            P.Handled = 1;
            return;
        }
        if (P.Data1 == 96 || P.Data1 == 97) {
            // Data increment and decrement carry the controller to step in their value.
            P.OutEV = P.Data1 == 96 ? 1 : -1;
            // Data1 is replaced only after it has decided the direction. OutEV is a step of 1 or
            // -1 here, not a value on the 65536 scale.
            P.Data1 = P.Data2;
            P.IsIncrement = 1;
        } else {
            P.InEV = P.Data2;
            P.OutEV = ScaleTo65536(P.InEV, 127);
        }
        DispatchControl(P);
        return;
    case 0xC0:
        if (P.PMEFlags & PME_System) {
            const int32_t Count = Links.ChannelCount();
            // Programs beyond the last channel wrap around: program 12 with 10 channels selects
            // channel 2. The test also avoids a division by zero.
            if (Count > 0)
                Links.SelectOnlyChannel(P.Data1 % Count);
            P.Handled = 1;
        }
        return;
    case 0xD0:
        P.InEV = P.Data1;
        P.OutEV = ScaleTo65536(P.InEV, 127);
        P.Data1 = PseudoCtrlPressure;
        DispatchControl(P);
        return;
    case 0xE0:
        // Data2 holds the high seven bits: 64 and 0 make 8192, the centre. OutEV is scaled before
        // InEV is shifted to run from -8192 to 8191.
        P.InEV = P.Data2 * 128 + P.Data1;
        P.OutEV = ScaleTo65536(P.InEV, 16383);
        P.InEV -= 8192;
        if (Links.TapTempoFocused()) {
            // Within 256 of the centre the tempo is left alone. Full bend down gives 2^(-1/8),
            // about 0.917.
            const double Factor = std::abs(P.InEV) <= TempoNudgeDeadZone ? 1.0 : std::exp(P.InEV / 65536.0 * std::log(2.0));
            Links.SetTempoNudge(Factor);
            return;
        }
        P.Data1 = PseudoCtrlBend;
        DispatchControl(P);
        return;
    default:
        return;
    }
}

void TMIDIInDevice::DispatchControl(TMIDIProcessParams& P)
{
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    // The link dialog sees the control first. Any result other than 0 keeps it from links and
    // generic mapping, and a negative one also suppresses the activity display.
    if (LinkDialogHook)
        P.Handled = LinkDialogHook(*this, P);
    TRemoteControlList* List = P.Handled == 0 ? Links.MIDILinks() : nullptr;
    TRemoteControlTargets* Targets = Links.LinkTargets();
    if (List && Targets) {
        const int32_t Key = P.ControlID();
        const int32_t ValueFlags = ControlValueFlags(P.PMEFlags);
        // Relies on links with equal ControlID standing next to each other and on the search
        // returning the first of them. Count is checked on each round.
        for (int32_t I = List->FindByControlID(Key); I >= 0 && I < List->Count() && (*List)[I].ControlID == Key; ++I) {
            const TRemoteControl& Link = (*List)[I];
            const int32_t Target = Link.GetCurrentEventID(*Targets);
            if (Target == NoLinkTarget)
                continue;
            // Set before the mode is looked at, so a release that a switch mode ignores still
            // counts as handled and does not fall through to generic mapping.
            P.Handled = 1;
            const int32_t Mode = Link.Flags & LinkModeMask;
            int32_t Value = P.OutEV, Increment = P.IsIncrement;
            // Modes above 0x100 react to positive values only. 0x400 passes the value on
            // unchanged; the others send a fixed 1 or 0 marked as a switch.
            if (Mode > 0x100) {
                if (Value <= 0)
                    continue;
                if (Mode != LinkModeKeep) {
                    Value = Mode == LinkModeSwitchOn ? 1 : 0;
                    Increment = 2;
                }
            }
            const int32_t Smoothing = (Link.Flags & RC_Smoothing) ? Link.SmoothSpeed : 0;
            Links.ProcessControllerValue(Target, Value, ValueFlags, Smoothing, Increment, P.Res, Link.MapFormulaEval);
        }
    }
    // The last chance, for controls that no dialog or link took; 2 records that.
    if (P.Handled == 0 && GenericMappingHook)
        P.Handled = GenericMappingHook(*this, P) > 0 ? 2 : 0;
}

// The sign tells press from release. A note on with velocity 0 is MIDI's other form of note off
// and gets a release of -64; a note off with 30 gives -30.
int32_t TMIDIInDevice::NoteVelocity(const TMIDIProcessParams& P)
{
    if (P.MIDIID == 0x90)
        return P.Data2 == 0 ? -64 : P.Data2;
    return -P.Data2;
}

bool TMIDIInDevice::PlayMappedNote(const TMIDIProcessParams& P, int32_t Velocity)
{
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    const int32_t Index = Links.MIDIChanMap(P.MIDIChan);
    // An unmapped channel or one outside the channel list plays nothing, and the note stays
    // unhandled.
    if (Index < 0 || Index >= Links.ChannelCount())
        return false;
    Links.NoteOnChannel(Index, P.Data1, Velocity, P.MIDIChan);
    return true;
}

void TMIDIInDevice::DispatchNote(TMIDIProcessParams& P)
{
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    const int32_t Velocity = NoteVelocity(P);
    // Without the preview flag a note goes to its mapped channel only. With it, the focused
    // plug-in, the links and finally the typed-note player are tried in that order, until one
    // takes it.
    if (!(P.PMEFlags & PME_PreviewNote)) {
        if (PlayMappedNote(P, Velocity))
            P.Handled = 1;
        return;
    }
    if (Links.OfferMIDIToFocusedPlugin(P.PackedMsg())) {
        P.Handled = 1;
        return;
    }
    // Releases count as 0 for links, while the signed Velocity is kept for PlayTypedNote.
    P.InEV = std::max(Velocity, 0);
    P.OutEV = RoundInt32(P.InEV * 65536.0 / 127);
    const int32_t Note = P.Data1;
    // Shifted so that notes can be looked up like controllers; the real number is put back right
    // after the dispatch.
    P.Data1 = Note + PseudoCtrlNote;
    DispatchControl(P);
    P.Data1 = Note;
    if (P.Handled > 0)
        return;
    Links.PlayTypedNote(Note, Velocity, P.MIDIChan);
    P.Handled = 1;
}

void TMIDIInDevice::ShowHandledState(TMIDIProcessParams& P)
{
    if (P.Handled < 0)
        return;
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    // Turns 0, 1, 2 into the 1, 2, 3 that HandledStateLine expects; the clamp keeps a larger hook
    // result inside its name table.
    P.Handled = std::clamp(P.Handled, 0, 2) + 1;
    Links.ShowMIDIActivity(P.Handled);
    if (Links.MIDIDebugLog())
        Links.AppendDebugLogLine(HandledStateLine(P.Handled, P.IsIncrement, P.OutEV));
}
