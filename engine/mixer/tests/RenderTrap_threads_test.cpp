// A WAV render of the demo project on its own thread under the real-time trap: the render
// thread and the workers neither allocate nor lock a mutex while they mix and write. (Encoders
// allocate, so renders with them run without the trap.)
#include "engine/mixer/tests/RenderRig.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderTrap, AWAVRenderOfEveryTrackNeverAllocatesOnTheRenderThread)
{
    TRenderRig Rig;
    Rig.BuildDemo();
    Rig.Routine.MultithreadGen = true;
    Rig.Routine.WorkerGuard = RecordingRunTrapped;
    if (Rig.Mix().TaskGroup)
        Rig.Mix().TaskGroup->OnExecute = {TMixRoutine::MixTaskLoop, &Rig.Routine};
    vntest::TScopedOverride<TMixerThread::TThreadGuard> Guard{TMixerThread::ThreadGuard, RecordingRunTrapped};
    TRenderOptions O;
    O.WAV = true;
    O.WAVFormat = RecordFormatInt24;
    O.SplitMixerTracks = true;
    O.SaveSliceMarkers = true;
    O.PDCTrim = true;
    O.Dither = true;
    Rig.RenderToEnd(O);
    EXPECT_TRUE(Rig.Boxes().empty());
    EXPECT_NEAR(Rig.Samples("Song_Мастер.wav", 3).size() / 2, 151200u, 200u);
}

} // namespace
