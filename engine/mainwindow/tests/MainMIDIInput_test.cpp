// MIDI input in the started program with its main window: machine control drives the transport,
// the record button and the song position, the focused tap window takes the pitch bend as a
// tempo nudge, the settings' hold option holds the selected channel, the focused plugin window's
// native plugin takes notes first, and the input light shows what became of each message for its
// time.
#include "engine/mainwindow/MainMIDIProcessLinks.h"

#include <cmath>
#include <vector>

#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/app/AppSettings.h"
#include "engine/app/MainForms.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/GlobalCommands.h"
#include "engine/mainwindow/ParamMenuLinks.h"
#include "engine/mainwindow/TapTempoForm.h"
#include "engine/mainwindow/TempoTap.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mainwindow/tests/RecordingCommandLinks.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/mixer/DSP_Plugins.h"
#include "engine/mixer/MixRoutine.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "testing/ScopedOverride.h"

// Has to be defined before TestPlug.h is included for the header to see it.
#define VN_PLUG_NAME "NoteTaker"
#include "Units/host/tests/plugins/TestPlug.h"

#include <gtest/gtest.h>

namespace main_form_test {
namespace {

// The flags of a message from a MIDI port. The machine control test sends one message with
// PME_FromHost instead, and that one is ignored.
constexpr TPMEFlags PortFlags = PME_LiveInput | PME_System | PME_PreviewNote | PME_FromMIDI;

// A MIDI machine control message: system exclusive start, real-time class, 7F for all devices, 06
// for a command, the command itself and the end byte. The tests use 01 stop, 02 play, 04 forward,
// 05 rewind, 06 record strobe and 07 record exit.
std::vector<uint8_t> MachineControl(uint8_t Command) { return {0xF0, 0x7F, 0x7F, 0x06, Command, 0xF7}; }

// Takes every message its window offers it.
class TNoteTaker final : public TTestPlug {
public:
    TNoteTaker() : TTestPlug(nullptr, 0, 0) {}
    intptr_t Dispatcher(intptr_t ID, intptr_t, intptr_t Value) override
    {
        // Returning 0 leaves every other request unanswered, while the 1 below claims the message.
        // The packed message arrives in Value.
        if (ID != PlugMsg_MIDIIn)
            return 0;
        Taken.push_back(uint32_t(Value));
        return 1;
    }
    std::vector<uint32_t> Taken;
};

// Env and Start come first, so the program is up before Links, Main and Keys are made. Keys is fed
// by hand through Send and SendMachineControl, with no real port behind it.
struct MainMIDIInput : ::testing::Test {
    // The body runs after all members are built, so the program has already started when its audio
    // output is closed.
    MainMIDIInput() { EngineObjects->CloseAudioOutput(); }
    // A short message is packed with the status in the low byte and the two data bytes above it:
    // note 60 at velocity 100 is 0x90 | 60 << 8 | 100 << 16 = 0x643C90. The byte list stays empty.
    void Send(uint32_t Msg) { Keys.ProcessMIDIEvent(Msg, {}, PortFlags); }
    // A system exclusive message does not fit the packed form, so only its status goes there and
    // the whole message travels as bytes.
    void SendMachineControl(uint8_t Command) { Keys.ProcessMIDIEvent(0xF0, MachineControl(Command), PortFlags); }
    TPublicChannel& FirstChannel() { return *EngineObjects->Rack().ChanList.GetChannel(0); }

    TStartEnvironment Env;
    TMainWindowStart Start;
    TRecordingCommandLinks Links;
    TTamborelMainForm& Main = Start.Main();
    TMIDIInDevice Keys;
};

TEST_F(MainMIDIInput, MachineControlDrivesTheTransportTheRecordButtonAndThePosition)
{
    TSongState& Song = EngineObjects->Song();
    SendMachineControl(0x02);
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    SendMachineControl(0x01);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);

