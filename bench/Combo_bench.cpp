// Opening a sorted combo box of 5,000 items in folders (its menu filled, laid out and first
// presented) against sorting the same strings and measuring them with the menu's font: a long
// list must open about as fast as its texts can be put in order and measured at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"
#include "bench/Interleaved.h"
#include "bench/RatioReporter.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WindowBackend.h"

namespace {

constexpr int32_t Items = 5000, Folders = 50;

void Pump()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

// Shuffled names, every hundredth in a folder of its own.
TStringList ComboItems()
{
    TStringList L;
    for (int32_t I = 0; I < Items; ++I) {
        const int32_t K = (I * 7919) % Items;
        const std::string S = "Folder " + std::to_string(K % Folders) + "|Preset " + std::to_string(K) + " warm pad";
        L.Add(std::u16string(S.begin(), S.end()));
    }
    return L;
}

struct TComboRig {
    TComboRig() : App(nullptr)
    {
        Form = new TCustomWPForm(&App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBounds(100, 100, 400, 300);
        Form->Show();
        Combo = new TQuickCombo(Form);
        Combo->SetParent(Form);
        Combo->SetBounds(20, 20, 160, 24);
        Combo->SetOptions2(tbSorted);
        Combo->SetDelim("|");
        Combo->OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { Opened = &W; };
        Texts = ComboItems();
        Application->OnIdle = [this](TObject&, bool& Done) {
            Done = false;
            if (!Opened)
                return;
            const auto Shown = HeadlessBackend()->Shown(Opened->Handle());
            if (Shown && Shown->Presents > 0)
                CloseActivePopupMenu();
        };
        Pump();
    }
    TFakeControlsScope Controls; // the menu windows' scroll bar
    TApplication App;
    TCustomWPForm* Form = nullptr;
    TQuickCombo* Combo = nullptr;
    TStringList Texts;
    TQuickPopupMenuWindow* Opened = nullptr;
};

TComboRig* Rig = nullptr;

// The items given (so sorted), then the list opened until its first window shows.
void BM_OpenSortedComboWithFolders(benchmark::State& State)
{
    for (auto _ : State) {
        Rig->Combo->SetItems(Rig->Texts);
        Rig->Opened = nullptr;
        Rig->Combo->DropDown();
        Pump(); // the window goes
        if (!Rig->Opened) {
            State.SkipWithError("the list did not open");
            break;
        }
    }
}

// The same strings put in the same order and each name measured with the menu's item font.
void BM_SortAndMeasure(benchmark::State& State)
{
    TQuickFont& Font = DefaultMenuProp->FontT[0];
    for (auto _ : State) {
        std::vector<std::pair<std::u16string, int32_t>> Keys;
        Keys.reserve(Items);
        for (int32_t I = 0; I < Items; ++I)
            Keys.emplace_back(LowerCase(Rig->Texts.Strings(I)), I);
        std::stable_sort(Keys.begin(), Keys.end());
        int32_t Widest = 0;
        for (const auto& K : Keys) {
            const std::u16string& S = Rig->Texts.Strings(K.second);
            int32_t W = 0, H = 0;
            Font.GetTextMinWH(S.substr(S.find(u'|') + 1), W, H, 0x8000);
            Widest = std::max(Widest, W);
        }
        benchmark::DoNotOptimize(Widest);
    }
}

} // namespace

BENCHMARK(BM_OpenSortedComboWithFolders)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SortAndMeasure)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    InitQuickFontUnit();
    InitDispMetrics();
    InitQuickPopupUnit();
    Rig = new TComboRig;
    Rig->Combo->SetItems(Rig->Texts);
    Rig->Combo->DropDown(); // the glyphs are cached for both sides
    Pump();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("combo_5000_sorted_folders_open_vs_sort_and_measure",
                        "BM_OpenSortedComboWithFolders/repeats:5_median", "BM_SortAndMeasure/repeats:5_median");
    delete Rig;
    DoneAnimClockConnection(); // the windows took the font-cache library's clock
    DoneQuickPopupUnit();
    FreeDispMetrics();
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
