// The host object's mixer lock on real threads: a plugin's worker enters it through the raw
// vtable while the output thread renders a self-rendering plugin.
#include "Units/host/engine/EngineBrivoHost.h"
#include "Units/host/tests/plugins/RawSlots.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/tests/PluginSlotRig.h"
#include "platform/audio/WAVFileStream.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Lets a worker thread and the output thread compete for the mixer lock and checks that the mixing
// position stands still during each of the worker's holds. The output runs into a WAV file, with a
// generator plugin added while it is already playing. The worker alternates between the plain lock
// slots and those that take the plugin's tag, and it goes on until it has held the lock often
// enough and has also seen the position move between holds.
enum : int { Slot_LockMix = 7, Slot_UnlockMix = 8, Slot_LockPlugin = 32, Slot_UnlockPlugin = 33 };

TEST(EngineBrivoHostThreads, AWorkerHoldsTheMixerLockWhileTheOutputRenders)
{
    vntest::TTempFolder Files;
    TEngineRig Rig;
    TEngineObjects& E = Rig.E;
    TTrappedOutput Output(Files.Path("Played.wav"));
    E.Output().DS.CreateStream = [&Files](const TOutputInfo&) -> std::unique_ptr<TOutputStream> {
        return std::make_unique<TWAVFileStream>(Files.Path("Played.wav"), TStreamPacing::AsRendered);
    };
    E.OpenAudioOutput();
    ASSERT_EQ(E.Output().OutputDeviceKind, OutputKind_DirectSound);
    // Opened while the output runs, as a user adds one: it joins the rendering under the lock.
    TPublicChannel& C = InsertChannel(E.Rack(), InsertAtEnd, false);
    C.SetType(ChanType_Generator, true);
    ASSERT_EQ(C.OpenPlugin(NativePluginID("Generators/RecorderGen/RecorderGen.dll")), 0);
    ASSERT_TRUE(C.WantGenRender);

    TBrivoPlugHost* Host = BrivoPlugHost;
    const intptr_t Tag = C.BrivoPlug->HostTag;
    TMixRoutine& R = E.Routine();
    // The output thread changes the position, so outside the worker's holds it must be read under
    // the lock.
    auto MixPos = [&] {
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        return R.MixPos;
    };
    // Only the worker writes these counters, and they are read after the join, so they need no
    // lock.
    int32_t Held = 0, Moved = 0;
    std::thread Worker([&] {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int32_t Last = MixPos();
        // The deadline ends the loop if the output stalls, and the checks after the join then
        // report the shortfall.
        while ((Held < 50 || Moved < 5) && std::chrono::steady_clock::now() < Deadline) {
            const bool AsPlugin = Held % 2 != 0;
            if (AsPlugin)
                CallSlot<void>(Host, Slot_LockPlugin, Tag);
            else
                CallSlot<void>(Host, Slot_LockMix);
            const int32_t Before = R.MixPos;
            // Giving up the processor while holding the lock offers the output thread a chance to
            // render if the lock did not keep it out.
            std::this_thread::yield();
            EXPECT_EQ(R.MixPos, Before) << "the output rendered inside the worker's hold";
            ++Held;
            if (Before != Last)
                ++Moved;
            Last = Before;
            if (AsPlugin)
                CallSlot<void>(Host, Slot_UnlockPlugin, Tag);
            else
                CallSlot<void>(Host, Slot_UnlockMix);
            std::this_thread::yield();
        }
    });
    Worker.join();
    EXPECT_GE(Held, 50);
    EXPECT_GE(Moved, 5) << "the output kept rendering between the worker's holds";
    E.CloseAudioOutput();
}

} // namespace
