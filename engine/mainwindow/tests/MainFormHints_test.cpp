/*
 * Checks how hint texts travel from the engine to the main window's info label. A hint raised on
 * the window's own thread arrives at once, while one from another thread is held until the visual
 * timer runs. Gauge hints take the same label but carry a level letter worked out from value and
 * maximum. Each test builds the environment first and then the window that starts inside it.
 */
#include "engine/mainwindow/MainForm.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/WAVScope.h"
#include "engine/app/VisualUpdates.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/tests/MainWindowStart.h"

namespace main_form_hints_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

TEST(MainFormHints, TheEnginesHintsReachTheInfoLabelAndARepeatDoesNothingUnlessThePreviewHidesIt)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    EngineObjects->VisualUpdates().ShowHintMsg(u"^hFailed autosaving");
    EXPECT_EQ(Main.InfoLabel->Caption(), u"^hFailed autosaving") << "the label keeps the codes";
    EXPECT_EQ(Start.Posts().Hints.back(), u"^hFailed autosaving") << "still recorded";

    // False means nothing had to change: the text is the one already shown and no preview covers
    // it.
    EXPECT_FALSE(Main.ShowHintMsg(u"^hFailed autosaving"));
    Main.PreviewWAVScope->SetVisible(true);
    EXPECT_TRUE(Main.ShowHintMsg(u"^hFailed autosaving")) << "the preview shares the info area";
    EXPECT_FALSE(Main.PreviewWAVScope->Visible());
    // An empty text counts as a new hint and clears the label.
    EXPECT_TRUE(Main.ShowHintMsg(u""));
    EXPECT_EQ(Main.InfoLabel->Caption(), u"");
}

TEST(MainFormHints, AHintFromAnotherThreadWaitsForTheNextFrame)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    Main.ShowHintMsg(u"Before");
    // Joining first proves the call has finished, so the unchanged label below means the hint is
    // waiting, not late.
    std::thread([] { EngineObjects->VisualUpdates().ShowHintMsg(u"Couldn't create the streaming buffer."); }).join();
    EXPECT_EQ(Main.InfoLabel->Caption(), u"Before") << "no other thread touches the label";
    Main.Refresh->VisualTimerTimer();
    EXPECT_EQ(Main.InfoLabel->Caption(), u"Couldn't create the streaming buffer.");
}

TEST(MainFormHints, AGaugeShowsItsLevelLetterBeforeTheName)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // The letter is 'a' plus value times 21 over maximum, held between 0 and 20: 50 of 100 gives
    // 10, a 'k', and 99 of 100 gives 20, a 'u'. A maximum of 0 shows as full and a negative value
    // as empty.
    const struct {
        int64_t Value, Max;
        std::u16string Shown;
    } Cases[] = {{0, 100, u"^.aSaving"},   {50, 100, u"^.kSaving"},         {99, 100, u"^.uSaving"},
                 {100, 100, u"^.uSaving"}, {3, 0, u"^.uSaving"},            {-5, 10, u"^.aSaving"},
                 {int64_t(1) << 40, (int64_t(1) << 41) + 1, u"^.kSaving"}};
    for (const auto& C : Cases) {
        Main.ShowHintValue_Gauge(u"Saving", C.Value, C.Max);
        EXPECT_EQ(Main.InfoLabel->Caption(), C.Shown) << C.Value << "/" << C.Max;
    }
}

} // namespace main_form_hints_test
