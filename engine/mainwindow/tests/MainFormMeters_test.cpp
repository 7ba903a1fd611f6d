/*
 * Checks the load and memory meters of the main window: how a load or a memory share becomes a
 * colour amount, a text and a chart sample, and which progress calls reach the task-bar button.
 * The first test calls the bare functions with worked numbers; the later ones start a whole main
 * window inside a start environment and read its gauges and menus. Readings are made repeatable by
 * pointing the process folder at files the test writes, and by a task-bar object that notes its
 * calls. Both replacements are global, so they last no longer than the test that makes them.
 */
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/AllTools_Color.h"
#include "Units/base/SpecialFolders.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/QuickPopup.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/ProcessStatus.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Menus.h"

namespace main_form_meters_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// A proc folder of this process written by the test: the limit and the mapped size in bytes.
struct TFakeProc {
    // Limit is text, so a word such as unlimited can take the place of a byte count; MappedKB is
    // in kB, as the status file gives it.
    TFakeProc(const std::string& Limit, int64_t MappedKB)
    {
        std::ofstream(Folder.Path("limits")) << "Limit                     Soft Limit           Hard Limit           Units\n"
                                             << "Max address space         " << Limit << "            " << Limit
                                             << "            bytes\n";
        // VmPeak carries a figure that differs from the VmSize of each test, so a reader that
        // picked the wrong row would show about 976 MB and fail.
        std::ofstream(Folder.Path("status")) << "Name:\tvelvona\nVmPeak:\t  999999 kB\nVmSize:\t  " << MappedKB
                                             << " kB\n";
    }
    // Must stay declared before Override: members are built in this order, and Override takes its
    // path from the folder. On the way out the path is put back first, then the folder goes.
    vntest::TTempFolder Folder;
    vntest::TScopedOverride<std::string> Override{ProcSelfFolder, Folder.Slashed()};
};

// Amount runs from 0 to 256, the range that the colour amount functions return.
uint32_t MeterColorAt(int32_t Amount) { return MixColors(0x6080FF, 0xECE8E0, Amount); }

TEST(MainFormMeters, ColourAmountsAndTheChartsSampleIndex)
{
    // The colour stays put up to a load of 0.8, then moves evenly to its end at 1.0: 0.9 is
    // halfway, so 128 of 256. Loads above 1.0 stay at 256.
    const struct {
        double Load;
        int32_t Amount;
    } Loads[] = {{0, 0}, {0.8, 0}, {0.9, 128}, {1.0, 256}, {1.5, 256}};
    for (const auto& L : Loads)
        EXPECT_EQ(LoadColorAmount(L.Load), L.Amount) << L.Load;
    EXPECT_EQ(MemColorAmount(2, 3), 0) << "two thirds";
    EXPECT_EQ(MemColorAmount(3, 3), 256);
    // A total of zero gives 0 instead of a division by zero.
    EXPECT_EQ(MemColorAmount(5, 0), 0);

    // A history of 16 behind a chart 14 pixels wide: the newest sample (Index - 1) at the right edge.
    const struct {
        // The sample is Index - 1 less the distance to the right edge, wrapped at 16. Column 0
        // with Index 5 gives 5 - 1 - 14 = -10, which wraps to 6; column 14 with Index 0 gives -1,
        // which wraps to 15.
        int32_t Column, Index, Sample;
    } Columns[] = {{14, 5, 4}, {13, 5, 3}, {0, 5, 6}, {14, 0, 15}, {0, 0, 1}};
    for (const auto& C : Columns)
        EXPECT_EQ(ChartSampleIndex(C.Column, C.Index, 16, 0, 14), C.Sample) << C.Column << " " << C.Index;
}

TEST(MainFormMeters, TheLoadGaugeShowsItsShareTextAndColourAndFeedsTheChart)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    ASSERT_EQ(Main.LoadHistory.size(), size_t(50)) << "the chart's width and two";
    EXPECT_EQ(Main.LoadHistoryScale, float(Main.CPUChartBox->Height()));

    // The slot the next load goes to, taken before the call because ShowCPULoad moves the index
    // on.
    const int32_t Next = Main.LoadHistoryIndex;
    Main.ShowCPULoad(0.9);
    EXPECT_EQ(Main.CPUGauge->ValueText(), u"90");
    EXPECT_EQ(Main.CPUGauge->Value(), 90);
    EXPECT_EQ(uint32_t(Main.CPUGauge->Color()), MeterColorAt(128));
    // Samples are held in chart pixels, the load times the chart's height, not as bare shares.
    EXPECT_FLOAT_EQ(Main.LoadHistory[size_t(Next)], 0.9f * Main.LoadHistoryScale);
    EXPECT_EQ(Main.LoadHistoryIndex, (Next + 1) % 50);
    Main.ShowCPULoad(2.0);
    EXPECT_FLOAT_EQ(Main.LoadHistory[size_t(Next + 1) % 50], Main.LoadHistoryScale) << "clipped to a full load";

    // Nothing processed since the last update: no load.
    Start.Output().CloseAudioDevice();
    // Two updates in a row: the first may still count work done before the device closed, the
    // second covers a span with nothing processed.
    Main.UpdateCPUMeter();
    Main.UpdateCPUMeter();
    EXPECT_EQ(Main.CPUGauge->ValueText(), u"0");
    EXPECT_EQ(uint32_t(Main.CPUGauge->Color()), MeterColorAt(0));
}

