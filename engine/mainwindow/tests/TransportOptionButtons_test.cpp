// The transport's option buttons, the record button's question and filter menu, and the
// song-position slider in the started program, clicked as a mouse click would.
#include "engine/mainwindow/TransportOptionButtons.h"

#include "engine/mainwindow/GeneralOptions.h"

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/QuickPopup.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/GeneralOptions.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/MixRoutine.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Input.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Keeps the last help context and one-click kind asked for; 0 means that the call has not come
// since the last reset.
struct TRecordingSettings final : TSettingsWindowLinks {
    int32_t Help = 0, OneClick = 0;
    void ShowHelpContext(int32_t Context) override { Help = Context; }
    void OneClickRecord(int32_t Kind) override { OneClick = Kind; }
};

TEST(TransportOptionButtons, EachToggleFlipsItsOptionAndButtonOnce)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TTransport& T = EngineObjects->Transport();
    struct TCase {
        const char* Name;
        TQuickBtn* Button;
        // A function and not a value, so that each check reads the option as it stands after the
        // click.
        std::function<bool()> Option;
    };
    const TCase Cases[] = {
        {"loop record", Main.LoopRecordBtn, [&] { return T.LoopRecord; }},
        {"blend record", Main.BlendRecordBtn, [&] { return T.BlendRecordOption; }},
        {"count-in", Main.PrecountBtn, [&] { return T.PrecountOption; }},
        {"start on input", Main.StartOnInputBtn, [&] { return T.StartOnInputOption; }},
        {"metronome", Main.MetronomeBtn, [&] { return EngineObjects->Routine().MetronomeOn; }},
        {"typing keyboard", Main.KbToMIDIBtn, [&] { return T.TypingKeyboardToMIDI; }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Taken from the program and not assumed, so the test holds for either default. A click
        // handled twice would leave the option at Before and fail the next check.
        const bool Before = C.Option();
        C.Button->Switch();
        EXPECT_EQ(C.Option(), !Before);
        EXPECT_EQ(C.Button->Down(), !Before);
        C.Button->Switch();
        EXPECT_EQ(C.Option(), Before);
    }
}

TEST(TransportOptionButtons, RecordingWhenPlayingAndTheFilterMenu)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TTransport& T = EngineObjects->Transport();
    EngineObjects->Song().PatternTable[1].PatLength = 384;

    // Calls the handler that opening the menu would run, so the check marks are read as a user
    // would see them.
    Main.RecMenu->OnPopup(*Main.RecMenu);
    EXPECT_TRUE(Main.RecMenu->Items().Items(1)->Checked());
    Main.RecMenu->Items().Items(1)->Click();
    // 13 is 15 without the bit of value 2, the one for notes; the hint then lists only the other
    // three kinds.
    EXPECT_EQ(T.RecordFilter, 13) << "notes off";
    EXPECT_EQ(Main.RecBtn->Hint, u"|^?169^^d^^R ^Record (automation, audio, clips)");
    Main.RecMustPlayMenu->Click();
    EXPECT_TRUE(T.RecordWhenPlaying);

    Main.RecBtn->Switch();
    EXPECT_EQ(EngineObjects->Song().PlayState, PlayState_Precount) << "record also pressed play";
    // Lets the record button up again. Play was pressed along with it but is not released with it,
    // so the stop button has to end the run.
    Main.RecBtn->Switch();
    EXPECT_NE(EngineObjects->Song().PlayState, PlayState_Stopped) << "releasing record never stops";
    Main.StopBtn->Click();
}

