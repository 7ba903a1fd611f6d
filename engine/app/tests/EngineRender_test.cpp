// The graph written to a project file, read back and rendered, against the render rig joined by
// hand over the same project built in code.
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineBassSynth.h"
#include "engine/app/tests/DemoProject.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/tests/RenderRig.h"
#include "platform/vcl/Synchronize.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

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
    // One sampler note from frame 0 on track 1, sent to the bus: nothing may fade it in.
    vntest::TTempFolder Files;
    demo::WriteSamples(Files);
    TEngineRig Rig;
    TPublicChannel& Sampler = *Rig.E.Rack().ChanList.GetChannel(0);
    demo::LoadSample(Rig.E.SampleWork(), Sampler, demo::SineFile(Files), demo::SineTrack);
    EXPECT_EQ(Rig.E.Mixer().SetRouteTo(demo::SineTrack, demo::BusTrack, 1), 1);
    auto& Notes = Rig.E.Song().PatternTable[1].NoteRecChan;
    Notes = std::make_unique<TNoteRecChannel>();
    Notes->AddNoteEvent(0, Sampler.RECEventID + PianoRollItemID, 96, 60, 0, DefaultNoteLevels);
    TPLEvent Clip{};
    Clip.ID = PatternItemBaseID + (1 << 16);
    Clip.Length = 384;
    Clip.NoteNum = int16_t(LastPLTrack - 1);
    Clip.GroupNum = 1;
    Clip.ClipStart = Clip.ClipEnd = -1;
    Rig.E.Song().SongPlaylist.InsertTimedEvent(&Clip);

    std::vector<std::vector<float>> Frames;
    for (const char* Name : {"First.wav", "Second.wav"}) {
        Rig.Random().init_genrand(20261216);
        Rig.RenderToEnd(Files.Path16(Name), FloatWAV());
        const auto Chunks = UntaggedChunks(FileBytes(Files.Path(Name)));
        ASSERT_GT(Chunks.size(), 1u);
        const std::vector<uint8_t>& Data = Chunks[1].second;
        Frames.emplace_back(Data.size() / sizeof(float));
        std::memcpy(Frames.back().data(), Data.data(), Frames.back().size() * sizeof(float));
    }
    ASSERT_EQ(Frames[0].size(), Frames[1].size());
    ASSERT_GT(Frames[0].size(), 2u * 2000);
    EXPECT_NE(Frames[0][2], 0.0f);
    // What the gains left is gone; a residue far below hearing (under 1e-13) still differs.
    for (size_t I = 0; I < Frames[0].size(); ++I)
        ASSERT_NEAR(Frames[0][I], Frames[1][I], 1e-9) << "frame " << I / 2;
}

} // namespace
