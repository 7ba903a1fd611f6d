// One 256-frame stereo block of a real VST2 plugin (3BandEQ) three ways: its processReplacing
// called directly, through TVSTPlugin in this process, and through TBridgedPlugin in the bridge
// program. The bridge's round trip, (bridged) - (in process), is set against a bare futex
// ping-pong between two processes that moves the same bytes through shared memory.
#include <dlfcn.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ForkedChild.h"
#include "RatioReporter.h"
#include "Units/host/BridgedPlugin.h"
#include "Units/host/VSTPlug.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t Frames = 256;
constexpr int32_t Rate = 44100;
const char PluginFile[] = "/usr/lib/vst/3BandEQ-vst.so";

// In and Out point into this object's own vectors. Members initialise in declaration order, so the
// vectors must stay above the pointer arrays, and a copied block would still point at the buffers
// of the one it was copied from.
struct TStereoBlock {
    std::vector<float> InL = std::vector<float>(Frames), InR = std::vector<float>(Frames);
    std::vector<float> OutL = std::vector<float>(Frames), OutR = std::vector<float>(Frames);
    float* In[2] = {InL.data(), InR.data()};
    float* Out[2] = {OutL.data(), OutR.data()};
    TStereoBlock()
    {
        // A ramp from -0.5 to 0.484375 that restarts every 64 samples, so four times in the 256
        // frames, and is the same in both channels.
        for (int32_t I = 0; I < Frames; ++I)
            InL[size_t(I)] = InR[size_t(I)] = float(I % 64) / 64.0f - 0.5f;
    }
};

TAudioPluginInfo PluginInfo()
{
    TAudioPluginInfo Info;
    SetAudioPluginText(Info.Filename, PluginFile);
    return Info;
}

TAudioProps BlockProps()
{
    TAudioProps P;
    P.SampleRate = Rate;
    P.BlockSize = Frames;
    P.Tempo = 120;
    P.TimeSig = {16, 4, 96};
    return P;
}

// The least a host can answer: 2400, meaning VST 2.4, when asked for its version, and 0 to every
// other request.
intptr_t BareHost(AEffect*, int32_t Opcode, int32_t, intptr_t, void*, float)
{
    return Opcode == audioMasterVersion ? 2400 : 0;
}

void BM_ProcessReplacingDirect(benchmark::State& State)
{
    void* Library = dlopen(PluginFile, RTLD_NOW | RTLD_LOCAL);
    // A failed load or a missing entry point passes null down the chain, so the one check on E
    // covers all the cases.
    auto* Main = Library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(FindVstEntryPoint(Library)) : nullptr;
    AEffect* E = Main ? Main(&BareHost) : nullptr;
    if (!E) {
        State.SkipWithError("plugin missing");
        return;
    }
    // Sample rate and block size are set while the plugin is still switched off, since plugins
    // size their buffers when effMainsChanged turns them on. Shutdown runs in reverse, and dlclose
    // comes last because effClose still executes the library's code.
    E->dispatcher(E, effOpen, 0, 0, nullptr, 0);
    E->dispatcher(E, effSetSampleRate, 0, 0, nullptr, float(Rate));
    E->dispatcher(E, effSetBlockSize, 0, Frames, nullptr, 0);
    E->dispatcher(E, effMainsChanged, 0, 1, nullptr, 0);
    TStereoBlock B;
    for (auto _ : State)
        E->processReplacing(E, B.In, B.Out, Frames);
    E->dispatcher(E, effMainsChanged, 0, 0, nullptr, 0);
    E->dispatcher(E, effClose, 0, 0, nullptr, 0);
    dlclose(Library);
}

// Both wrapped plugins go through this one loop, so their timings differ only by the class behind
// ProcessSeparated. Activation stays outside the timed part.
void RunPlugin(benchmark::State& State, TBaseAudioPlugin& Plugin)
{
    if (!Plugin.IsValid) {
        State.SkipWithError("plugin did not load");
        return;
    }
    Plugin.SetActive(true);
    TStereoBlock B;
    for (auto _ : State)
        Plugin.ProcessSeparated(B.In, B.Out, Frames);
    Plugin.SetActive(false);
}

void BM_VSTPluginInProcess(benchmark::State& State)
{
    TVSTPlugin Plugin(nullptr, PluginInfo(), BlockProps(), 0);
    RunPlugin(State, Plugin);
}

void BM_BridgedPlugin(benchmark::State& State)
{
    SetBridgeFolder(Utf8ToUtf16(VN_PROGRAM_FOLDER "System/Tools/Bridge/"));
    TBridgedPlugin Plugin(nullptr, PluginInfo(), BlockProps());
    RunPlugin(State, Plugin);
}

// The bytes a bridged block moves: the header, two channels in and two out.
constexpr size_t BlockBytes = 181 + size_t(Frames) * 4 * 4;

// Turn also guards Data: a side touches the bytes only while Turn holds its own number, so Data
// needs no lock.
struct TPingPongShare {
    std::atomic<uint32_t> Turn; // 0 the host's, 1 the other process's, 2 the end
    uint8_t Data[BlockBytes];
};

