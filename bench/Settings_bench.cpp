// Writing and reading back 1000 typed settings through the file-backed registry (atomic,
// synced hive files under a file lock) against the same store kept in memory only.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Units/base/RegSettings.h"
#include "platform/win/Registry.h"

namespace {

constexpr int32_t Settings = 1000;

// Adds 250 settings of each of four types, 1000 in all, with names such as Numbers\I0 to
// Numbers\I249.
void Declare(TRegSettings& S)
{
    for (int32_t I = 0; I < Settings / 4; ++I) {
        const std::string N = std::to_string(I);
        S.AddString("Texts\\T" + N, "default");
        S.AddInt("Numbers\\I" + N, I);
        S.AddBool("Flags\\B" + N, true);
        S.AddFloat("Levels\\F" + N, 0.5f);
    }
}

void WriteAndRead(benchmark::State& State)
{
    TRegSettings S(HKEY_CURRENT_USER, "Software\\Quorvane\\Velvona 12\\Bench");
    Declare(S);
    S.ResetAll();
    int32_t Round = 0;
    for (auto _ : State) {
        // Round is raised before it is stored, so the passes write 1, 2, 3 and so on, and no write
        // repeats the value before it.
        S.SetAsInt("Numbers\\I0", ++Round);
        S.WriteSettings();
        S.ReadSettings();
        benchmark::DoNotOptimize(S.GetAsInt("Numbers\\I0"));
    }
    State.SetItemsProcessed(State.iterations() * Settings);
}

// Set by main before the benchmarks run, as the file-backed one needs the path.
std::string Folder;

void BM_FileBackedSettings(benchmark::State& State)
{
    // The store is chosen before WriteAndRead builds its settings object. Each benchmark picks its
    // own, so neither depends on which ran before it.
    RegistryUseFiles(Folder);
    WriteAndRead(State);
}
BENCHMARK(BM_FileBackedSettings)->Unit(benchmark::kMillisecond);

void BM_InMemorySettings(benchmark::State& State)
{
    RegistryUseMemory();
    WriteAndRead(State);
}
BENCHMARK(BM_InMemorySettings)->Unit(benchmark::kMillisecond);

// Zero means that the benchmark has not reported, for instance because a filter left it out.
double FileTime = 0, MemoryTime = 0;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then keeps the time of the two runs by exact name; a later run of the same
    // name replaces the earlier. Both are registered in milliseconds, so dividing the adjusted
    // times gives a plain ratio.
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            if (R.benchmark_name() == "BM_FileBackedSettings")
                FileTime = R.GetAdjustedRealTime();
            else if (R.benchmark_name() == "BM_InMemorySettings")
                MemoryTime = R.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::string Pattern = (std::filesystem::temp_directory_path() / "velvona-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets a writable string.
    // Folder keeps its own copy of the result.
    Folder = mkdtemp(Pattern.data());
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    if (MemoryTime > 0)
        std::printf("ratio settings_file_vs_memory: %.2f\n", FileTime / MemoryTime);
    benchmark::Shutdown();
    // Switches the registry away from the files before their folder is deleted.
    RegistryUseMemory();
    std::filesystem::remove_all(Folder);
}
