// The spectrogram's columns on worker banks of 1, 2 and 4: the same bytes as on the calling
// thread alone, and small drawings stay there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/FileMapping.h"
#include "testing/TempFolder.h"

#include "Units/controls/WAVScope.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/ScopeSamples.h"

namespace wavscopespec_threads_test {

// Workers beside the calling thread, as many as it says it has; counts the groups it runs.
class TSpecBank final : public TSharedThreadBank {
public:
    explicit TSpecBank(int32_t Workers) : TSharedThreadBank(Workers, 0), Threads(Workers) {}
    int32_t GetThreadCount() override { return Threads; }
    void ExecuteTaskGroup(TSTBTaskGroup* TaskGroup) override
    {
        ++Groups;
        TSharedThreadBank::ExecuteTaskGroup(TaskGroup);
    }
    int32_t Threads, Groups = 0;
};

TSpecBank* SpecTestBank = nullptr;

TSharedThreadBank* AcquireSpecBank(int32_t Kind)
{
    EXPECT_EQ(Kind, 1); // the GUI's bank
    ++SpecTestBank->RefCount;
    return SpecTestBank;
}

// A sweep with a tone and a silent stretch, drawn in both modes through a gradient and without.
std::unique_ptr<TDIB> DrawSpec(THQWAVScope& S, TWAVSample& Sample)
{
    auto D = std::make_unique<TDIB>(300, 2 * 120, 32, true);
    D->FillRect({0, 0, 300, 240}, 0xFF203040, 256);
    S.SetWAVSample(&Sample);
    for (int32_t Mode = 0; Mode < 2; ++Mode) {
        S.Reassigned = Mode == 1;
        S.SetSpecNumBands(256, 32);
        S.SpecMaxQuality = 2048;
        S.SpecGradient.clear();
        if (Mode == 1)
            for (uint32_t i = 0; i < 100; ++i)
                S.SpecGradient.push_back(0xFF000000 | i * 0x020301);
        S.DrawWaveData_Spec_Scale(*D, -7, double(Sample.Length) / 290, Mode * 120, 120);
    }
    return D;
}

TEST(WAVScopeSpecThreads, EveryWorkerCountDrawsTheSameBytes)
{
    TControlKit Kit;
    auto Sample = MakeScopeSample(1, WF_16I, 60000, [](int32_t i, int32_t) {
        const double t = i / 44100.0;
        if (i > 30000 && i < 38000)
            return 0.0f;
        return float(0.4 * std::sin(2 * M_PI * (200 * t + 4000 * t * t)) + 0.1 * std::sin(2 * M_PI * 3000 * t));
    });
    const TAcquireSharedThreadBank Saved = AcquireSharedThreadBank;
    AcquireSharedThreadBank = nullptr;
    auto& Alone = Kit.Place<THQWAVScope>({0, 0, 100, 50}, nullptr);
    Alone.SetOptions(wsThreadedSpec); // no bank: the calling thread draws
    const auto Reference = DrawSpec(Alone, *Sample);
    for (int32_t Workers : {1, 2, 4}) {
        SCOPED_TRACE(Workers);
        SpecTestBank = new TSpecBank(Workers);
        AcquireSharedThreadBank = &AcquireSpecBank;
        {
            THQWAVScope Threaded(nullptr);
            Threaded.SetOptions(wsThreadedSpec);
            const auto D = DrawSpec(Threaded, *Sample);
            EXPECT_EQ(std::memcmp(D->PBits(), Reference->PBits(), size_t(D->Size())), 0);
            EXPECT_EQ(SpecTestBank->Groups, Workers > 1 ? 2 : 0);
        }
        EXPECT_EQ(SpecTestBank->RefCount, 1); // the scope gave its hold back
        SpecTestBank->Release();
    }
    AcquireSharedThreadBank = Saved;
}

// Three columns stay on the calling thread; four go to two workers.
TEST(WAVScopeSpecThreads, SmallDrawingsUseOneWorker)
{
    TControlKit Kit;
    auto Sample = MakeScopeSample(1, WF_16I, 8000, [](int32_t i, int32_t) { return float(0.5 * std::sin(i * 0.3)); });
    const TAcquireSharedThreadBank Saved = AcquireSharedThreadBank;
    SpecTestBank = new TSpecBank(4);
    AcquireSharedThreadBank = &AcquireSpecBank;
    {
        THQWAVScope S(nullptr);
        S.SetOptions(wsThreadedSpec);
        S.SetSpecNumBands(128, 0);
        S.SetWAVSample(Sample.get());
        auto D = std::make_unique<TDIB>(10, 64, 32, true);
        D->MergeClipR(0, 0, 3, 64, 3);
        S.DrawWaveData_Spec_Scale(*D, 0, 100, 0, 64);
        EXPECT_EQ(SpecTestBank->Groups, 0);
        D->NoClipR();
        D->MergeClipR(0, 0, 4, 64, 3);
        S.DrawWaveData_Spec_Scale(*D, 0, 100, 0, 64);
        EXPECT_EQ(SpecTestBank->Groups, 1);
        S.SetOptions(0);
        EXPECT_EQ(SpecTestBank->RefCount, 1);
    }
    SpecTestBank->Release();
    AcquireSharedThreadBank = Saved;
}

// Lines of this process's memory map that name Path.
int32_t MappedViewsOf(const std::string& Path)
{
    std::ifstream Maps("/proc/self/maps");
    int32_t N = 0;
    for (std::string Line; std::getline(Maps, Line);)
        N += Line.find(Path) != std::string::npos;
    return N;
}

// A disk-kept sample is read through each worker's own mapped views, draws as the same sample
// in memory does, and keeps no view once the drawing is done.
TEST(WAVScopeSpecThreads, DiskKeptSampleDrawsAsInMemoryAndLetsItsViewsGo)
{
    TControlKit Kit;
    constexpr int32_t Frames = 300000;
    auto Mem = MakeScopeSample(1, WF_16I, Frames, [](int32_t i, int32_t) {
        const double t = i / 44100.0;
        return float(0.4 * std::sin(2 * M_PI * (300 * t + 2000 * t * t)));
    });
    vntest::TTempFolder Folder;
    const std::string Path = Folder.Path("spec_diskkept.raw");
    {
        std::ofstream F(Path, std::ios::binary);
        F << std::string(44, '\0');
        F.write(reinterpret_cast<const char*>(Mem->Frames16I()), std::streamsize(Frames) * 2);
    }
    TWAVSample Disk;
    Disk.SetFormat(1, WF_16I);
    Disk.hMapping = TFileMapping::OpenForReading(Utf8ToUtf16(Path));
    ASSERT_TRUE(Disk.hMapping);
    Disk.hMappingOfs = 44;
    Disk.Length = Frames;

    const TAcquireSharedThreadBank Saved = AcquireSharedThreadBank;
    SpecTestBank = new TSpecBank(4);
    AcquireSharedThreadBank = &AcquireSpecBank;
    {
        THQWAVScope S(nullptr);
        S.SetOptions(wsThreadedSpec);
        const auto FromMem = DrawSpec(S, *Mem);
        const auto FromDisk = DrawSpec(S, Disk);
        EXPECT_EQ(std::memcmp(FromMem->PBits(), FromDisk->PBits(), size_t(FromMem->Size())), 0);
        EXPECT_EQ(MappedViewsOf(Path), 0);
        EXPECT_GE(SpecTestBank->Groups, 4);
    }
    SpecTestBank->Release();
    AcquireSharedThreadBank = Saved;
}

} // namespace wavscopespec_threads_test
