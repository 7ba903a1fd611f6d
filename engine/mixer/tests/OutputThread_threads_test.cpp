/*
 * Runs the output thread against two devices, one on a virtual clock and one that writes a WAV
 * file. The first test closes the device while the thread waits and bounds what it may still
 * write. The second renders the same song twice, straight into memory and through the thread, and
 * compares the samples exactly; each render has its own rig so that both start from the same song
 * state.
 */
#include "engine/mixer/tests/OutputRig.h"
#include "platform/audio/WAVFileStream.h"
#include "testing/OutsideTools.h"
#include "testing/RealtimeTrap.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

void OutputRunTrapped(void (*Run)(void*), void* Arg)
{
    vntest::AudioThreadScope Audio;
    Run(Arg);
}

} // namespace

TEST(OutputThread, TerminatingInNotificationModeWakesTheThreadForAtMostOneBuffer)
{
    TOutputRig Rig;
    Rig.Output.DS.DSPollMode = false;
    Rig.Output.DS.DSBufferLength = 512;
    Rig.Open(0);
    ASSERT_TRUE(Rig.WaitWritten(1));
    // The virtual clock moves just when told to: playing 512 frames frees one half, and the thread
    // fills it.
    Rig.Null->Advance(512);
    ASSERT_TRUE(Rig.WaitWritten(2));
    // The pause gives a thread that doesn't wait the time to run past 1024 frames and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t Before = Rig.Ring().FramesWritten();
    EXPECT_EQ(Before, 2 * 512) << "the thread waits for the device";
    Rig.Output.CloseAudioDevice();  // waits for the thread to end
    EXPECT_FALSE(Rig.Output.DS.Thread);
    EXPECT_LE(Rig.Ring().FramesWritten() - Before, 512);
}

TEST(OutputThread, ASongThroughTheWAVFileDeviceIsWhatTheMixRoutineRenders)
{
    VN_REQUIRE_TOOLS("sox");
    vntest::TTempFolder Folder;
    const std::string Path = Folder.Path("song.wav");
    constexpr int32_t Frames = 1024, Halves = 24;

    std::vector<float> Reference;
    {
        TOutputRig Rig;
        Rig.Mix().SetMixBufferLength(Frames, false, false);
        Reference = Rig.RenderToMemory(Frames, Halves);
    }
    {
        TOutputRig Rig;
        Rig.Output.DS.DSBufferLength = Frames;
        Rig.Output.DS.DS32BitBuffer = true;
        Rig.MakeDevice = [&Path] { return std::make_unique<TWAVFileStream>(Path, TStreamPacing::AsRendered); };
        // The guard is shared by the whole class, so it is set before Open starts the thread and
        // cleared after the close has ended it.
        TMixerThread::ThreadGuard = OutputRunTrapped;
        Rig.Open(0);
        ASSERT_TRUE(Rig.WaitWritten(Halves + 2));
        Rig.Output.CloseAudioDevice();
        TMixerThread::ThreadGuard = nullptr;
        EXPECT_EQ(Rig.Output.GetUnderrunCount(), 0);
    }

    const std::string Info = vntest::ToolOutput("sox --i '" + Path + "'");
    EXPECT_NE(Info.find("Channels       : 2"), std::string::npos) << Info;
    EXPECT_NE(Info.find("Sample Rate    : 44100"), std::string::npos) << Info;
    EXPECT_NE(Info.find("32-bit Floating Point PCM"), std::string::npos) << Info;

    std::ifstream In(Path, std::ios::binary);
    const std::vector<char> Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    ASSERT_GT(Bytes.size(), 44u);
    std::vector<float> Played((Bytes.size() - 44) / 4);
    std::memcpy(Played.data(), Bytes.data() + 44, Played.size() * 4);
    // The device plays the second half first, silent, while the first is rendered.
    ASSERT_GE(Played.size(), size_t(2 * Frames * (Halves + 1)));
    EXPECT_TRUE(std::all_of(Played.begin(), Played.begin() + 2 * Frames, [](float X) { return X == 0; }));
    // Skipping the silent half drops 2 * 1024 = 2048 samples; the 24 halves after it are 49152
    // samples.
    const std::vector<float> Heard(Played.begin() + 2 * Frames, Played.begin() + 2 * Frames * (Halves + 1));
    EXPECT_TRUE(Heard == Reference);
    // Two silent renders would also compare equal, so the song must be heard.
    float Peak = 0;
    for (float X : Heard)
        Peak = std::max(Peak, std::fabs(X));
    EXPECT_GT(Peak, 0.1f);
}
