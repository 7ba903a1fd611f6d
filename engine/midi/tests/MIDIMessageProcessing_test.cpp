/*
 * Feeds packed messages and SysEx to TMIDIInDevice and checks what it makes of them. The device
 * reaches the rest of the program through a links object, here one that records calls as text in
 * Calls and a number in Activity, so the expected lists also fix the order. A controller message
 * goes to the link dialog, the links and the generic mappings in turn until one takes it, and the
 * flags passed in help decide what it may act on. DecodeUniversalSysEx is also tested alone.
 */
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIInDevice_Plugin.h"
#include "engine/midi/MIDIProcessParams.h"
#include "engine/midi/UniversalSysEx.h"
#include "engine/midi/tests/MIDIProcessRecordingLinks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TStrings = std::vector<std::string>;

constexpr TPMEFlags PortFlags = PME_LiveInput | PME_System | PME_PreviewNote | PME_FromMIDI;

uint32_t Pack(uint8_t Status, uint8_t Data1, uint8_t Data2) { return Status | Data1 << 8 | Data2 << 16; }

std::unique_ptr<TRemoteControl> DispatchLink(int32_t ControlID, int32_t EventID, int32_t Flags)
{
    auto L = NewRemoteControl(Flags);
    L->ControlID = ControlID;
    L->EventID = EventID;
    return L;
}

class MIDIMessageProcessing : public ::testing::Test {
protected:
    // The captured params of the last dispatch, through the generic mapping hook.
    TMIDIProcessParams Dispatched(uint32_t Msg, TPMEFlags Flags = PortFlags)
    {
        TMIDIProcessParams Seen;
        GenericMappingHook = [&Seen](TMIDIInDevice&, TMIDIProcessParams& P) {
            Seen = P;
            return 0;
        };
        Device.ProcessMIDIEvent(Msg, {}, Flags);
        return Seen;
    }

    // The device is not handed this recorder: constructing one puts it in place, as the local
    // recorder of the plugin test shows.
    TMIDIProcessRecordingLinks Links;
    TMIDIInDevice Device;
};

TEST_F(MIDIMessageProcessing, ValuesOfChannelMessages)
{
    struct TCase {
        uint32_t Msg;
        int32_t Data1, InEV, OutEV, IsIncrement;
    };
    // Seven-bit values scale to 65536: 64 x 65536 / 127 = 33026. A bend joins two seven-bit halves
    // around a centre of 8192, so 00 40 is InEV 0 and OutEV 8192 x 65536 / 16383 = 32770.
    // Controllers 96 and 97 name their target in the second data byte, so Data1 becomes 7 and
    // OutEV a step of +1 or -1. Channel pressure has its value in the first data byte.
    const TCase Cases[] = {
        {Pack(0xB0, 7, 64), 7, 64, 33026, 0},
        {Pack(0xB0, 7, 127), 7, 127, 65536, 0},
        {Pack(0xE0, 0x00, 0x40), PseudoCtrlBend, 0, 32770, 0},
        {Pack(0xE0, 0x7F, 0x7F), PseudoCtrlBend, 8191, 65536, 0},
        {Pack(0xE0, 0, 0), PseudoCtrlBend, -8192, 0, 0},
        {Pack(0xB0, 97, 7), 7, 0, -1, 1},
        {Pack(0xB0, 96, 7), 7, 0, 1, 1},
        {Pack(0xA0, 60, 127), PseudoCtrlAftertouch, 127, 65536, 0},
        {Pack(0xD0, 64, 0), PseudoCtrlPressure, 64, 33026, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Msg);
        const TMIDIProcessParams P = Dispatched(C.Msg);
        EXPECT_EQ(P.Data1, C.Data1);
        EXPECT_EQ(P.InEV, C.InEV);
        EXPECT_EQ(P.OutEV, C.OutEV);
        EXPECT_EQ(P.IsIncrement, C.IsIncrement);
        EXPECT_FLOAT_EQ(P.Res, 1.0f / 24);
    }
}

