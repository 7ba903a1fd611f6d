// Laying out a popup menu window of 500 file names (columns, widths, placement, the first
// selection) against measuring the same captions alone with the item font: menus of long file
// lists must open at once, so the layout may add little to the measuring it cannot avoid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"
#include "bench/Interleaved.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t MenuItems = 500;

struct TFileMenu {
    TFileMenu() : Menu(nullptr)
    {
        for (int32_t I = 0; I < MenuItems; ++I) {
            auto* Item = new TQuickMenuItem(nullptr);
            const std::string Name = "Kick " + std::to_string(1000 + I) + (I % 3 ? " tight.wav" : " long room.wav");
            Item->Caption = std::u16string(Name.begin(), Name.end());
            Item->Flags = qmfNormalCaption;
            Menu.Items().Add(Item);
        }
        Menu.SetPopupItem(&Menu.Items());
        Window = new TQuickPopupMenuWindow(&Menu);
        Window->PopupMenu = &Menu;
        Window->ParentItem = &Menu.Items();
        Window->Prop.Default();
        Window->LayoutWindow(100, 100, paLeft); // the glyphs are cached for both sides
    }
    TFakeControlsScope Controls; // the scroll bar
    TQuickPopupMenu Menu;
    TQuickPopupMenuWindow* Window; // the menu's
};

TFileMenu* Files = nullptr;

void BM_LayoutMenu500(benchmark::State& State)
{
    for (auto _ : State) {
        Files->Window->LayoutWindow(100, 100, paLeft);
        benchmark::DoNotOptimize(Files->Window->Width());
    }
}

void BM_MeasureCaptions500(benchmark::State& State)
{
    TQuickFont& Font = Files->Window->Prop.FontT[0];
    TMenuItem& Items = Files->Menu.Items();
    for (auto _ : State) {
        int32_t Widest = 0;
        for (int32_t I = 0; I < MenuItems; ++I) {
            int32_t W = 0, H = 0;
            Font.GetTextMinWH(Items.Items(I)->Caption, W, H, 0x8000);
            Widest = std::max(Widest, W);
        }
        benchmark::DoNotOptimize(Widest);
    }
}

} // namespace

BENCHMARK(BM_LayoutMenu500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MeasureCaptions500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    InitQuickFontUnit();
    Files = new TFileMenu;
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("menu_layout_500_vs_caption_measuring", "BM_LayoutMenu500/repeats:5_median",
                        "BM_MeasureCaptions500/repeats:5_median");
    delete Files;
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
