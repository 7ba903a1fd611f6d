/*
 * Checks the main window's smaller operations: the metronome sound, the lock on the song position,
 * the step lights, half speed, zip progress, zooming and the text shown for an empty value. Most
 * tests start the program and drive TMainWindowOps through the running window, then read the
 * result from the song state, the controls or the hints. The file name, zoom and empty text checks
 * call functions that need no window.
 */
#include "engine/mainwindow/MainWindowOps.h"

#include <vector>

#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickScroller.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/ParamMenu.h"
#include "platform/vcl/Menus.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"

namespace main_window_ops_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

TEST(MainWindowOps, TheMetronomeNumberIsClampedToItsFourSounds)
{
    // The number is passed by reference and clamped to 0..3 in place, so 7 becomes 3 and -2
    // becomes 0. The file carries the clamped number plus one, except that 0 has no digit: 3 gives
    // Metronome4.wav.
    const struct {
        int32_t Number;
        const char16_t* File;
        int32_t Stored;
    } Cases[] = {{7, u"Metronome4.wav", 3}, {-2, u"Metronome.wav", 0}, {0, u"Metronome.wav", 0},
                 {1, u"Metronome2.wav", 1}, {2, u"Metronome3.wav", 2}};
    for (const auto& C : Cases) {
        int32_t Number = C.Number;
        EXPECT_EQ(MetronomeFileName(Number), C.File) << C.Number;
        EXPECT_EQ(Number, C.Stored) << C.Number;
    }
    TStartEnvironment Env;
    TMainWindowStart Start;
    TMainWindowOps& Ops = *Start.Main().Ops;
    // The clamped number is stored back even though no sound file is found.
    Ops.MetronomeNumber = 7;
    Ops.LoadMetronomeSound();  // the program folder of a test holds no metronome sound
    EXPECT_EQ(Ops.MetronomeNumber, 3);
    EXPECT_EQ(Start.Posts().Hints.back(), u"") << "the hint is cleared";
}

TEST(MainWindowOps, TheSongPositionIsFreeWhenUnlockedAndNotHeldByTheLiveZone)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TMainWindowOps& Ops = *Main.Ops;
    TTransport& T = EngineObjects->Transport();
    TSongState& Song = EngineObjects->Song();
    Main.SongPosSlider->SetEnabled(true);
    // The live zone holds the position only in a performance song with a live zone, played.
    const struct {
        bool Unlocked, Performance;
        int32_t PerformanceStart;
        bool SongMode, Playing, Free;
    } Cases[] = {
        {true, true, 384, true, true, false},   {true, true, 384, true, false, true},
        {true, true, 0, true, true, true},      {true, true, 384, false, true, true},
        {true, false, 384, true, true, true},   {false, false, 0, false, false, false},
        {true, false, 0, false, false, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Unlocked << C.Performance << C.PerformanceStart << C.SongMode << C.Playing);
        T.PerformanceMode = C.Performance;
        T.PerformanceStart = C.PerformanceStart;
        Song.SongMode = C.SongMode;
        Main.StartBtn->SetChecked(C.Playing);
        // Called last, with the row's other conditions already set for it to weigh.
        Ops.SetSongPosUnlocked(C.Unlocked);
        EXPECT_EQ(Ops.SongPosFree, C.Free);
        EXPECT_EQ(Main.SongPosSlider->Enabled(), C.Free) << "the slider follows";
    }
}

TEST(MainWindowOps, ASeekResetsTheRacksStepLEDsAndTheNextFrameLightsTheNewStep)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    TMainWindowOps& Ops = *Start.Main().Ops;
    // A leftover step that the seek must clear to -1, so that the next frame does not take the
    // light for already set.
    Ops.LastStepLED = 5;
    EngineObjects->Transport().SetSongPos(2 * EngineObjects->Song().TicksPerStep, 0);
    EXPECT_EQ(Ops.LastStepLED, -1);
    // The position is two steps in, so the frame lights the step with index 2.
    Start.Main().Refresh->VisualTimerTimer();
    EXPECT_EQ(StepSeqForm->LastLedStep, 2);
}

TEST(MainWindowOps, TheHalfSpeedItemHalvesThePlayTempoWhileChecked)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TMenuItem& Item = *Start.Main().ParamMenu->TwiceSlowerMenu;
    TSongState& Song = EngineObjects->Song();
    // Read before the first click, so the second click can be checked to restore the same tempo
    // and not just to double the halved one.
    const float Tempo = Song.PlayTempo;
    Item.Click();
    EXPECT_TRUE(Item.Checked());
    EXPECT_FLOAT_EQ(Song.PlayTempo, Tempo / 2);
    Item.Click();
    EXPECT_FALSE(Item.Checked());
    EXPECT_FLOAT_EQ(Song.PlayTempo, Tempo);
}

TEST(MainWindowOps, TwentyOneEqualZipItemsStepTheProgressLetterOnceEach)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TMainWindowOps& Ops = *Start.Main().Ops;
    // This first call goes through the real hint bar. After it the hints are diverted to a list,
    // and the progress it added is set back to 0.
    Ops.ZipMasterProgress(1000, 21000);
    EXPECT_EQ(Start.Main().LastHintText, u"^.bProcessing zip file") << "the hint bar shows it at once";
    std::vector<std::u16string> Hints;
    Ops.ShowHintMsgDirect = [&Hints](const std::u16string& Hint) { Hints.push_back(Hint); };
    Ops.ZipProgressDone = 0;
    for (int32_t I = 0; I < 21; ++I)
        Ops.ZipMasterProgress(1000, 21000);
    ASSERT_EQ(Hints.size(), 21u);
    EXPECT_EQ(Hints[0], u"^.bProcessing zip file");
    // The letter moves on by one with each item, from b at the first to u at the twentieth, 19
    // letters later. The twenty-first item would give v, but u is the last.
    EXPECT_EQ(Hints[19], u"^.uProcessing zip file");
    EXPECT_EQ(Hints.back(), u"^.uProcessing zip file") << "past 20 the letter stays u";
    // Neither an item of size 0 nor a total of 0 shows a hint, so the count stays at 21. With a
    // total of 0 there is no share to work out.
    Ops.ZipMasterProgress(0, 21000);
    Ops.ZipMasterProgress(10, 0);
    EXPECT_EQ(Hints.size(), 21u);
}

TEST(MainWindowOps, ZoomingInThenOutRestoresTheVisibleLength)
{
    TQuickScroller Scroller(nullptr);
    Scroller.SetMinMax(0, 100000, 1);
    Scroller.SetSel(1000, 9000, false, 0);
    const double Length = Scroller.SelLength();
    TMainWindowOps::ZoomInMenuClick(Scroller, 0);
    // Zooming in keeps 0.8555 of the visible length, so 1000 would become about 855.5. The last
    // argument picks the direction: 0 zooms in, 1 zooms out.
    EXPECT_NEAR(Scroller.SelLength(), Length * 0.8555, Length * 0.001);
    TMainWindowOps::ZoomInMenuClick(Scroller, 1);
    // The far tighter tolerance here shows that zooming out undoes the same factor, and does not
    // apply a rounded one of its own.
    EXPECT_NEAR(Scroller.SelLength(), Length, Length * 1e-9);
}

TEST(MainWindowOps, AnEmptyTextIsShownAsNone)
{
    // The replacement ends in a space, which is part of the expected text. A text that is not
    // empty comes back unchanged.
    EXPECT_EQ(TextOrNone(u""), u"(нет) ");
    EXPECT_EQ(TextOrNone(u"/some/path"), u"/some/path");
}

} // namespace main_window_ops_test