TEST_F(MIDIMessageProcessing, NotesPlayTheSelectedChannelOrTheMappedOne)
{
    Device.ProcessMIDIEvent(Pack(0x92, 60, 100), {}, PortFlags);
    Device.ProcessMIDIEvent(Pack(0x92, 60, 0), {}, PortFlags);
    Device.ProcessMIDIEvent(Pack(0x82, 60, 30), {}, PortFlags);
    Links.ChanMap[3] = 5;
    Device.ProcessMIDIEvent(Pack(0x93, 61, 90), {}, PME_FromHost);
    Links.ChanMap[4] = 16; // not a channel of the rack: dropped
    Device.ProcessMIDIEvent(Pack(0x94, 62, 90), {}, PME_FromHost);
    // A release is a negative velocity: a note-on of velocity 0 counts as a release of 64, hence
    // -64, and the 0x82 message gives -30. The PME_FromHost note on channel 3 goes through ChanMap
    // and plays on 5.
    EXPECT_EQ(Links.Calls, (TStrings{"Typed 60 100 2", "Typed 60 -64 2", "Typed 60 -30 2", "NoteOn 5 61 90 3"}));
    EXPECT_EQ(Links.Activity, (std::vector<int32_t>{2, 2, 2, 2, 1}));
}

TEST_F(MIDIMessageProcessing, NoteLinksAndTheFocusedPluginComeBeforeTheChannel)
{
    Links.Links.Add(DispatchLink(PseudoCtrlNote + 60, 0x123, RC_MIDILink));
    Device.ProcessMIDIEvent(Pack(0x90, 60, 64), {}, PortFlags);
    Device.ProcessMIDIEvent(Pack(0x90, 61, 64), {}, PortFlags);
    // The third note leaves no call although its link still stands: the plugin is asked before the
    // links.
    Links.PluginTakesNotes = true;
    Device.ProcessMIDIEvent(Pack(0x90, 60, 64), {}, PortFlags);
    // 64 x 65536 / 127 = 33026.01: rounded, not truncated
    EXPECT_EQ(Links.Calls, (TStrings{"Control 291 33026 1013 0 0", "Typed 61 64 0"}));
}

TEST_F(MIDIMessageProcessing, ProgramChangeSelectsAChannelOnlyForTheSystem)
{
    Device.ProcessMIDIEvent(Pack(0xC0, 130 & 0x7F, 0), {}, PortFlags);
    TMIDIProcessParams P;
    P.Reset();
    P.SetMessage(Pack(0xC0, 0, 0), -1);
    // Set by hand after SetMessage, so that a program number above 127 reaches the selection; it
    // comes out as 2, like 130 & 0x7F.
    P.Data1 = 130;
    P.PMEFlags = PME_System;
    Device.ProcessMIDIMsg(P);
    Device.ProcessMIDIEvent(Pack(0xC0, 5, 0), {}, PME_FromHost);
    EXPECT_EQ(Links.Calls, (TStrings{"Select 2", "Select 2"}));
}

TEST_F(MIDIMessageProcessing, BendNudgesTheTempoWhileTheTapWindowIsFocused)
{
    Links.TapFocused = true;
    Device.ProcessMIDIEvent(Pack(0xE0, 0x00, 0x42), {}, PortFlags); // +256
    Device.ProcessMIDIEvent(Pack(0xE0, 0x7F, 0x7F), {}, PortFlags);
    ASSERT_EQ(Links.Nudges.size(), 2u);
    // 0x42 << 7 is 8448, 256 above centre. The formula below would give about 1.0027 for it, but
    // exactly 1.0 is expected: a bend this small counts as centre.
    EXPECT_EQ(Links.Nudges[0], 1.0);
    EXPECT_DOUBLE_EQ(Links.Nudges[1], std::pow(2.0, 8191.0 / 65536));
    EXPECT_TRUE(Links.Calls.empty());
}

TEST_F(MIDIMessageProcessing, SustainAndSostenutoGoToTheHoldPedalWhenTheOptionIsOn)
{
    Device.ProcessMIDIEvent(Pack(0xB1, 64, 127), {}, PortFlags);
    EXPECT_TRUE(Links.Calls.empty());
    Links.Hold = true;
    Device.ProcessMIDIEvent(Pack(0xB1, 64, 64), {}, PortFlags);
    Device.ProcessMIDIEvent(Pack(0xB1, 66, 100), {}, PortFlags);
    Device.ProcessMIDIEvent(Pack(0xB1, 66, 63), {}, PortFlags);
    // A value of 64 presses and 63 releases. Sustain gives 1, sostenuto 2 and the release 0; the
    // last number is the channel.
    EXPECT_EQ(Links.Calls, (TStrings{"Hold 1 1", "Hold 2 1", "Hold 0 1"}));
}

