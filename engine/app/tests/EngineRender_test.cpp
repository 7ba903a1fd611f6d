// The graph written to a project file, read back and rendered, against the render rig joined by
// hand over the same project built in code.
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineBassSynth.h"
#include "engine/app/tests/DemoProject.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/tests/RenderRig.h"
#include "platform/vcl/Synchronize.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Float samples, no dither, the song markers as regions.
TRenderOptions FloatWAV()
{
    TRenderOptions O;
    O.WAV = true;
    O.WAVFormat = RecordFormatFloat;
    O.SaveSliceMarkers = true;
    return O;
}

// A WAV file's chunks but its tags, which name the project only where the render links do.
std::vector<std::pair<std::string, std::vector<uint8_t>>> UntaggedChunks(const std::vector<uint8_t>& Bytes)
{
    auto Chunks = vntest::RiffChunks(Bytes, 12);
    std::erase_if(Chunks, [](const auto& C) { return C.first == "LISTINFO"; });
    return Chunks;
}

// The float samples of a render of the rig's song.
std::vector<float> RenderedSamples(TEngineRig& Rig, const vntest::TTempFolder& Files, const char* Name)
{
    Rig.Random().init_genrand(20261216);
    Rig.RenderToEnd(Files.Path16(Name), FloatWAV());
    const auto Chunks = UntaggedChunks(FileBytes(Files.Path(Name)));
    if (Chunks.size() < 2) {
        ADD_FAILURE() << Name << " has no data chunk";
        return {};
    }
    // The chunk comes with its eight header bytes.
    const std::vector<uint8_t>& Data = Chunks[1].second;
    std::vector<float> Samples((Data.size() - 8) / sizeof(float));
    std::memcpy(Samples.data(), Data.data() + 8, Samples.size() * sizeof(float));
    return Samples;
}

// The float samples of two renders of the rig's song, one after the other in its engine.
std::vector<std::vector<float>> TwoRenders(TEngineRig& Rig, const vntest::TTempFolder& Files)
{
    return {RenderedSamples(Rig, Files, "First.wav"), RenderedSamples(Rig, Files, "Second.wav")};
}

void ExpectSameSamples(const std::vector<std::vector<float>>& Frames)
{
    ASSERT_EQ(Frames[0].size(), Frames[1].size());
    for (size_t I = 0; I < Frames[0].size(); ++I)
        ASSERT_EQ(Frames[0][I], Frames[1][I]) << "frame " << I / 2;
}

// The rig's own song replaced by the demo project, with the engine's bass synth in its channel.
struct TDemoRig : TRenderRig {
    explicit TDemoRig(const vntest::TTempFolder& Files)
    {
        TPublicChannel& Sampler = *Rack.Rack.ChanList.GetChannel(0);
        demo::LoadSample(Work, Sampler, demo::SineFile(Files), demo::SineTrack);
        TPublicChannel& Bass = Rack.Add(ChanType_KV720);
        Bass.KV720 = std::make_unique<TEngineBassSynth>();
        Bass.SetTargetFXTrack(demo::BassTrack);
        TPublicChannel& Clip = Rack.Add(ChanType_AudioClip);
        demo::LoadSample(Work, Clip, demo::ClipFile(Files), demo::ClipTrack);
        demo::BuildSong(Song(), Sampler, Bass, Clip);
        demo::BuildMixer(Mixer);
        PlaybackLinks.StartClipVoices = true;
        RoutineLinks.OnBassSynth = [this](int32_t Length) { RenderKV720Voices(BassSynths, Mix().MainRenderer, Length); };
    }
    TSampleLinks SampleLinks;
    TSampleWork Work{Engine, Rack.Rack, SampleLinks};
    TEngineKV720Links BassSynths{Rack.Rack, Mixer};
};

