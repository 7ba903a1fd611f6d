// The song played through the WAV-file device the environment names, on the output thread with
// the workers under the real-time trap, against its offline render; and the gains playback
// starts at.
#include "engine/app/tests/EngineRig.h"
#include "engine/app/tests/SoundOnsets.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/tests/RenderFileBytes.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A stereo file's frames as mono: 16-bit or float samples.
std::vector<float> MonoFrames(const std::string& Path, bool Float)
{
    const std::vector<uint8_t> Data = vntest::RiffChunk(FileBytes(Path), "data", 12);
    std::vector<float> Out;
    const size_t Bytes = Float ? 4 : 2;
    for (size_t I = 8; I + 2 * Bytes <= Data.size(); I += 2 * Bytes) {
        float V[2];
        for (int32_t C = 0; C < 2; ++C) {
            if (Float) {
                std::memcpy(&V[C], &Data[I + size_t(C) * 4], 4);
            } else {
                int16_t S;
                std::memcpy(&S, &Data[I + size_t(C) * 2], 2);
                V[C] = S / 32768.0f;
            }
        }
        Out.push_back(V[0] + V[1]);
    }
    return Out;
}

size_t FirstSound(const std::vector<float>& X)
{
    for (size_t I = 0; I < X.size(); ++I)
        if (std::abs(X[I]) > 1e-3f)
            return I;
    return X.size();
}

// Where the sound jumps up, from the first sound on, at most Frames.
std::vector<size_t> Onsets(const std::vector<float>& X, size_t Frames)
{
    const size_t Start = FirstSound(X);
    return SoundOnsets(X, Start, Start + Frames, true);
}

TEST(EnginePlayback, TheSongPlaysOnTheOutputThreadWithItsOnsetsWhereTheRenderHasThem)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildDemo(Files);
    Rig.RenderToEnd(Files.Path16("Render.wav"), TRenderOptions{.WAV = true, .WAVFormat = RecordFormatFloat});
    const std::vector<float> Rendered = MonoFrames(Files.Path("Render.wav"), true);

    TEngineObjects& E = Rig.E;
    E.Hosting().Settings.MultithreadedMixer = true;
    E.MixerProcessing().RebuildMixerThreadingMap();
    E.Routine().MultithreadGen = true;
    E.Routine().WorkerGuard = RunTrapped;
    E.Output().DS.DSBufferLength = 8192;
    // A machine too busy to play in real time repeats a half: then the run is tried again.
    std::vector<float> Played;
    for (int32_t Run = 0; Run < 3 && Played.empty(); ++Run) {
        TTrappedOutput Output(Files.Path("Played.wav"));
        E.OpenAudioOutput();
        ASSERT_EQ(E.Output().OutputDeviceKind, OutputKind_DirectSound);
        E.Play(true);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        E.Stop();
        E.CloseAudioOutput();
        // The device's first half is counted as one when it starts on it.
        if (E.Output().GetUnderrunCount() <= 1)
            Played = MonoFrames(Files.Path("Played.wav"), false);
        E.Output().ResetUnderrunCount();
    }
    if (Played.empty())
        GTEST_SKIP() << "the output underran in every run: the machine is too busy for real time";
    ASSERT_GT(Played.size(), size_t(44100 * 3 / 2));

    // From the first sound on, every onset of the render is heard at the same distance (within
    // a block). Live playback adds a few of its own: the bass synth's shaper and the ramps are
    // finer in a render.
    // The render's onsets stop two blocks before the end of what was heard: one heard up to a
    // block later still lies in whole blocks of the played file.
    const size_t Length = Played.size() - FirstSound(Played);
    const std::vector<size_t> Expected = Onsets(Rendered, Length - 2 * OnsetBlock), Heard = Onsets(Played, Length);
    EXPECT_GE(Expected.size(), 4u);
    for (size_t At : Expected)
        EXPECT_TRUE(std::any_of(Heard.begin(), Heard.end(), [At](size_t H) { return H + 512 >= At && H <= At + 512; }))
            << "no onset heard at frame " << At << " of the song";
}

// The first block a play from the start mixes, as the device would take it.
std::vector<float> FirstPlayedBlock(TEngineObjects& E)
{
    E.Play(true);
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    TMixRoutine& R = E.Routine();
    R.RenderMixToPos(R.MixPos + E.Mix().MixBufferLength);
    float* Block = E.Mix().MixBlock.BlockStart();
    const size_t Length = 2 * size_t(E.Mix().MixBufferLength);
    std::vector<float> Out(Block, Block + Length);
    // Taken, as a device takes it: the master adds into the block.
    std::fill_n(Block, Length, 0.0f);
    return Out;
}

TEST(EnginePlayback, PlayFromAStopStartsAtTheGainsSetWhileStopped)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    TEngineObjects& E = Rig.E;
    Rig.BuildSineNote(Files);
    const std::vector<float> Before = FirstPlayedBlock(E);
    E.Stop();
    {
        // Half the main volume and the track's polarity flipped: exact gains, so the second
        // block is the first times -0.5, from its first frame on.
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        E.Routine().MainVolume = 0.5f;
        TFXTrack& Track = E.Mixer().Track(demo::SineTrack);
        Track.FlipY = true;
        UpdateFXTrackLevels(Track);
        // Playing starts on a tick, as the first play did.
        E.Routine().RenderMixToPos(E.Routine().NextTickPos);
    }
    const std::vector<float> After = FirstPlayedBlock(E);
    E.Stop();
    ASSERT_EQ(After.size(), Before.size());
    EXPECT_NE(Before[2], 0.0f);
    for (size_t I = 0; I < Before.size(); ++I)
        ASSERT_NEAR(After[I], -0.5f * Before[I], 1e-6f) << "frame " << I / 2;
}

} // namespace