TEST_F(MIDIMessageProcessing, DispatchAsksTheDialogThenTheLinksThenTheGenericMappings)
{
    std::vector<std::string> Order;
    LinkDialogHook = [&](TMIDIInDevice&, TMIDIProcessParams&) {
        Order.push_back("dialog");
        return 0;
    };
    GenericMappingHook = [&](TMIDIInDevice&, TMIDIProcessParams&) {
        Order.push_back("generic");
        return 5;
    };
    Device.ProcessMIDIEvent(Pack(0xB0, 20, 1), {}, PortFlags);
    EXPECT_EQ(Order, (TStrings{"dialog", "generic"}));
    EXPECT_EQ(Links.Activity.back(), 3);

    Order.clear();
    Links.Links.Add(DispatchLink(20, 0x55, RC_MIDILink));
    Device.ProcessMIDIEvent(Pack(0xB0, 20, 1), {}, PortFlags);
    EXPECT_EQ(Order, (TStrings{"dialog"}));
    EXPECT_EQ(Links.Activity.back(), 2);

    Order.clear();
    // A nonzero answer from the dialog ends the dispatch, so the link added above gets nothing.
    LinkDialogHook = [&](TMIDIInDevice&, TMIDIProcessParams&) { return 1; };
    Links.Calls.clear();
    Device.ProcessMIDIEvent(Pack(0xB0, 20, 1), {}, PortFlags);
    EXPECT_TRUE(Links.Calls.empty());
}

TEST_F(MIDIMessageProcessing, LinkModesFlagsAndSkippedTargets)
{
    // Channel 2 on port 0: MIDIChanEx 66.
    Device.PortNum = 0;
    // The upper 16 bits hold the extended channel, 64 + 2 for port 0, and the lower ones the
    // controller. The links at ID - 1 and ID + 1 are neighbours that must stay silent.
    const int32_t ID = 66 * 65536 + 30;
    Links.Links.Add(DispatchLink(ID - 1, 0x99, 0));
    Links.Links.Add(DispatchLink(ID, 0x11, 0x300));
    Links.Links.Add(DispatchLink(ID, 0x12, 0x200));
    Links.Links.Add(DispatchLink(ID, 0x13, 0x400 | RC_Smoothing));
    Links.Links.Add(DispatchLink(ID, NoLinkTarget, 0));
    Links.Links.Add(DispatchLink(ID, 0x14, 0));
    Links.Links.Add(DispatchLink(ID + 1, 0x98, 0));
    Links.Links[3].SmoothSpeed = 300;
    Device.ProcessMIDIEvent(Pack(0xB2, 30, 127), {}, PortFlags);
    Device.ProcessMIDIEvent(Pack(0xB2, 30, 0), {}, PME_System);
    Links.Recording = true;
    Device.ProcessMIDIEvent(Pack(0xB2, 30, 0), {}, PME_System);
    // Matching links are called in the order they were added, and the one with NoLinkTarget is
    // passed over. At 127 the flags 0x300 send 1, 0x200 sends 0 and 0x400 the scaled 65536; at 0
    // these three send nothing and just the plain link fires, once per message.
    EXPECT_EQ(Links.Calls, (TStrings{
                               "Control 17 1 1013 0 2",
                               "Control 18 0 1013 0 2",
                               "Control 19 65536 1013 300 0",
                               "Control 20 65536 1013 0 0",
                               "Control 20 0 433 0 0",
                               "Control 20 0 1009 0 0",
                           }));
}

TEST_F(MIDIMessageProcessing, PluginsSeeThePortsMessagesFirstAndMayConsumeThem)
{
    struct TPluginLinks : TMIDIProcessRecordingLinks {
        bool OfferToPlugins(uint32_t& Msg) override
        {
            Seen.push_back(Msg);
            // Returning false consumes the message: 0x91 makes no call and no activity.
            if ((Msg & 0xFF) == 0x91)
                return false;
            Msg = (Msg & 0xFF00FFFF) | 99 << 16; // the plugin rewrites the velocity
            return true;
        }
        std::vector<uint32_t> Seen;
    } Plugins;
    Device.PortNum = 3;
    Device.ProcessMIDIEvent(Pack(0x90, 60, 10), {}, PortFlags);
    Device.ProcessMIDIEvent(Pack(0x91, 60, 10), {}, PortFlags);
    // With no port number the message skips the plugins and keeps its velocity of 10.
    Device.PortNum = -1;
    Device.ProcessMIDIEvent(Pack(0x92, 60, 10), {}, PortFlags);
    EXPECT_EQ(Plugins.Seen, (std::vector<uint32_t>{Pack(0x90, 60, 10) | 3u << 24, Pack(0x91, 60, 10) | 3u << 24}));
    EXPECT_EQ(Plugins.Calls, (TStrings{"Typed 60 99 0", "Typed 60 10 2"}));
    EXPECT_EQ(Plugins.Activity, (std::vector<int32_t>{2, 2}));
}