TEST(EngineRender, AProjectWrittenAndReadBackRendersAsTheRigJoinedByHand)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Reference;
    {
        TDemoRig Rig(Files);
        Rig.RenderToEnd(FloatWAV());
        Reference = UntaggedChunks(Rig.Bytes("Song.wav"));
    }
    std::vector<std::string> Names;
    for (const auto& C : Reference)
        Names.push_back(C.first);
    // The song's samples and its two markers as regions, as the rig wrote them.
    ASSERT_EQ(Names, (std::vector<std::string>{"fmt ", "data", "smpl", "cue ", "LISTadtl", "tlst"}));
    ASSERT_GT(Reference[1].second.size(), size_t(TRenderRig::SongFrames) * 8);

    TEngineRig Rig;
    Rig.BuildDemo(Files);
    const std::u16string Project = Files.Path16("Demo.vnp");
    ASSERT_EQ(Rig.E.SaveProject(Project), 0);
    ASSERT_EQ(Rig.E.LoadProject(Project), StateLoadOK);
    ASSERT_EQ(Rig.E.Rack().ChanList.Count(), 3);
    Rig.Random().init_genrand(20261216);
    Rig.RenderToEnd(Files.Path16("Song.wav"), FloatWAV());
    const auto Rendered = UntaggedChunks(FileBytes(Files.Path("Song.wav")));
    ASSERT_EQ(Rendered.size(), Reference.size());
    for (size_t C = 0; C < Rendered.size(); ++C) {
        const auto& [Name, Bytes] = Rendered[C];
        EXPECT_EQ(Name, Reference[C].first);
        ASSERT_EQ(Bytes.size(), Reference[C].second.size()) << Name;
        EXPECT_EQ(std::mismatch(Bytes.begin(), Bytes.end(), Reference[C].second.begin()).first - Bytes.begin(),
                  ptrdiff_t(Bytes.size()))
            << Name;
    }
}

TEST(EngineRender, AFreshEngineRendersAsARenderAfterAnother)
{
    // One sampler note from frame 0 on track 1, sent to the bus: nothing may fade it in, and no
    // track's EQ may still ring out what the engine's reset set.
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildSineNote(Files);
    EXPECT_EQ(Rig.E.Mixer().SetRouteTo(demo::SineTrack, demo::BusTrack, 1), 1);

    const auto Frames = TwoRenders(Rig, Files);
    ASSERT_GT(Frames[0].size(), 2u * 2000);
    EXPECT_NE(Frames[0][2], 0.0f);
    ExpectSameSamples(Frames);
}

// The render's interpolation is the channels' while it runs, and theirs comes back after it.
TEST(EngineRender, ARenderPlaysItsChannelsWithItsInterpolation)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildSineNote(Files);
    const std::vector<float> Default = RenderedSamples(Rig, Files, "Default.wav");
    TVoiceEngine& Voices = Rig.E.Voices();
    ASSERT_EQ(Voices.ResamplingQuality, DefaultResamplingQuality);
    TRenderOptions Linear = FloatWAV();
    Linear.Interpolation = 0;
    Rig.RenderToEnd(Files.Path16("Linear.wav"), Linear);
    EXPECT_EQ(Voices.ResamplingQuality, DefaultResamplingQuality);
    EXPECT_NE(FileBytes(Files.Path("Linear.wav")), FileBytes(Files.Path("Default.wav")));
    EXPECT_EQ(RenderedSamples(Rig, Files, "Again.wav"), Default);
}

TEST(EngineRender, APatternModeRenderPlaysItsPatternOnce)
{
    // The render dialog renders in the transport's mode; a pattern is as long in the file as the
    // song that plays it once, and pattern playback loops again afterwards.
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildSineNote(Files);
    TSongState& Song = Rig.E.Song();
    Song.CurPatNum = 1;
    Song.PatternTable[1].PatLength = 384;
    {
        TPICriticalSectionLock Lock(Rig.E.Mix().MixLock);
        Song.SongMode = false;
        Rig.E.UpdatePlayRange();
    }
    const int32_t LoopingEnd = Rig.E.Routine().SongEndTick;
    Rig.E.Render().StartRendering(Files.Path16("Pattern.wav"), FloatWAV());
    Rig.AwaitRenderEnd(std::chrono::seconds(30));
    if (Rig.E.Rendering()) {
        Rig.E.Render().StopRendering();
        FAIL() << "the pattern render never ended";
    }
    EXPECT_EQ(Rig.E.Routine().SongEndTick, LoopingEnd);
    Rig.RenderToEnd(Files.Path16("Song.wav"), FloatWAV());
    const auto Pattern = UntaggedChunks(FileBytes(Files.Path("Pattern.wav")));
    const auto Whole = UntaggedChunks(FileBytes(Files.Path("Song.wav")));
    ASSERT_GE(Pattern.size(), 2u);
    ASSERT_GE(Whole.size(), 2u);
    EXPECT_GT(Pattern[1].second.size(), 0u);
    EXPECT_EQ(Pattern[1].second.size(), Whole[1].second.size());
}

