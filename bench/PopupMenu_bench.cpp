// Opening a popup menu of 40 items until its window is first presented, through PopupEx (the
// menu's own loop, hooks, grab and closing included), against making, laying out, showing and
// painting the same window directly: the loop that drives a menu must add little to opening it.
#include <benchmark/benchmark.h>

#include <string>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"
#include "bench/Interleaved.h"
#include "bench/RatioReporter.h"
#include "platform/vcl/Application.h"
#include "platform/win/WindowBackend.h"

namespace {

constexpr int32_t MenuItems = 40;

bool Presented(TQuickPopupMenuWindow& W)
{
    const auto Shown = HeadlessBackend()->Shown(W.Handle());
    return Shown && Shown->Presents > 0;
}

void Pump()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

struct TMenuRig {
    TMenuRig() : Menu(nullptr)
    {
        for (int32_t I = 0; I < MenuItems; ++I) {
            auto* Item = new TQuickMenuItem(nullptr);
            const std::string Caption = (I % 8 == 7 ? "-" : "Command number ") + std::to_string(I);
            Item->Caption = std::u16string(Caption.begin(), Caption.end());
            Menu.Items().Add(Item);
        }
        Menu.OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { Opened = &W; };
        Application->OnIdle = [this](TObject&, bool& Done) {
            Done = false;
            if (Opened && Presented(*Opened))
                CloseActivePopupMenu();
        };
    }
    TFakeControlsScope Controls; // the scroll bar
    TQuickPopupMenu Menu;
    TQuickPopupMenuWindow* Opened = nullptr;
};

TMenuRig* Rig = nullptr;

void BM_PopupExToFirstPresent(benchmark::State& State)
{
    for (auto _ : State) {
        Rig->Opened = nullptr;
        Rig->Menu.PopupEx(100, 100);
        Pump(); // the window goes
    }
}

// The window as the menu opens it, without the menu's loop.
void BM_LayOutAndPaintDirectly(benchmark::State& State)
{
    TQuickPopupMenu& Menu = Rig->Menu;
    for (auto _ : State) {
        Menu.SetPopupItem(&Menu.Items());
        auto* W = new TQuickPopupMenuWindow(&Menu);
        W->PopupMenu = &Menu;
        W->ParentItem = &Menu.Items();
        W->Prop.Assign(*DefaultMenuProp);
        W->SetColor(W->Prop.BackColor);
        W->LayoutWindow(100, 100, paLeft);
        W->SetOpacity(W->Prop.Alpha, W->Prop.Alpha < 255);
        W->ConnectAnimTimer();
        W->ShowNoActivate();
        UpdateWindow(W->Handle());
        benchmark::DoNotOptimize(Presented(*W));
        W->Hide();
        W->Release();
        Pump();
    }
    Menu.SetPopupItem(nullptr);
}

} // namespace

BENCHMARK(BM_PopupExToFirstPresent)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LayOutAndPaintDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    InitQuickFontUnit();
    InitDispMetrics();
    InitQuickPopupUnit();
    auto* App = new TApplication(nullptr);
    Rig = new TMenuRig;
    Rig->Menu.PopupEx(100, 100); // the glyphs are cached for both sides
    Pump();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("popup_menu_40_to_first_present_vs_direct", "BM_PopupExToFirstPresent/repeats:9_median",
                        "BM_LayOutAndPaintDirectly/repeats:9_median");
    delete Rig;
    delete App;
    DoneAnimClockConnection(); // the windows took the font-cache library's clock
    DoneQuickPopupUnit();
    FreeDispMetrics();
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