TEST(MainFormMeters, TheMemoryGaugeReadsTheAddressSpaceOfTheProcess)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    {
        // 3145728 bytes are 3 x 1024 x 1024 and 2048 kB are 2 MiB, so the gauge works in whole
        // MiB. The block ends this override before the next fake folder is put in place.
        TFakeProc Proc("3145728", 2048); // 3 MiB, 2 used: two thirds
        Main.UpdateMemMeter();
        EXPECT_EQ(Main.MemGauge->Max, 3);
        EXPECT_EQ(Main.MemGauge->Value(), 2);
        EXPECT_EQ(uint32_t(Main.MemGauge->Color()), MeterColorAt(0));
        EXPECT_EQ(Main.MemGauge->ValueText(), u"2 MB");
        // With this item checked the text shows what is left, 3 - 2 = 1, in place of what is used.
        Main.MemShow1Menu->SetChecked(true);
        Main.UpdateMemMeter();
        EXPECT_EQ(Main.MemGauge->ValueText(), u"1 MB") << "the available amount";
        Main.MemShow1Menu->SetChecked(false);
    }
    TFakeProc Unlimited("unlimited", 1048576);
    Main.UpdateMemMeter();
    // Without a limit the maximum comes from the address width: 2^47 bytes over 2^20 is 2^27. The
    // used amount is 1048576 kB / 1024 = 1024.
    EXPECT_EQ(Main.MemGauge->Max, 1 << 27) << "the 47-bit user space in MiB";
    EXPECT_EQ(Main.MemGauge->Value(), 1024);
}

TEST(MainFormMeters, AHiddenCPUBarStopsTheMetersUntilItShowsAgain)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // Made after the start, so the gauge can read 1 MB only through an update that runs from here
    // on.
    TFakeProc Proc("3145728", 1024);
    Main.CPUToolBar->SetVisible(false);
    // Below zero means stopped: the timer calls that follow must leave the meters alone, however
    // many come.
    EXPECT_EQ(Main.Refresh->MeterCountdown, -1);
    for (int32_t F = 0; F < 100; ++F)
        Main.Refresh->VisualTimerTimer();
    EXPECT_NE(Main.MemGauge->ValueText(), u"1 MB") << "no update while hidden";
    Main.CPUToolBar->SetVisible(true);
    Main.Refresh->VisualTimerTimer();
    EXPECT_EQ(Main.MemGauge->ValueText(), u"1 MB") << "the next frame updates";
}

TEST(MainFormMeters, TheMeterMenuShowsItsSpeedAndTheProcesssCounts)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TMenuItem& Items = Main.CPUMeterMenu->Items();
    Items.Items(1)->Click();
    EXPECT_EQ(Main.Refresh->CPUMeterSpeed, 10);
    EXPECT_EQ(Main.Refresh->MeterCountdown, 0) << "the next frame updates";
    // Check marks and captions are brought up to date when the menu opens, so the handler is
    // called before they are read.
    Main.CPUMeterMenuPopup();
    EXPECT_TRUE(Items.Items(1)->Checked());
    EXPECT_FALSE(Items.Items(0)->Checked());
    EXPECT_EQ(Main.CPUThreadsMenu->Caption, u"-Threads: " + Utf8ToUtf16(std::to_string(CountProcessThreads())));
    EXPECT_TRUE(Main.CPUThreadsMenu->Visible());
    EXPECT_TRUE(Main.CPUHandlesMenu->Caption.starts_with(u"-Handles: ")) << "a titled separator";
    EXPECT_NE(Main.CPUHandlesMenu->Caption.find(u" (GDI) / "), std::u16string::npos);
    EXPECT_TRUE(Main.CPUHandlesMenu->Caption.ends_with(u" (USER)"));
    EXPECT_TRUE(Main.CPUFontEngineMenu->Caption.starts_with(u"-Fonts: "));
    EXPECT_TRUE(Main.CPUFontEngineMenu->Caption.ends_with(u"Kb"));
}

// Every progress call the task-bar button receives.
struct TRecordingTaskbar final : TTaskbarList {
    // Not owned: the vector must outlive the recorder.
    std::vector<std::string>* Calls;
    explicit TRecordingTaskbar(std::vector<std::string>* Into) : Calls(Into) {}
    // Init and HasProgress both answer true, so that the caller goes on to make its progress
    // calls.
    bool Init() override { return true; }
    bool HasProgress() override { return true; }
    void SetProgressState(HWND, uint32_t Flags) override { Calls->push_back("state " + std::to_string(Flags)); }
    void SetProgressValue(HWND, uint64_t Completed, uint64_t Total) override
    {
        Calls->push_back(std::to_string(Completed) + " of " + std::to_string(Total));
    }
};

TEST(MainFormMeters, TaskbarValuesShowOnlyWhileTheStateIsNormal)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    std::vector<std::string> Calls;
    // The maker holds Calls by reference, so it is taken out again below while the vector still
    // exists.
    SetTaskbarListMaker([&] { return std::make_unique<TRecordingTaskbar>(&Calls); });
    Main.TaskbarProgress(5, 10);
    Main.TaskbarProgressState(1);
    Main.TaskbarProgress(6, 10);
    Main.TaskbarProgressState(0);
    Main.TaskbarProgress(7, 10);
    SetTaskbarListMaker(nullptr);
    // State 1 arrives as flag 2, the normal progress state of the Windows task bar, and state 0 as
    // flag 0. The values 5 and 7 are dropped because they come before the normal state is set and
    // after it is cleared.
    EXPECT_EQ(Calls, (std::vector<std::string>{"state 2", "6 of 10", "state 0"}));
}

} // namespace main_form_meters_test