TEST_F(MIDIMessageProcessing, TheDebugLogShowsEachMessageAndHowFarItGot)
{
    Device.ProcessMIDIEvent(Pack(0xB0, 7, 64), {}, PortFlags);
    EXPECT_TRUE(Links.DebugLog.empty()); // the switch is off

    Links.DebugLogOn = true;
    Links.Links.Add(DispatchLink(7, 0x55, RC_MIDILink));
    // Controller 96 steps controller 7, which is why the link on 7 takes it; the log shows the
    // bytes as they came, 60 being 96 in hex.
    Device.ProcessMIDIEvent(Pack(0xB0, 96, 7), {}, PortFlags);
    EXPECT_EQ(Links.DebugLog, (TStrings{"\uE5A0(generic controller):  \uE5FFB0  60  07  Control Change: ",
                                        "Handled (first chance)  Increment +1"}));

    struct TCase {
        int32_t Handled, IsIncrement, OutEV;
        const char* Line;
    };
    // Handled picks the wording: 0 not handled, 1 first chance, 2 and 7 last chance. An absolute
    // value is shown as OutEV x 100 / 65536, so 33026 is 50.4 and prints 50%, and 24576 is 37.5
    // and goes to the even 38. A step of 0 is worded as a decrement.
    const TCase Cases[] = {
        {0, 0, 33026, "Not handled  Absolute 50%"},
        {1, 0, 65536, "Handled (first chance)  Absolute 100%"},
        {2, 0, 8192, "Handled (last chance)  Absolute 12%"}, // 12.5 rounds to even
        {7, 0, 24576, "Handled (last chance)  Absolute 38%"},
        {1, 1, 3, "Handled (first chance)  Increment +3"},
        {0, 1, -1, "Not handled  Decrement -1"},
        {0, 1, 0, "Not handled  Decrement 0"},
        {1, 2, 1, "Handled (first chance)  Switch"},
        {1, 3, 1, "Handled (first chance)"},
        {-1, 0, 0, nullptr}, // consumed: no line
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Handled * 100 + C.IsIncrement);
        Links.DebugLog.clear();
        TMIDIProcessParams P;
        P.Handled = C.Handled;
        P.IsIncrement = C.IsIncrement;
        P.OutEV = C.OutEV;
        Device.ShowHandledState(P);
        EXPECT_EQ(Links.DebugLog, C.Line ? TStrings{C.Line} : TStrings{});
    }
}

TEST_F(MIDIMessageProcessing, InternalEventsReachTheirLinksLikeAPortsControls)
{
    // A playlist track's live value: control index 1 on channel 2, track 3 as number 386.
    TMIDIInDevice_Plugin Internal;
    Links.Links.Add(DispatchLink(2 * 65536 + 386, 0x77, RC_MIDILink));
    TMIDIProcessParams Seen;
    // Captured in the dialog hook, which runs before the links; the link takes the event, so the
    // generic hook would not be reached.
    LinkDialogHook = [&Seen](TMIDIInDevice&, TMIDIProcessParams& P) {
        Seen = P;
        return 0;
    };
    EXPECT_EQ(Internal.ProcessInternalEvent(2, 386, 40000, PortFlags), 0);
    EXPECT_EQ(Links.Calls, (TStrings{"Control 119 40000 1013 0 0"}));
    EXPECT_EQ(Seen.MIDIID, 0xB0);
    EXPECT_EQ(Seen.MIDIChanEx, 2);
    EXPECT_EQ(Seen.Data1, 386);
    EXPECT_EQ(Seen.Data2, 0);
    EXPECT_EQ(Seen.InEV, 40000);
    EXPECT_EQ(Seen.IsIncrement, 0);
    EXPECT_EQ(Seen.PMEFlags, PortFlags | PME_System_Safe);

    Links.AppReady = false;
    Internal.ProcessInternalEvent(2, 386, 0, PME_System);
    // While the application is not ready PME_System_Safe is not added, yet the link still gets the
    // value.
    EXPECT_EQ(Seen.PMEFlags, PME_System);
    EXPECT_EQ(Links.Calls.back(), "Control 119 0 433 0 0");

    // The multi-link session ends first; the value reaches nothing.
    Links.Calls.clear();
    Links.MultiLinkEnding = true;
    Internal.ProcessInternalEvent(2, 386, 65536, PortFlags);
    EXPECT_TRUE(Links.Calls.empty());
}