TEST(EngineRender, ABassSynthProjectRendersTheSameTwiceInOneEngine)
{
    // The synth's envelope, filter, oscillators and LFO, and the channel's gains, as a fresh
    // engine has them at the start of every render.
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildDemo(Files);
    const auto Frames = TwoRenders(Rig, Files);
    ASSERT_GE(Frames[0].size(), size_t(TRenderRig::SongFrames) * 2);
    ExpectSameSamples(Frames);
}

// A render from bar 5 starts where a whole render stands there: the patterns started earlier,
// the automation they set, an audio clip under the bar and the bass synth, whose notes end
// before. Only the clip's declicking attack may differ.
TEST(EngineRender, ARenderFromBarFiveIsTheTailOfTheWholeRender)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    Rig.BuildDemo(Files);
    TSongState& Song = Rig.E.Song();
    const TPublicChannel& Sampler = *Rig.E.Rack().ChanList.GetChannel(0);
    TNoteRecChannel& Notes = Rig.E.Patterns().GetPatNoteRecChan(2, false);
    for (int32_t Beat = 0; Beat < 4; ++Beat)
        Notes.AddNoteEvent(Beat * 96, Sampler.RECEventID + PianoRollItemID, 24, 60 + 5 * Beat, 0, DefaultNoteLevels);
    TCtrlRecChannel& Values = Rig.E.Patterns().GetPatCtrlRecChan(2, false);
    Values.AddEvent(0, Sampler.RECEventID + CI_Pan, 2000);
    Values.AddEvent(200, Sampler.RECEventID + CI_Pan, 9000);
    Song.PatternTable[2].PatLength = 4 * 384;
    TPLEvent Clip{};
    Clip.ID = PatternItemBaseID + (2 << 16);
    Clip.Time = 2 * 384;
    Clip.Length = 4 * 384;
    Clip.NoteNum = int16_t(LastPLTrack - 1);
    Clip.GroupNum = 1;
    Clip.ClipStart = Clip.ClipEnd = -1;
    Song.SongPlaylist.InsertTimedEvent(&Clip);
    for (int32_t I = 0; I < Song.SongPlaylist.Count(); ++I)
        if (Song.SongPlaylist.PLEvent(I).ID < PatternItemBaseID) {
            TPLEvent Audio = Song.SongPlaylist.PLEvent(I);
            Audio.Time = 5 * 384 - 48;
            Song.SongPlaylist.InsertTimedEvent(&Audio);
            break;
        }

    const std::vector<float> Whole = RenderedSamples(Rig, Files, "Whole.wav");
    Rig.E.Transport().PerformanceStart = 5 * 384;
    Rig.E.UpdatePlayRange();
    const std::vector<float> Tail = RenderedSamples(Rig, Files, "Tail.wav");
    const size_t From = size_t(std::llround(5 * 384 * Song.SamplesPerTick)) * 2;
    ASSERT_EQ(Whole.size(), From + Tail.size());
    constexpr size_t AttackSamples = 2 * 256;
    float Largest = 0;
    for (size_t I = AttackSamples; I < Tail.size(); ++I)
        Largest = std::max(Largest, std::abs(Whole[From + I] - Tail[I]));
    EXPECT_LT(Largest, 1e-4f);
}

TEST(EngineRender, AnEngineEndedDuringARenderFinishesItsFileOnce)
{
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    {
        TEngineRig Rig;
        Rig.BuildDemo(Files);
        Rig.E.StartRendering(Files.Path16("Ended.wav"), FloatWAV());
        ASSERT_TRUE(Rig.E.Rendering());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A render ended before its first block leaves no file; one ended later a whole one, closed
    // once after the render thread's last block.
    const std::vector<uint8_t> Bytes = FileBytes(Files.Path("Ended.wav"));
    if (Bytes.empty())
        return;
    ASSERT_GE(Bytes.size(), 12u);
    uint32_t RiffSize = 0;
    std::memcpy(&RiffSize, Bytes.data() + 4, 4);
    EXPECT_EQ(size_t(RiffSize) + 8, Bytes.size());
}

} // namespace
