// The tap window in the started program: its keys, its display and its close.
#include "engine/mainwindow/TapTempoForm.h"

#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ParamMenuLinks.h"
#include "engine/mainwindow/TempoTap.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mainwindow/tests/RecordingCommandLinks.h"
#include "engine/mixer/MixRoutine.h"
#include "platform/vcl/Application.h"
#include "platform/win/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TRecordingCommandLinks;
using main_form_test::TStartEnvironment;

// Opens the tap window through its menu command before each test and closes it after. Keys are
// handed straight to the window's handlers, so neither focus nor the message queue plays a part,
// and tap times come from the song's MIDI message time, which makes every interval exact.
class TapTempoFormTest : public ::testing::Test {
protected:
    TapTempoFormTest()
    {
        EngineObjects->CloseAudioOutput();
        // The same command closes a window that is already open, so this relies on none being left
        // from an earlier test.
        ParamMenuLinks().Commands->TapTempoMenuClick();
    }
    ~TapTempoFormTest() override
    {
        // A test may have closed the window itself; the pointer is null by then.
        if (TapTempoForm)
            TapTempoForm->Close();
        // Close only finishes when messages are processed. That has to happen here, in the
        // destructor's body, while the main window and the environment still exist: members are
        // destroyed after it.
        Application->ProcessMessages();
    }
    TTapTempoForm& Form() { return *TapTempoForm; }
    void Key(uint16_t Code, bool Down)
    {
        uint16_t K = Code;
        TKeyEvent& Handler = Down ? Form().OnKeyDown : Form().OnKeyUp;
        Handler(Form(), K, 0);
    }
    void TapAt(uint32_t Time)
    {
        // The stamp must be set before the press, because the press is what taps.
        EngineObjects->Song().MIDIMessageTimeMS = Time;
        Key(VK_RETURN, true);
        Key(VK_RETURN, false);
    }

    // The order of these members matters: the main window needs the environment, and the two
    // references are taken from the started window.
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TTempoTap& Tap = *Main.TempoTap;
};

TEST_F(TapTempoFormTest, EnterTapsOnThePressAndTheButtonShowsTheTempo)
{
    ASSERT_TRUE(TapTempoForm);
    EXPECT_EQ(Form().TapBtn->Caption(), u"TAP");
    EXPECT_EQ(Form().WaitingGauge->Value(), 1);
    EXPECT_EQ(uint32_t(Form().WaitingGauge->Color()), TapGaugeAccentColor);
    EngineObjects->Song().MIDIMessageTimeMS = 100000;
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    EngineObjects->Song().MIDIMessageTimeMS = 100500;
    Key(VK_RETURN, true);
    // TapCount counts intervals, not taps: two taps give 1. The gauge stands one higher, 1 before
    // any tap and 2 now.
    EXPECT_EQ(Tap.TapCount, 1);
    Key(VK_RETURN, false);
    EXPECT_EQ(Tap.TapCount, 1) << "the release taps not";
    // 60000 ms / 500 ms = 120 BPM.
    EXPECT_EQ(Form().TapBtn->Caption(), u"120");
    EXPECT_EQ(Form().WaitingGauge->Value(), 2);
    EXPECT_EQ(uint32_t(Form().WaitingGauge->Color()), TapGaugeColor);
    EXPECT_FLOAT_EQ(Form().TapBtn->QuickFont().Height(), 40);
    // Fifteen more taps, at 101000 to 108000 ms, make seventeen in all and so sixteen intervals.
    // That is the point where the tempo counts as settled: the font grows from 40 to 56 and the
    // gauge takes the accent colour it had before the first tap.
    for (uint32_t I = 2; I <= 16; ++I)
        TapAt(100000 + 500 * I);
    EXPECT_EQ(Tap.TapCount, 16);
    EXPECT_FLOAT_EQ(Form().TapBtn->QuickFont().Height(), 56);
    EXPECT_EQ(uint32_t(Form().WaitingGauge->Color()), TapGaugeAccentColor);
}

TEST_F(TapTempoFormTest, TheArrowKeysNudgeWhileHeld)
{
    const struct {
        uint16_t Key;
        double Factor;
    } Cases[] = {{VK_LEFT, 1 / 1.02}, {VK_RIGHT, 1.02}};
    // A press sets the factor and the release puts back exactly 1.0, so the second case starts
    // from a neutral nudge.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Key);
        Key(C.Key, true);
        EXPECT_DOUBLE_EQ(EngineObjects->Song().TempoNudge, C.Factor);
        Key(C.Key, false);
        EXPECT_DOUBLE_EQ(EngineObjects->Song().TempoNudge, 1.0);
    }
}