// The operations are passed without FUTEX_PRIVATE_FLAG, because the word is shared by two
// processes and a private futex would not reach the other one.
long FutexCall(std::atomic<uint32_t>& Word, int Op, uint32_t Value)
{
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&Word), Op, Value, nullptr, nullptr, 0);
}

// FUTEX_WAIT sleeps only if the word still equals Now, so a turn given between the load and the
// call is not missed. Early returns just loop again. It also returns on 2, so a caller that can be
// ended must check for that itself.
void WaitTurn(std::atomic<uint32_t>& Word, uint32_t Mine)
{
    for (uint32_t Now; (Now = Word.load()) != Mine && Now != 2;)
        FutexCall(Word, FUTEX_WAIT, Now);
}

void GiveTurn(std::atomic<uint32_t>& Word, uint32_t To)
{
    // The store has to come before the wake, or the woken side could read the old value and go
    // back to sleep. Waking one is enough, as only one process ever waits.
    Word.store(To);
    FutexCall(Word, FUTEX_WAKE, 1);
}

void BM_FutexPingPong(benchmark::State& State)
{
    // Mapped shared and before the child is started, so both processes see the same memory through
    // the same pointer.
    void* Memory = mmap(nullptr, sizeof(TPingPongShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Turn starts at 0, so the other process waits until the first block is handed over.
    auto* S = new (Memory) TPingPongShare{};
    TChild Other([S](auto Ready) {
        Ready();
        uint8_t Local[BlockBytes];
        uint64_t N = 0;
        for (;;) {
            WaitTurn(S->Turn, 1);
            if (S->Turn.load() == 2)
                return N;
            // Copying in and back out makes this side both read and write the full block, while
            // leaving the contents unchanged.
            std::memcpy(Local, S->Data, BlockBytes);
            std::memcpy(S->Data, Local, BlockBytes);
            ++N;
            GiveTurn(S->Turn, 0);
        }
    });
    TStereoBlock B;
    for (auto _ : State) {
        // With 256 frames a channel takes 1024 bytes, so the inputs start at offsets 181 and 1205
        // and the outputs at 2229 and 3253, ending at 4277, which is BlockBytes.
        std::memcpy(S->Data + 181, B.InL.data(), Frames * 4);
        std::memcpy(S->Data + 181 + Frames * 4, B.InR.data(), Frames * 4);
        GiveTurn(S->Turn, 1);
        WaitTurn(S->Turn, 0);
        std::memcpy(B.OutL.data(), S->Data + 181 + 2 * Frames * 4, Frames * 4);
        std::memcpy(B.OutR.data(), S->Data + 181 + 3 * Frames * 4, Frames * 4);
    }
    // The last WaitTurn left the turn at 0, so the other process has finished its block and sees
    // the 2 next. Its count of answered blocks must then equal the iterations.
    GiveTurn(S->Turn, 2);
    if (Other.Finish() != uint64_t(State.iterations()))
        State.SkipWithError("blocks lost");
    munmap(Memory, sizeof(TPingPongShare));
}

// Wall time is needed here because CPU time would leave out the waiting for another process. It
// also adds the "/real_time" suffix that main looks the results up by.
BENCHMARK(BM_ProcessReplacingDirect)->UseRealTime();
BENCHMARK(BM_VSTPluginInProcess)->UseRealTime();
BENCHMARK(BM_BridgedPlugin)->UseRealTime();
BENCHMARK(BM_FutexPingPong)->UseRealTime();

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const auto& T = Reporter.Times;
    // A benchmark without a recorded time reads as 0, which the check before the last ratio uses
    // to avoid dividing by it.
    const auto At = [&T](const char* Name) {
        const auto It = T.find(Name);
        return It == T.end() ? 0.0 : It->second;
    };
    // Google Benchmark reports real time in ns here.
    const double Direct = At("BM_ProcessReplacingDirect/real_time"), InProcess = At("BM_VSTPluginInProcess/real_time");
    const double Bridged = At("BM_BridgedPlugin/real_time"), PingPong = At("BM_FutexPingPong/real_time");
    std::printf("per block: direct %.2f us, in process %.2f us, bridged %.2f us, futex ping-pong %.2f us\n",
                Direct / 1e3, InProcess / 1e3, Bridged / 1e3, PingPong / 1e3);
    // The block lasts 256 / 44100 s, about 5805 us, so a round trip of 58 us would show as roughly
    // 1%.
    std::printf("bridge round trip: %.2f us per block, %.2f%% of the block's %.0f us\n", (Bridged - InProcess) / 1e3,
                100.0 * (Bridged - InProcess) / (Frames * 1e9 / Rate), Frames * 1e6 / Rate);
    Reporter.PrintRatio("VSTPlugin_inprocess_vs_direct", "BM_VSTPluginInProcess/real_time",
                        "BM_ProcessReplacingDirect/real_time");
    if (Bridged > 0 && InProcess > 0 && PingPong > 0)
        std::printf("ratio BridgedPlugin_roundtrip_vs_futex_pingpong: %.2f\n", (Bridged - InProcess) / PingPong);
}
