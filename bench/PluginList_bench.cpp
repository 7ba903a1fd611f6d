// The plugin list window's rebuild (ListChanged: the column texts of 5,000 scan results, the
// find box's filter over them, the items made and sorted by the format column) against
// std::stable_sort of the same 5,000 caption texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Units/gui/QuickFontPresets.h"
#include "Units/host/forms/PluginListWindow.h"
#include "bench/RatioReporter.h"
#include "platform/vcl/ListView.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t ResultCount = 5000;

std::vector<TPluginScanResult> MakeResults()
{
    std::vector<TPluginScanResult> Results;
    // The multiplier 7919 shares no factor with 5000, so I * 7919 % ResultCount yields each number
    // from 0 to 4999 exactly once, in scattered order: 0, 2919, 838 and so on. The names are
    // therefore unique and arrive unsorted. The largest product, 4999 * 7919, is about 39.6
    // million and still fits int32_t.
    for (int32_t I = 0; I < ResultCount; ++I) {
        TPluginScanResult R;
        const int32_t PlugClass = I % 3 == 0 ? 7 : I % 3 == 1 ? 0 : 4;
        R.Init(Utf8ToUtf16("/usr/lib/vst/Plugin" + std::to_string(I * 7919 % ResultCount) + ".so"), true, PlugClass);
        R.Name = Utf8ToUtf16("Plugin " + std::to_string(I * 7919 % ResultCount));
        // Odd indices get one vendor and even ones the other, which splits the 5000 results into
        // two halves for the filter text to tell apart.
        R.VendorName = I % 2 ? u"Acme Audio" : u"Brick Labs";
        R.Flags = srfWasVerified | srf64Bit;
        R.PresetFilename = R.Name + u".bst";
        Results.push_back(R);
    }
    return Results;
}

void BM_PluginListChanged(benchmark::State& State)
{
    // Declared before the form, so it is destroyed after it; the form is given its address.
    const std::vector<TPluginScanResult> Results = MakeResults();
    auto Form = std::make_unique<TPluginListForm>(nullptr);
    Form->SetColumns(1078, plcFormat);
    Form->SetPluginList(&Results);
    Form->FilterText = u"acme";
    for (auto _ : State) {
        Form->ListChanged();
        benchmark::DoNotOptimize(Form->PluginListView->Items().Count());
    }
}

void BM_StableSortCaptions(benchmark::State& State)
{
    std::vector<std::u16string> Captions;
    for (const TPluginScanResult& R : MakeResults())
        Captions.push_back(R.Name);
    for (auto _ : State) {
        // A fresh copy per iteration keeps the input unsorted; sorting in place would hand later
        // iterations sorted data. The copy's cost is part of the measured time.
        std::vector<std::u16string> Sorted = Captions;
        std::stable_sort(Sorted.begin(), Sorted.end());
        benchmark::DoNotOptimize(Sorted.data());
    }
}

BENCHMARK(BM_PluginListChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortCaptions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    // Brackets the whole benchmark run, because the forms are created and destroyed inside it.
    InitQuickFontUnit();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("plugin_list_changed_5000_vs_stable_sort", "BM_PluginListChanged", "BM_StableSortCaptions");
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