TEST_F(TapTempoFormTest, OtherKeysGoToTheMainWindow)
{
    TRecordingCommandLinks Links;
    constexpr uint16_t NumpadDecimal = 110;
    Key(NumpadDecimal, true);
    EXPECT_EQ(Links.Take(), std::vector<std::string>{"JumpToMarker 1"});
    // Sets a nudge by hand, so that the release passed on to the main window has something to
    // undo.
    EngineObjects->Transport().SetTempoNudge(4);
    Key(VK_NUMPAD0, false);
    EXPECT_DOUBLE_EQ(EngineObjects->Song().TempoNudge, 1.0);
    EXPECT_EQ(Tap.TapCount, 0);
}

TEST_F(TapTempoFormTest, ClosingPutsTheProjectTempoBackAndKeepsThePlace)
{
    TapAt(100000);
    TapAt(100400);
    // 400 ms between taps is 60000 / 400 = 150 BPM, and the wheel holds thousandths: 150000.
    EXPECT_EQ(Main.TempoSelect->Value(), 150000);
    // Moves the wheel away from the project tempo, so that the value found after the close can
    // only have been written by closing.
    Main.TempoSelect->SetValue(99000);
    Form().SetBounds(321, 234, Form().Width(), Form().Height());
    Form().Close();
    Application->ProcessMessages();
    EXPECT_FALSE(TapTempoForm);
    EXPECT_EQ(Main.TempoSelect->Value(), 150000) << "the project tempo again";
    const std::u16string Section = LayoutSection + u"\\TapTempoForm";
    // The default of -1 would show up here if the close had saved no position.
    EXPECT_EQ(AppSettingsFile->ReadInteger(Section, u"Left", -1), 321);
    ParamMenuLinks().Commands->TapTempoMenuClick();
    ASSERT_TRUE(TapTempoForm);
    EXPECT_EQ(Form().Left(), 321);
    EXPECT_EQ(Tap.TapCount, 0) << "a new window counts anew";
}

TEST_F(TapTempoFormTest, TheMenuItemClosesAnOpenWindow)
{
    ParamMenuLinks().Commands->TapTempoMenuClick();
    Application->ProcessMessages();
    EXPECT_FALSE(TapTempoForm);
}

TEST_F(TapTempoFormTest, TheMuteBoxSetsTheOptionAndMutesEightBeatsWhilePlaying)
{
    TSongState& Song = EngineObjects->Song();
    TMixRoutine& Routine = EngineObjects->Routine();
    const struct {
        const char* Name;
        bool Playing;
        bool Option;  // after the click
        bool Mutes;
    } Cases[] = {
        {"off while playing", true, false, false},
        {"on while playing", true, true, true},
        {"off while stopped", false, false, false},
        {"on while stopped", false, true, false},
    };
    // Each Switch flips the box from where the last case left it, so the order of the cases is
    // fixed: the option starts on, and the first click turns it off.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Song.PlayState = C.Playing ? PlayState_Playing : PlayState_Stopped;
        // Clears the flag a previous case may have set, so that only this click can account for
        // it.
        Routine.TempoFadeFlags = 0;
        Form().TapMuteBox->Switch();
        EXPECT_EQ(Tap.TapMuteOption, C.Option);
        EXPECT_EQ((Routine.TempoFadeFlags & TempoFade_Start) != 0, C.Mutes);
        if (C.Mutes)
            EXPECT_DOUBLE_EQ(Routine.FadeStep, 1.0 / (8 * Song.TicksPerBeat));
    }
}

TEST_F(TapTempoFormTest, TheStartButtonPlaysTheSongMutedEvenWithTheOptionOff)
{
    TSongState& Song = EngineObjects->Song();
    TMixRoutine& Routine = EngineObjects->Routine();
    // Turns the option off and, below, selects pattern mode: the button has to overcome both.
    Form().TapMuteBox->Switch();
    ASSERT_FALSE(Tap.TapMuteOption);
    Main.PatBtn->UpdateState(true, true);
    ASSERT_FALSE(Song.SongMode);
    Form().MuteNowBtn->Click();
    EXPECT_FALSE(Main.PatBtn->Down());
    EXPECT_TRUE(Song.SongMode);
    EXPECT_TRUE(Main.StartBtn->Down());
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    EXPECT_TRUE(Routine.TempoFadeFlags & TempoFade_Start);
    // The fade begins at level 1.0 and loses one step a tick over eight beats; at 96 ticks a beat
    // the step is 1/768.
    EXPECT_DOUBLE_EQ(Routine.FadeLevel, 1.0);
    EXPECT_DOUBLE_EQ(Routine.FadeStep, 1.0 / (8 * Song.TicksPerBeat));
    // The click really started the transport, so it is stopped before the window is torn down.
    EngineObjects->Transport().SetTransportPlaying(Transport_Stop, 0);
}

TEST(NudgeFactor, ByTag)
{
    // This is 1 / 1.02, so a minus and a plus nudge cancel out.
    EXPECT_DOUBLE_EQ(NudgeFactor(NudgeMinusTag), 0.9803921568627451);
    EXPECT_DOUBLE_EQ(NudgeFactor(NudgePlusTag), 1.02);
}

} // namespace
