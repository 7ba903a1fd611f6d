// Packing and unpacking a zipped project with 200 MB of samples, against zip -6 and unzip of
// the same files in the same run (target: at most 1.3 times their time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/win/CodePage.h"
#include "platform/zip/ZipMaster.h"

namespace fs = std::filesystem;

namespace {

constexpr int SampleCount = 8;
// 26214400 bytes, which is 13107200 samples of 16 bits per file.
constexpr size_t SampleBytes = 25u << 20;

// Eight 25 MB 16-bit "recordings": tones with noise, which deflate about as real audio does.
struct TZipBenchFiles {
    TZipBenchFiles()
    {
        // A run that was broken off may have left its folder behind; old archives in it would
        // otherwise be taken for this run's.
        fs::remove_all(Folder);
        fs::create_directories(Folder / "samples");
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(Folder / "samples" / "song.vnp", std::ios::binary) << std::string(200000, 'p');
        Files.push_back((Folder / "samples" / "song.vnp").string());
        std::mt19937 Noise(7);
        std::vector<int16_t> Frames(SampleBytes / 2);
        for (int S = 0; S < SampleCount; ++S) {
            // Tone and noise together stay between -9024 and 9023, so they fit 16 bits. The noise
            // is made signed before 1024 is taken off; unsigned arithmetic would wrap for values
            // below 1024. The factor S + 1 gives each file its own pitch.
            for (size_t I = 0; I < Frames.size(); ++I)
                Frames[I] = int16_t(8000 * std::sin(double(I) * 0.01 * (S + 1)) + int32_t(Noise() % 2048) - 1024);
            const fs::path Name = Folder / "samples" / ("take" + std::to_string(S) + ".wav");
            std::ofstream(Name, std::ios::binary).write(reinterpret_cast<const char*>(Frames.data()), SampleBytes);
            Files.push_back(Name.string());
        }
    }
    ~TZipBenchFiles() { fs::remove_all(Folder); }
    // Quotes each path for the shell and puts a space before it, so the result can be appended
    // straight to a command.
    std::string FileArgs() const
    {
        std::string Args;
        for (const std::string& F : Files)
            Args += " '" + F + "'";
        return Args;
    }
    fs::path Folder = fs::temp_directory_path() / "velvona-zip-bench";
    std::vector<std::string> Files;
};

// The samples are made on the first use and their folder is deleted when the program exits.
TZipBenchFiles& Files()
{
    static TZipBenchFiles Made;
    return Made;
}

void RunTool(benchmark::State& State, const std::string& Command)
{
    // Any status other than 0 counts as a failure, even one a tool uses for a mere warning.
    if (std::system(Command.c_str()) != 0)
        State.SkipWithError(("failed: " + Command).c_str());
}

// The archive both unpackers read, made by the tool once.
std::string ToolZip()
{
    const std::string Zip = (Files().Folder / "tool.zip").string();
    // The second unpacker finds the archive the first one had made. A failure ends the program,
    // since neither unpacker would have anything to read.
    if (!fs::exists(Zip) && std::system(("zip -6 -q -j '" + Zip + "'" + Files().FileArgs()).c_str()) != 0)
        std::abort();
    return Zip;
}

void BM_ZipMasterAdd(benchmark::State& State)
{
    TZipMaster Zip;
    Zip.ZipFileName = Utf8ToUtf16((Files().Folder / "ours.zip").string());
    for (const std::string& F : Files().Files)
        Zip.FSpecArgs.push_back(Utf8ToUtf16(F));
    for (auto _ : State) {
        Zip.Add();
        if (Zip.ErrCode != 0)
            State.SkipWithError("archiving failed");
    }
}

void BM_ZipTool(benchmark::State& State)
{
    const std::string Zip = (Files().Folder / "tool-again.zip").string();
    for (auto _ : State) {
        // Given an existing archive, zip would update it instead of packing from nothing.
        fs::remove(Zip);
        RunTool(State, "zip -6 -q -j '" + Zip + "'" + Files().FileArgs());
    }
}

void BM_ZipMasterExtract(benchmark::State& State)
{
    TZipMaster Zip;
    Zip.ZipFileName = Utf8ToUtf16(ToolZip());
    Zip.ExtrBaseDir = Utf8ToUtf16((Files().Folder / "ours").string() + "/");
    for (auto _ : State) {
        // Clearing the previous pass's output is kept out of the time, and each pass then writes
        // into a folder that does not exist yet.
        State.PauseTiming();
        fs::remove_all(Files().Folder / "ours");
        State.ResumeTiming();
        Zip.Extract();
    }
}

void BM_UnzipTool(benchmark::State& State)
{
    const std::string Target = (Files().Folder / "theirs").string();
    const std::string Zip = ToolZip();
    for (auto _ : State) {
        State.PauseTiming();
        fs::remove_all(Target);
        State.ResumeTiming();
        // The -o switch keeps unzip from stopping to ask about overwriting.
        RunTool(State, "unzip -q -o '" + Zip + "' -d '" + Target + "'");
    }
}

// The tools run as child processes, whose work does not show in this process's CPU time, so
// wall-clock time is compared. The fixed count also becomes part of the reported name, as in
// "BM_ZipTool/iterations:3/real_time".
BENCHMARK(BM_ZipMasterAdd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipMasterExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // The names must match the reported ones exactly, so a change to Iterations above has to be
    // made here too. Our time is divided by the tool's: 13 s against 10 s gives 1.3.
    Reporter.PrintRatio("packing 200 MB of samples over zip -6 (target <= 1.3)", "BM_ZipMasterAdd/iterations:3/real_time",
                        "BM_ZipTool/iterations:3/real_time");
    Reporter.PrintRatio("unpacking them over unzip (target <= 1.3)", "BM_ZipMasterExtract/iterations:3/real_time",
                        "BM_UnzipTool/iterations:3/real_time");
    benchmark::Shutdown();
    return 0;
}