    ASSERT_FALSE(Main.RecBtn->Down());
    SendMachineControl(0x06);
    EXPECT_TRUE(Main.RecBtn->Down()) << "record strobe";
    SendMachineControl(0x07);
    EXPECT_FALSE(Main.RecBtn->Down()) << "record exit";
    // A second exit with the button already up must leave it up, so exit is not a toggle.
    SendMachineControl(0x07);
    EXPECT_FALSE(Main.RecBtn->Down());

    // Forward and rewind each move by one bar. Links records the calls, so their order and
    // arguments are compared rather than the position.
    SendMachineControl(0x04);
    SendMachineControl(0x05);
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"MoveSongPosByBars 1", "MoveSongPosByBars -1"}));

    // A host's machine control may not drive the program.
    Keys.ProcessMIDIEvent(0xF0, MachineControl(0x02), PME_FromHost);
    // The song was stopped above, so a play command that got through would show here.
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);
}

TEST_F(MainMIDIInput, TheInputLightShowsEachMessagesStateUntilItsCountdownEnds)
{
    TGUIRefresh& Refresh = *Main.Refresh;
    // The countdown is in whole frames: 144 / 40 = 3.6 gives 3. At the 200 ms used at the end, 144
    // / 200 would give 0, so it is raised to 1.
    Refresh.SetFrameInterval(40);
    Send(0x90 | 60 << 8 | 100 << 16);
    EXPECT_EQ(Main.MIDIInputLED->Tag, 2) << "a note the program played: first chance";
    EXPECT_EQ(Refresh.MIDIInputLEDCountdown, 3) << "144 ms of 40 ms frames";
    // Releases the note so that it does not go on sounding while the unlinked control is tested.
    Send(0x80 | 60 << 8);
    Send(0xB0 | 20 << 8 | 64 << 16);
    EXPECT_EQ(Main.MIDIInputLED->Tag, 1) << "a control with no link: not handled";
    // Of the three frames counted, two leave the light as it is and the third puts it out.
    for (int32_t Frame = 0; Frame < 2; ++Frame)
        Refresh.VisualTimerTimer();
    EXPECT_EQ(Main.MIDIInputLED->Tag, 1);
    Refresh.VisualTimerTimer();
    EXPECT_EQ(Main.MIDIInputLED->Tag, 0);

    Refresh.SetFrameInterval(200);
    Send(0xB0 | 20 << 8 | 64 << 16);
    EXPECT_EQ(Refresh.MIDIInputLEDCountdown, 1) << "one frame at the least";
}

TEST_F(MainMIDIInput, TheFocusedTapWindowTakesThePitchBendAsATempoNudgeAndKeysAsTaps)
{
    TSongState& Song = EngineObjects->Song();
    // The same full bend as below, sent before a tap window is open, must leave the nudge at 1.
    Send(0xE0 | 0x7F << 8 | 0x7F << 16);
    EXPECT_DOUBLE_EQ(Song.TempoNudge, 1.0) << "no tap window";

    ParamMenuLinks().Commands->TapTempoMenuClick();
    ASSERT_TRUE(TapTempoForm);
    // The bend is routed by focus, so the checks below mean nothing unless the tap window has it.
    ASSERT_EQ(GetFocusedForm(), TapTempoForm);
    Send(0xE0 | 0x7F << 8 | 0x7F << 16);
    // The data bytes give 127 * 128 + 127 = 16383, which is 8191 above the centre of 8192. The
    // nudge is 2^(8191 / 65536), about 1.09.
    EXPECT_DOUBLE_EQ(Song.TempoNudge, std::pow(2.0, 8191 / 65536.0));
    // 0x42 * 128 = 8448. An offset this small counts as centred, so the nudge returns to exactly
    // 1.
    Send(0xE0 | 0x00 << 8 | 0x42 << 16); // 256 above the centre
    EXPECT_DOUBLE_EQ(Song.TempoNudge, 1.0);
    // A key's press taps, its release does not.
    TTempoTap& Tap = *Main.TempoTap;
    // A value that no tap is expected to store, so any tap shows as a change.
    Tap.LastTapTime = -1;
    Send(0x90 | 60 << 8 | 100 << 16);
    const double Tapped = Tap.LastTapTime;
    EXPECT_NE(Tapped, -1) << "the press tapped";
    Send(0x80 | 60 << 8);
    EXPECT_EQ(Tap.LastTapTime, Tapped);
    TapTempoForm->Close();
    // Lets messages left by the close be handled before the fixture is torn down.
    Application->ProcessMessages();
}

