// Start and stop pressed over and over while the demo song renders on an output thread of its
// own, under the real-time trap.
#include "engine/app/Transport.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerThread.h"
#include "platform/audio/WAVFileStream.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The test's thread presses play and stop 1000 times while the output renders. Both states are
// asserted straight after their calls, so a change must be complete when SetTransportPlaying
// returns and cannot be left for the audio thread to finish.
TEST(TransportThreads, StartAndStopWhileTheAudioThreadRenders)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildDemo(Files);
    TEngineObjects& E = Rig.E;
    TTrappedOutput Output(Files.Path("Played.wav"));
    // Installed before OpenAudioOutput so that the output opens a WAV file stream instead of a
    // device. The lambda holds Files by reference; Files is declared before Rig and so outlives
    // the engine.
    E.Output().DS.CreateStream = [&Files](const TOutputInfo&) -> std::unique_ptr<TOutputStream> {
        return std::make_unique<TWAVFileStream>(Files.Path("Played.wav"), TStreamPacing::AsRendered);
    };
    E.OpenAudioOutput();
    E.Transport().SetSongMode(1, 0);
    for (int32_t I = 0; I < 1000; ++I) {
        E.Transport().SetTransportPlaying(Transport_Play, 0);
        ASSERT_EQ(E.Song().PlayState, PlayState_Playing);
        E.Transport().SetTransportPlaying(Transport_Stop, 0);
        ASSERT_EQ(E.Song().PlayState, PlayState_Stopped);
    }
    E.CloseAudioOutput();
    EXPECT_EQ(E.Transport().SongPosTicks(), 0) << "every stop back at the start";
}

} // namespace
