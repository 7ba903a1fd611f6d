#include "PluginSlotRig.h"

#include "testing/RealtimeTrap.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int32_t Block = 64;
// ThreadSanitizer re-reads the module list on every library open and close, which costs tens of
// milliseconds each; elsewhere the GUI side opens and closes a few thousand times.
#if defined(__SANITIZE_THREAD__)
constexpr int32_t OpenCloseRounds = 300;
#else
constexpr int32_t OpenCloseRounds = 3000;
#endif

// One output buffer as the mix routine runs it: under the mixer lock the mixing thread renders
// the generator list with the track lock while a worker renders the threaded list into its own
// scratch.
class TMixLoop {
public:
    TMixLoop(TPluginSlotRig& SetRig) : R(SetRig), WorkerRenderer(&R.Rig.Mix.MainRenderer, R.Rig.Mix.SliceCapacity())
    {
        WorkerRenderer.AllocTempMixBuffer(R.Rig.Mix.SliceCapacity());
    }

    void RunAudio()
    {
        vntest::AudioThreadScope Trap;
        while (!Stop.load()) {
            R.Rig.Mix.EnterMixLock();
            const int32_t Buffer = Go.fetch_add(1, std::memory_order_release) + 1;
            Go.notify_one();
            for (int32_t I = 0; I < R.Hosting.GenRenderList.Count(); ++I)
                static_cast<TChanPlugin*>(static_cast<TDSPPlugin*>(R.Hosting.GenRenderList.Get(I)))->GenRender(true, Block);
            for (int32_t D; (D = Done.load(std::memory_order_acquire)) != Buffer;)
                Done.wait(D);
            R.Rig.Mix.LeaveMixLock();
            ++Buffers;
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // the device's turn
        }
        Go.store(-1, std::memory_order_release);
        Go.notify_one();
    }

    void RunWorker()
    {
        for (int32_t Seen = 0;;) {
            int32_t G;
            while ((G = Go.load(std::memory_order_acquire)) == Seen)
                Go.wait(Seen);
            if (G < 0)
                return;
            Seen = G;
            for (int32_t I = 0; I < R.Hosting.ThreadedGenList.Count(); ++I) {
                auto* Chan = static_cast<TChanPlugin*>(static_cast<TDSPPlugin*>(R.Hosting.ThreadedGenList.Get(I)));
                Chan->Renderer = &WorkerRenderer;
                Chan->GenRender(false, Block);
            }
            Done.store(Seen, std::memory_order_release);
            Done.notify_one();
        }
    }

    TPluginSlotRig& R;
    TLocalRenderer WorkerRenderer;
    std::atomic<bool> Stop{false};
    std::atomic<int32_t> Go{0}, Done{0};
    int64_t Buffers = 0;
};

TEST(PluginSlotThreads, GeneratorsRenderWhileTheGUIOpensAndClosesThem)
{
    TPluginSlotRig R;
    R.Rig.Mix.AllocMixBuffers(Block, true);
    // Each library stays loaded while the slots reopen it.
    TTestChannel Keeper(R.Hosting), SilentKeeper(R.Hosting), Threaded(R.Hosting);
    ASSERT_EQ(Keeper.OpenPlugin(NativePluginID(ToneFile)), 0);
    ASSERT_EQ(SilentKeeper.OpenPlugin(NativePluginID(SilentFile)), 0);
    ASSERT_EQ(Threaded.OpenPlugin(NativePluginID(ToneFile)), 0);
    Threaded.SetCanTP(true);
    TTestChannel First(R.Hosting), Second(R.Hosting);
    TTestChannel* Chans[2] = {&First, &Second};

    TMixLoop Loop(R);
    std::thread Worker([&] { Loop.RunWorker(); });
    std::thread Audio([&] { Loop.RunAudio(); });
    for (int32_t I = 0; I < OpenCloseRounds; ++I) {
        TTestChannel& Chan = *Chans[I % 2];
        ASSERT_EQ(Chan.OpenPlugin(NativePluginID(I % 3 ? ToneFile : SilentFile)), 0);
        if (I % 5 == 0)
            Chan.SetCanTP(true);
        if (I % 2)
            Chan.ClosePlugin();
    }
    for (TTestChannel* Chan : Chans)
        Chan->ClosePlugin();
    Threaded.ClosePlugin();
    Loop.Stop = true;
    Audio.join();
    Worker.join();
    EXPECT_GT(Loop.Buffers, 0);
    EXPECT_EQ(R.Hosting.GenRenderList.Count(), 2);
    EXPECT_EQ(R.Hosting.ThreadedGenList.Count(), 0);
}

} // namespace
