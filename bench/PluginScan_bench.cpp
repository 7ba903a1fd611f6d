// A fast plugin scan without storing, over 5,000 VST files in 200 folders, against find listing
// the same tree's ".so" files. The files are bare ELF headers: a fast scan reads no more.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/RatioReporter.h"
#include "Units/host/PluginScanner.h"
#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

// Handed to posix_spawnp so that find runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// 200 folders of 25 files make the 5,000 results that each scan is checked against.
constexpr int ScanFolders = 200, ScanFilesPerFolder = 25;

// The program folder with the tree below its Plugins/VST/; removed at exit.
struct TScanBenchTree {
    TScanBenchTree()
    {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
        std::string Pattern = (fs::temp_directory_path() / "velvona-scan-bench-XXXXXX").string();
        Program = std::string(mkdtemp(Pattern.data())) + "/";
        std::string Header(64, '\0');
        // The literal is split because E is a hex digit and would otherwise be read as part of the
        // \x7F escape.
        Header.replace(0, 4, "\x7F" "ELF");
        // ELF identification: class 2 is 64-bit, data encoding 1 is little-endian, and machine 62
        // at offset 18 is x86-64, its high byte staying zero.
        Header[4] = 2;
        Header[5] = 1;
        Header[18] = 62;
        for (int F = 0; F < ScanFolders; ++F) {
            const std::string Folder = VSTFolder() + "Vendor" + std::to_string(F) + "/";
            fs::create_directories(Folder);
            for (int I = 0; I < ScanFilesPerFolder; ++I)
                std::ofstream(Folder + "Plugin" + std::to_string(I) + ".so", std::ios::binary) << Header;
        }
    }
    ~TScanBenchTree() { fs::remove_all(Program); }
    std::string VSTFolder() const { return Program + "Plugins/VST/"; }
    std::string Program;
};

const TScanBenchTree& Tree()
{
    // Built once, on the first call; both benchmarks call it ahead of their loops, so making the
    // files is not timed.
    static const TScanBenchTree T;
    return T;
}

void BM_FastScan(benchmark::State& State)
{
    RegistryUseMemory();
    TPluginScanner Scanner(Utf8ToUtf16(Tree().Program));
    Scanner.SearchPaths.Clear(0);
    Scanner.SearchPaths.Clear(7);
    Scanner.SearchPaths.Add(TPluginSearchPath::Create(Utf8ToUtf16(Tree().VSTFolder()), 0));
    for (auto _ : State) {
        Scanner.Scan(soCombinePlugins | soCombineVST2And3);
        // An exact match also catches results piling up between iterations: a second scan adding
        // to the first would give 10,000.
        if (Scanner.ResultList.size() != size_t(ScanFolders * ScanFilesPerFolder))
            State.SkipWithError("the scan missed files");
    }
}
BENCHMARK(BM_FastScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindSharedObjects(benchmark::State& State)
{
    const std::string Root = Tree().VSTFolder();
    for (auto _ : State) {
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        // Descriptor 1 is find's standard output, so the listing is discarded.
        posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
        const char* Argv[] = {"find", Root.c_str(), "-iname", "*.so", nullptr};
        pid_t Pid;
        int Status = 0;
        // The order matters: waitpid needs the Pid of a successful spawn, and WEXITSTATUS means
        // something only after a normal exit.
        if (posix_spawnp(&Pid, "find", &Actions, nullptr, const_cast<char**>(Argv), environ) != 0 ||
            waitpid(Pid, &Status, 0) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
            State.SkipWithError("find failed");
        posix_spawn_file_actions_destroy(&Actions);
    }
}
// Wall time is needed because find's work is done in a child process, outside this process's CPU
// time.
BENCHMARK(BM_FindSharedObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // UseRealTime adds the "/real_time" suffix to the benchmark names, so these strings must
    // change with the registrations.
    Reporter.PrintRatio("PluginScan_fast_vs_find", "BM_FastScan/real_time", "BM_FindSharedObjects/real_time");
}