// Size must be at least 6: the closing F7 is written last and would replace the command in a
// shorter message.
std::vector<uint8_t> MMC(uint8_t Command, size_t Size = 6)
{
    std::vector<uint8_t> S(Size, 0);
    S[0] = 0xF0;
    S[1] = 0x7F;
    S[2] = 0x7F;
    S[3] = 0x06;
    S[4] = Command;
    S.back() = 0xF7;
    return S;
}

TEST(UniversalSysEx, Codes)
{
    std::vector<uint8_t> Locate = MMC(0x44, 13);
    Locate[5] = 0x06;
    Locate[6] = 0x01;
    std::vector<uint8_t> ShortLocate = MMC(0x44, 12);
    ShortLocate[5] = 0x06;
    ShortLocate[6] = 0x01;
    std::vector<uint8_t> Unterminated = MMC(0x02);
    Unterminated.back() = 0;
    struct TCase {
        std::vector<uint8_t> SysEx;
        int32_t Code, DeviceID;
    };
    // The device ID is the third byte once the frame and the 7E or 7F are accepted, otherwise
    // 0x7F: the second case fails with -1 yet reports 0x10, while 0x43 in the second byte reports
    // 0x7F. Command 0x08 needs more than six bytes: six give -3, nine give 8.
    const TCase Cases[] = {
        {{0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}, 0x80, 0x10},
        {{0xF0, 0x7E, 0x10, 0x06, 0x02, 0xF7}, -1, 0x10},
        {MMC(0x01), 1, 0x7F},
        {MMC(0x40), 0x40, 0x7F},
        {Locate, 0x44, 0x7F},
        {ShortLocate, -3, 0x7F},
        {MMC(0x08), -3, 0x7F},
        {MMC(0x08, 9), 8, 0x7F},
        {MMC(0x0B), -4, 0x7F},
        {{0xF0, 0x7F, 0x01, 0x05, 0x01, 0xF7}, -3, 0x01},
        {{0xF0, 0x43, 0x10, 0x06, 0x01, 0xF7}, -1, 0x7F},
        {{0xF0, 0x7F, 0x7F, 0x06, 0xF7}, -1, 0x7F},
        {Unterminated, -1, 0x7F},
        {{}, -1, 0x7F},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::PrintToString(C.SysEx));
        // Start values that no case expects, so the checks show that both are written even when
        // decoding fails.
        int32_t DeviceID = 0, Value = 5;
        EXPECT_EQ(DecodeUniversalSysEx(C.SysEx, DeviceID, Value), C.Code);
        EXPECT_EQ(DeviceID, C.DeviceID);
        EXPECT_EQ(Value, 0);
    }
}

TEST_F(MIDIMessageProcessing, MachineControlAndRealtimeDriveTheTransportOnlyForTheSystem)
{
    const uint8_t Commands[] = {1, 2, 3, 4, 5, 6, 7, 9, 0x0F};
    for (uint8_t C : Commands)
        Device.ProcessMIDIEvent(0xF0, MMC(C), PortFlags);
    Device.ProcessMIDIEvent(0xF0, MMC(0x08, 9), PortFlags);
    for (uint32_t Status : {0xFAu, 0xFBu, 0xFCu, 0xF8u})
        Device.ProcessMIDIEvent(Status, {}, PortFlags);
    // Eight calls come from the commands 1 to 7 and 9; FA, FB and FC account for the other four.
    // 0x0F, 0x08 and the clock byte F8 drive nothing and show activity 1 instead of 2.
    const TStrings Acted = {
        "Command 11 1 47 15", "Command 10 1 47 15", "Command 10 1 47 15", "Bars 1", "Bars -1",
        "Command 12 1 47 15", "RecordButton", "Playing 2", "Playing 0", "Playing 1", "Playing 1", "Playing 2",
    };
    EXPECT_EQ(Links.Calls, Acted);
    EXPECT_EQ(Links.Activity, (std::vector<int32_t>{2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2, 2, 1}));

    Links.Calls.clear();
    Links.AppReady = false;
    // PME_System is enough even while the application is not ready; the same command and the
    // real-time bytes from the host do nothing.
    Device.ProcessMIDIEvent(0xF0, MMC(1), PME_System);
    for (uint32_t Status : {0xFAu, 0xFBu, 0xFCu})
        Device.ProcessMIDIEvent(Status, {}, PME_FromHost);
    Device.ProcessMIDIEvent(0xF0, MMC(1), PME_FromHost);
    EXPECT_EQ(Links.Calls, (TStrings{"Command 11 1 2 15"}));
}

} // namespace
