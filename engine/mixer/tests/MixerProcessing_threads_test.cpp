/*
 * Renders the same six slices through the same routing twice, first with the multithreaded option
 * off and then with it on, and compares the two master recordings sample by sample. Run first
 * clears the state that tracks carry from slice to slice, so both passes start alike. A hook
 * around each worker task counts the tasks, which lets the test tell that the second pass really
 * went through the workers.
 */
#include "MixerProcRig.h"

#include "testing/RealtimeTrap.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<int32_t> GuardedTasks{0};

void TrapOnWorker(void (*Run)(void*), void* Arg)
{
    vntest::AudioThreadScope Trap;
    GuardedTasks.fetch_add(1, std::memory_order_relaxed);
    Run(Arg);
}

// 104 tracks: inserts 1..60 straight into the master (one wide layer), the rest in chains of
// three, every other insert with a gain effect in a unit of its own, two sharing a direct output.
class MixerThreads : public ::testing::Test, public TMixerProcRig {
protected:
    MixerThreads()
    {
        ClearSends();
        for (int32_t T = 1; T <= LastInsertFXTrack; ++T) {
            // Above track 60 a chain ends at each multiple of three: 61 sends to 62, 62 to 63 and
            // 63 to the master. The last insert is forced to the master because T + 1 would no
            // longer be an insert.
            const bool ToMaster = T <= 60 || T % 3 == 0 || T == LastInsertFXTrack;
            Send(T, ToMaster ? 0 : T + 1, 9000 + T * 20);
            if (T % 2 == 0) {
                TPluginRack& Slot = OpenEffect(T, 0, GainFile);
                Slot.BrivoPlug->ProcessParam(0, 30000 + T * 100, REC_UpdateValue);
                Slot.LastMixVol = Slot.GoalMixVol = T % 4 == 0 ? 0.25f : 0;
            }
            // The result stays within -6400..6399: track 1 gets -6303, track 60 gets -580.
            Mixer.Track(T).Pan = (T * 97) % 12800 - 6400;
        }
        Mixer.Track(10).OutputChanNum = Mixer.Track(20).OutputChanNum = 3;
        Mixer.RebuildMixerRouting();
        for (int32_t T = 0; T < FXTrackCount; ++T)
            Mixer.Track(T).MixProc = [](int32_t) {};
        Proc.WorkerGuard = TrapOnWorker;
    }

    std::vector<float> Run(bool Threaded)
    {
        Hosting.Settings.MultithreadedMixer = Threaded;
        // The map depends on the option, so it is rebuilt after the switch.
        Proc.RebuildMixerThreadingMap();
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            Mixer.ClearFXTrackState(T);
            ClearStereoBuffer(Mixer.Track(T).Buffer(), Proc.Slice.SliceLength);
        }
        std::vector<float> Master;
        for (int32_t S = 0; S < 6; ++S) {
            for (int32_t T = 1; T <= LastInsertFXTrack; ++T) {
                float* B = Mixer.Track(T).Buffer();
                // The phase depends only on track, sample and slice, so both passes get identical
                // input. Track 2, sample 0, slice 1 gives sin(1.239).
                for (int32_t I = 0; I < 2 * Proc.Slice.SliceLength; ++I)
                    B[I] = 0.01f * std::sin(0.001f * float(T * 131 + I + S * 977));
                Mixer.Track(T).Used = 2;
            }
            {
                // The scope covers the processing alone; the copying below allocates and stays
                // outside it.
                vntest::AudioThreadScope Trap;
                Proc.ProcessMixerTracks();
            }
            const std::vector<float> Out = Samples(0);
            Master.insert(Master.end(), Out.begin(), Out.end());
            // The feed loop starts at track 1 and does not overwrite the master, so its buffer is
            // emptied here.
            ClearStereoBuffer(Mixer.Track(0).Buffer(), Proc.Slice.SliceLength);
        }
        return Master;
    }
};

TEST_F(MixerThreads, ThreadedMixAgreesWithTheMixThreadAndRunsEveryUnit)
{
    ASSERT_NE(Rig.Mix.ThreadBank, nullptr);
    const std::vector<float> Single = Run(false);
    // Must be read before the threaded pass, since the counter is never reset.
    EXPECT_EQ(GuardedTasks.load(), 0);
    const std::vector<float> Threaded = Run(true);
    ASSERT_GT(Proc.FXLayers.size(), 2u);
    size_t MostUnits = 0;
    for (const TFXTPLayer& L : Proc.FXLayers)
        MostUnits = std::max(MostUnits, L.Units.size());
    EXPECT_GT(MostUnits, Rig.Mix.Renderers.size());  // more units than workers in a layer
    EXPECT_GT(GuardedTasks.load(), 0);
    ASSERT_EQ(Single.size(), Threaded.size());
    // Two silent passes would also agree, so the peak is kept for a last check.
    float Peak = 0;
    for (size_t I = 0; I < Single.size(); ++I) {
        ASSERT_NEAR(Single[I], Threaded[I], 1e-6f) << I;
        Peak = std::max(Peak, std::fabs(Single[I]));
    }
    EXPECT_GT(Peak, 0.01f);  // the mix carries signal
}

} // namespace
