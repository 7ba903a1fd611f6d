#include "MixerTrackRig.h"

#include "testing/RealtimeTrap.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Solo and the send flags are switched on the GUI thread without the mixer lock while the mix
// routine reads them under it; the routing rebuild itself runs under the lock.
TEST(MixerRoutingThreads, SoloAndSendsChangeWhileTheMixReadsThem)
{
    TMixerTrackRig R;
    TMixerTracks& M = R.Mixer;
    std::atomic<bool> Stop{false};
    std::atomic<int32_t> Reads{0}, Heard{0};
    std::thread Audio([&] {
        vntest::AudioThreadScope Trap;
        while (!Stop.load()) {
            TPICriticalSectionLock Lock(R.Rig.Mix.MixLock);
            int32_t Playing = 0;
            for (int32_t K = 0; K < MixOrderLength; ++K) {
                const TFXTrack& T = M.Track(M.MixProcessOrder[K]);
                if (T.Enabled && T.RouteSends[0].Active)
                    Playing += int32_t(T.RouteItems.size());
            }
            Heard.store(Playing, std::memory_order_relaxed);
            Reads.fetch_add(1);
        }
    });
    for (int32_t Round = 0; Round < 200 || Reads.load() < 20; ++Round) {
        M.SoloFXTrack(1 + Round % 103, Round % 2, false);
        M.SetRouteTo(1 + Round % 50, 51 + Round % 50, 2);  // the flag only
        if (Round % 10 == 0)
            M.RebuildMixerRouting();
    }
    Stop = true;
    Audio.join();
    EXPECT_GE(Reads.load(), 20);
}

} // namespace

namespace {

// The current track changes on the GUI thread while the mix reads the mirror under the lock:
// it only ever sees a track the view can mirror, never the view itself.
TEST(MixerRoutingThreads, MirroredTrackChangesUnderTheLock)
{
    TMixerTrackRig R;
    TMixerTracks& M = R.Mixer;
    std::atomic<bool> Stop{false}, SawView{false};
    std::atomic<int32_t> Reads{0};
    std::thread Audio([&] {
        vntest::AudioThreadScope Trap;
        while (!Stop.load()) {
            TPICriticalSectionLock Lock(R.Rig.Mix.MixLock);
            if (M.MirroredFXTrack == CurrentFXTrackView)
                SawView = true;
            Reads.fetch_add(1);
        }
    });
    for (int32_t Round = 0; Round < 400 || Reads.load() < 20; ++Round)
        M.SetMirroredFXTrack(Round % 2 ? CurrentFXTrackView : Round % FXTrackCount);
    Stop = true;
    Audio.join();
    EXPECT_FALSE(SawView.load());
    M.SetMirroredFXTrack(CurrentFXTrackView);
    EXPECT_EQ(M.MirroredFXTrack, MasterFXTrack);
    M.SetMirroredFXTrack(17);
    EXPECT_EQ(M.MirroredFXTrack, 17);
}

} // namespace
