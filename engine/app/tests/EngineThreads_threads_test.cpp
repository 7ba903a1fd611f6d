// The graph on its real threads: a second project loaded while the first plays on the output
// thread with the workers, and the engine freed and made again in one process.
#include "engine/app/tests/EngineRig.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerThread.h"
#include "platform/audio/WAVFileStream.h"
#include "testing/RealtimeTrap.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

int32_t ThreadCount()
{
    return int32_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                 std::filesystem::directory_iterator()));
}

TEST(EngineThreads, ALoadWhilePlayingAndARebuiltEngineLeaveNoThreadBehind)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    {
        TEngineRig Warm;  // the process's worker bank, which lives as long as the process
    }
    const int32_t Before = ThreadCount();
    {
        TEngineRig First;
        First.BuildDemo(Files);
        ASSERT_EQ(First.E.SaveProject(Files.Path16("A.vnp")), 0);
        First.E.Rack().ChanList.GetChannel(0)->SetTargetFXTrack(3);
        ASSERT_EQ(First.E.SaveProject(Files.Path16("B.vnp")), 0);

        TTrappedOutput Output(Files.Path("Played.wav"));
        // Played as rendered: a device on the clock would read a half the slow sanitized
        // thread is still writing.
        First.E.Output().DS.CreateStream = [&Files](const TOutputInfo&) -> std::unique_ptr<TOutputStream> {
            return std::make_unique<TWAVFileStream>(Files.Path("Played.wav"), TStreamPacing::AsRendered);
        };
        First.E.Routine().MultithreadGen = true;
        First.E.Routine().WorkerGuard = RunTrapped;
        First.E.OpenAudioOutput();
        ASSERT_EQ(First.E.LoadProject(Files.Path16("A.vnp")), StateLoadOK);
        First.E.Play(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(First.E.LoadProject(Files.Path16("B.vnp")), StateLoadOK);
        EXPECT_EQ(First.E.Output().OutputSuspendCount, 0);
        EXPECT_EQ(First.E.Rack().ChanList.GetChannel(0)->TargetFXTrack(), 3);
        First.E.Play(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    {
        TEngineRig Second;
        EXPECT_EQ(Second.E.Rack().ChanList.Count(), 1);
    }
    EXPECT_EQ(ThreadCount(), Before);
}

} // namespace