TEST(TransportOptionButtons, TheRecordQuestionsAnswers)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TTransport& T = EngineObjects->Transport();
    TRecordingSettings Settings;
    InstallSettingsWindowLinks(&Settings);
    struct TCase {
        int32_t Answer, Filter, OneClick, Help;
        bool ArmedAfter;
    };
    // 256 selects everything, asks for one-click kind 2 and is the only answer to disarm the
    // button. 257 to 259 set filters of their own, and 257 also asks for kind 1. 260 opens help
    // and 512 does nothing more; both leave the filter at 7.
    const TCase Cases[] = {
        {256, 15, 2, 0, false}, {257, 4, 1, 0, true}, {258, 3, 0, 0, true},
        {259, 15, 0, 0, true},  {260, 7, 0, 69, true}, {512, 7, 0, 0, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Answer);
        // Every case starts from 7, which makes an untouched filter recognisable.
        T.SetRecordFilter(7);
        // Assigning a fresh object resets the fields while the address stays the same, so the
        // installed links remain valid.
        Settings = TRecordingSettings{};
        Main.RecBtn->UpdateState(true, false);
        // The answer has to be scripted before the mouse button comes up, since that is what asks
        // the question.
        ScriptMsgBoxAnswers({{C.Answer}});
        Main.RecBtn->OnMouseUp(*Main.RecBtn, TMouseButton::mbLeft, 0, 0, 0);
        EXPECT_EQ(T.RecordFilter, C.Filter);
        EXPECT_EQ(Main.RecBtn->Hint, RecordButtonHint(C.Filter));
        EXPECT_EQ(Settings.OneClick, C.OneClick);
        EXPECT_EQ(Settings.Help, C.Help);
        EXPECT_EQ(Main.RecBtn->Down(), C.ArmedAfter);
    }
    // Taking the boxes also clears them, so the later check for none sees only what comes after
    // this.
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 6u);
    EXPECT_EQ(Boxes[0].Caption, u"Запись") << "the text's first part is the caption";
    EXPECT_TRUE(Boxes[0].DontShowAgainVisible);
    ASSERT_GE(Boxes[0].Buttons.size(), 5u);
    Main.RecBtn->UpdateState(false, false);
    Main.RecBtn->OnMouseUp(*Main.RecBtn, TMouseButton::mbLeft, 0, 0, 0);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty()) << "no question with the button up";
    // Settings lives on this function's stack, so the links must be removed before it goes.
    InstallSettingsWindowLinks(nullptr);
}

// Scroll Lock off means auto-scroll on: the button presses the key only when the light disagrees.
TEST(TransportOptionButtons, AutoScrollPressesScrollLockOnlyWhenItDisagrees)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TTransport& T = EngineObjects->Transport();
    ASSERT_FALSE(T.AutoScrollOption);
    // The test starts with the two in disagreement: the light is off, which means auto-scroll on,
    // while the option is off. Turning the option on thus needs no key, and turning it off needs
    // one press, sent as a key down and a key up.
    ASSERT_EQ(GetKeyState(VK_SCROLL) & 1, 0);
    // Drops input recorded before the first click, which would otherwise be counted as that
    // click's.
    TakeSentKeyboardInput();
    const std::vector<TKeyInput> OnePress = {{VK_SCROLL, 0}, {VK_SCROLL, KEYEVENTF_KEYUP}};
    struct TStep {
        bool Option;
        std::vector<TKeyInput> Sent;
    };
    for (const TStep& S : {TStep{true, {}}, TStep{false, OnePress}}) {
        Main.AutoScrollBtn->Switch();
        EXPECT_EQ(T.AutoScrollOption, S.Option);
        EXPECT_EQ(Main.AutoScrollBtn->Down(), S.Option);
        EXPECT_EQ(TakeSentKeyboardInput(), S.Sent);
        EXPECT_EQ(Main.AutoScrollBtn->Tag, 0) << "the key handler may toggle again";
    }
}

TEST(TransportOptionButtons, TheSliderMovesThePositionUnlessTheSongIsEmpty)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TTransport& T = EngineObjects->Transport();
    // A position other than 0, so that a wrong jump to the start would show.
    T.SetSongPosTicks(7);
    // A maximum below the minimum is how the slider stands for an empty song; the release must
    // then leave the position at 7.
    Main.SongPosSlider->SetMinMax(1, 0);
    Main.SongPosSlider->OnRelease(*Main.SongPosSlider);
    EXPECT_EQ(T.SongPosTicks(), 7);
    Main.SongPosSlider->SetMinMax(1, 1000);
    // Moves the slider without a release; the handler called next is what carries 300 over to the
    // transport.
    Main.SongPosSlider->UpdateValue(300, false);
    Main.SongPosSlider->OnRelease(*Main.SongPosSlider);
    EXPECT_EQ(T.SongPosTicks(), 300);
}

} // namespace
