// The monitor bar's scope mode, master monitor and visibility, the time bars' visibility, and
// the boxes painted behind the info area, the caption, the scope and the voice count.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/DIBmp.h"
#include "engine/app/AppSettings.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SystemColors.h"

namespace main_form_monitor_bar_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// A second thread plays the audio side and holds the mixer lock for 100 ms. The click has to block
// on that lock, so it cannot return before the thread is about to let go.
TEST(MainFormMonitorBar, TheScopeMenuSetsTheModeOnlyOnceTheAudioSideLetsGoOfTheMixerLock)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    EXPECT_EQ(Main.MonitorScopeMenu->Caption, u"Осциллоскоп");
    EXPECT_EQ(Main.MonitorSpecMenu->Caption, u"Спектрограмма");

    // Atomic because both threads use them without sharing a lock.
    std::atomic<bool> Held{false}, Released{false};
    std::thread Audio([&] {
        TPICriticalSectionLock Lock(EngineObjects->Mix().MixLock);
        Held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Set while the lock is still held, since Lock is released only at the end of the lambda.
        // A click that waited for the lock is therefore bound to find it true.
        Released = true;
    });
    // Without this wait the click could take the lock before the thread does, and nothing would be
    // tested.
    while (!Held)
        std::this_thread::yield();
    Main.MonitorSpecMenu->Click();
    EXPECT_TRUE(Released) << "the mode waited for the lock";
    Audio.join();
    EXPECT_EQ(AppSettings->ScopeMode, 2);
    // Nobody holds the lock now, so this click goes straight through and puts the mode back to 1.
    Main.MonitorScopeMenu->Click();
    EXPECT_EQ(AppSettings->ScopeMode, 1);
}

TEST(MainFormMonitorBar, ResizingTheBarReconfiguresTheMasterMonitorWhileTheWindowShows)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TMasterMonitor& Monitor = EngineObjects->Mix().MasterMonitor;
    // No scope view wants the monitor yet: a reconfiguration turns it off.
    Monitor.Enabled = true;
    Main.Hide();
    Main.MonitorToolBar->SetWidth(Main.MonitorToolBar->Width() + 10);
    EXPECT_TRUE(Monitor.Enabled) << "hidden: left as it was";
    Main.Show();
    // Set again after Show, so that only the resize can account for the change to false.
    Monitor.Enabled = true;
    Main.MonitorToolBar->SetWidth(Main.MonitorToolBar->Width() + 10);
    EXPECT_FALSE(Monitor.Enabled);
}

TEST(MainFormMonitorBar, ShowingTheTimeOrPatternBarRecomputesTheTimeDisplay)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();
    for (TQuickToolBar* Bar : {Main.TimeToolBar, Main.PatternToolBar}) {
        // 99 is a marker the display would not hold at the start of a song: a recomputed value
        // replaces it with 1, a missed one leaves it.
        Song.DisplayValues.Values[0] = 99;
        // Flips whatever state the bar starts in, so the test does not depend on it; the second
        // flip restores it.
        Bar->SetVisible(!Bar->Visible());
        EXPECT_EQ(Song.DisplayValues.Values[0], 1) << "bar 1 at the start";
        Bar->SetVisible(!Bar->Visible());
    }
}

TEST(MainFormMonitorBar, TheInfoBoxesAreFramedInTheirShadedColourAndTheVoiceCountsBoxIsFilled)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    const struct {
        const char* Name;
        TQuickPaintBox* Box;
        bool Framed;
    } Boxes[] = {{"info", Main.InfoBox, true},
                 {"caption", Main.CaptionBox, true},
                 {"scope", Main.MixScopeBox, true},
                 {"voice count", Main.CPUBox, false}};
    const uint32_t Fill = OpaqueFromTColor(0xC0A080), Shaded = OpaqueFromTColor(ShadeColor(0xC0A080, -64));
    // If shading left the colour as it was, the frame checks below could not tell a frame from the
    // fill.
    ASSERT_NE(Shaded, Fill);
    for (const auto& B : Boxes) {
        TQuickPaintBox& Box = *B.Box;
        Box.SetColor(TColor(0xC0A080));
        TDIB DIB(Box.Width(), Box.Height(), 32, true);
        // The canvas paints into the bitmap through a bare pointer, which is cleared after
        // painting because the bitmap lives only for this round of the loop.
        Box.QuickCanvas().FDIB = &DIB;
        ASSERT_TRUE(Box.OnPaint) << B.Name;
        Box.OnPaint(Box);
        Box.QuickCanvas().FDIB = nullptr;
        // A box without a frame must show the fill right into its corners, so the same checks
        // serve both kinds.
        const uint32_t Frame = B.Framed ? Shaded : Fill;
        EXPECT_EQ(DIB.ReadPixel(Box.Width() / 2, Box.Height() / 2), Fill) << B.Name;
        EXPECT_EQ(DIB.ReadPixel(0, 0), Frame) << B.Name;
        EXPECT_EQ(DIB.ReadPixel(Box.Width() - 1, Box.Height() - 1), Frame) << B.Name;
        // One pixel in from the corner is fill again, which catches a frame drawn too thick.
        EXPECT_EQ(DIB.ReadPixel(1, 1), Fill) << B.Name << ": one pixel wide";
    }
}

} // namespace main_form_monitor_bar_test