TEST_F(MainMIDIInput, TheHoldOptionTurnsSustainAndSostenutoIntoTheSelectedChannelsHold)
{
    TPublicChannel& Channel = FirstChannel();
    // The hold goes to the selected channel, so the one checked must be the only one selected.
    SelectChannelAlone(EngineObjects->Rack(), Channel);
    auto& HoldBox = dynamic_cast<TQuickCheckBox&>(*AppForm(TAppForm::MIDI)->FindComponent(u"KbHoldSupportBox"));
    EXPECT_TRUE(HoldBox.Checked()) << "on by default";
    HoldBox.SetChecked(false);
    Send(0xB0 | 64 << 8 | 127 << 16);
    EXPECT_EQ(Channel.IsHolding, 0) << "the option is off";

    HoldBox.SetChecked(true);
    // Controller 64 is sustain and sets 1, controller 66 is sostenuto and sets 2. Values from 64
    // up turn the hold on and lower ones turn it off, hence the 63 and 64 rows. The rows run in
    // order on one channel, so each off row clears the hold that the row before it set.
    const struct {
        uint32_t Controller, Value;
        int32_t Hold;
    } Cases[] = {{64, 127, 1}, {64, 63, 0}, {66, 64, 2}, {66, 0, 0}, {64, 64, 1}};
    for (const auto& C : Cases) {
        Send(0xB0 | C.Controller << 8 | C.Value << 16);
        EXPECT_EQ(Channel.IsHolding, C.Hold) << C.Controller << " " << C.Value;
    }
    EXPECT_EQ(Main.MIDIInputLED->Tag, 2);
}

TEST_F(MainMIDIInput, TheFocusedPluginWindowsNativePluginTakesNotesFirst)
{
    TPublicChannel& Channel = FirstChannel();
    TNoteTaker Plug;
    // Puts Plug in the channel's place for its native plugin until the scope ends. It is declared
    // after Plug, so the old pointer is back before Plug is destroyed.
    vntest::TScopedOverride<TBrivoPlug*> Native(Channel.BrivoPlug, &Plug);
    Send(0x90 | 60 << 8 | 100 << 16);
    EXPECT_TRUE(Plug.Taken.empty()) << "no plugin window";

    Channel.ShowEditor(1);
    auto* Window = dynamic_cast<TPluginForm*>(Channel.EditorForm.get());
    ASSERT_TRUE(Window);
    Screen->SetActiveForm(Window); // as a detached window is
    ASSERT_EQ(GetFocusedForm(), Window);
    // Note 62 differs from the earlier 60, so the list shows which one arrived. Plug would accept
    // the control too, so its absence proves that only notes are offered.
    Send(0x90 | 62 << 8 | 100 << 16);
    Send(0xB0 | 20 << 8 | 64 << 16);
    EXPECT_EQ(Plug.Taken, (std::vector<uint32_t>{0x90 | 62 << 8 | 100 << 16})) << "notes only";
    EXPECT_EQ(Main.MIDIInputLED->Tag, 1) << "the control after it";
    // Focus goes back to the main window before the editor form is destroyed, so the screen is not
    // left with a destroyed form as its active one.
    Screen->SetActiveForm(&Main);
    Channel.DestroyEditorForm(false);
}

} // namespace
} // namespace main_form_test
