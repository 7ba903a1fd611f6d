// Offline renders of the demo project run to their end: the files each option makes, the
// tails, latency trimming, cancelling, a failure in the render thread, and the engine as it was.
#include "engine/mixer/tests/RenderRig.h"
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vntest;

namespace {

TRenderOptions WAVOptions(int32_t Format = RecordFormatInt24)
{
    TRenderOptions O;
    O.WAV = true;
    O.WAVFormat = Format;
    return O;
}

int32_t Frames(const std::vector<int32_t>& Samples) { return int32_t(Samples.size() / 2); }

// The first frame at which either side leaves silence; -1 when none does.
int32_t FirstSound(const std::vector<int32_t>& S)
{
    for (size_t I = 0; I < S.size(); ++I)
        if (S[I] != 0)
            return int32_t(I / 2);
    return -1;
}

TEST(RenderRun, AWAVRenderHasTheSongsLengthAndLeavesTheEngineAsItWas)
{
    TRenderRig Rig;
    Rig.BuildDemo();
    Rig.Routine.AlignTicksTo8 = true;
    Rig.Routine.MetronomeOn = true;
    Rig.Mix().SetMixBufferLength(1024, false, false);
    bool Hooked[FXTrackCount];
    for (int32_t I = 0; I < FXTrackCount; ++I)
        Hooked[I] = bool(Rig.Mixer.Track(I).MixProc);
    Rig.RenderToEnd(WAVOptions());

    const std::vector<int32_t> Master = Rig.Samples("Song.wav", 3);
    EXPECT_NEAR(Frames(Master), TRenderRig::SongFrames, 200);
    EXPECT_EQ(Rig.Render.RenderedFrames, Frames(Master));
    EXPECT_LT(FirstSound(Master), 16);  // the sine starts at its zero crossing
    EXPECT_TRUE(Rig.Boxes().empty());

    EXPECT_EQ(Rig.Mix().MixBufferLength, 1024);
    EXPECT_TRUE(Rig.Routine.AlignTicksTo8);
    EXPECT_TRUE(Rig.Routine.MetronomeOn);
    EXPECT_FALSE(Rig.Engine.Rendering);
    EXPECT_FALSE(Rig.Rack.Hosting.Song.OfflineRendering);
    EXPECT_EQ(Rig.Song().PlayState, PlayState_Stopped);
    EXPECT_EQ(Rig.RenderLinks.SyncedValue, 1);
    EXPECT_EQ(Rig.Output.MixerThreadPriority.load(), Rig.Output.MixerPrioritySetting);
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        EXPECT_EQ(bool(Rig.Mixer.Track(I).MixProc), Hooked[I]) << I;
        EXPECT_EQ(Rig.Mixer.Track(I).WAVStream, nullptr) << I;
    }
    EXPECT_EQ(Rig.RenderLinks.Calls,
              (std::vector<std::string>{"Running", "Interpolation 4 17", "Interpolation 0 0", "Idle"}));
    EXPECT_EQ(Rig.RenderLinks.Sounds, std::vector<std::u16string>{u"RenderSnd.wv"});
}

TEST(RenderRun, TwoRendersWithOneWorkerAreIdentical)
{
    std::vector<uint8_t> Files[2];
    for (auto& File : Files) {
        TRenderRig Rig;
        Rig.BuildDemo();
        Rig.RenderToEnd(WAVOptions(RecordFormatFloat));
        File = Rig.Bytes("Song.wav");
    }
    ASSERT_GT(Files[0].size(), size_t(TRenderRig::SongFrames) * 8);
    EXPECT_TRUE(Files[0] == Files[1]);
}

// The demo project's tracks by name, as a musician would name them.
void NameDemoTracks(TRenderRig& Rig)
{
    const char16_t* Names[] = {u"Sine", u"Bass", u"Tone", u"Clip", u"Bus/FX"};
    for (int32_t T = 1; T <= 5; ++T)
        Rig.Mixer.Track(T).Name = Names[T - 1];
}

TRenderOptions SplitOptions(int32_t Format)
{
    TRenderOptions O = WAVOptions(Format);
    O.SplitMixerTracks = true;
    return O;
}

TEST(RenderRun, SplitTracksAreNamedAfterTheirTracksAndSilentOnesLeaveNoFile)
{
    TRenderRig Rig;
    Rig.BuildDemo();
    NameDemoTracks(Rig);
    Rig.Mixer.Track(2).Name = u"Sine";  // the same name twice in one render
    Rig.RenderToEnd(SplitOptions(RecordFormatInt16));

    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator(Rig.Folder.Folder))
        Names.push_back(E.path().filename().string());
    std::sort(Names.begin(), Names.end());
    // The other tracks are silent: their files are gone. The last is the view of the current
    // track (track 1).
    EXPECT_EQ(Names, (std::vector<std::string>{"Song_Bus_FX.wav", "Song_Clip.wav", "Song_Sine.wav", "Song_Sine_2.wav",
                                               "Song_Tone.wav", "Song_Мастер.wav", "Song_Текущий.wav"}));
    // A clip from bar 2: silence until then, and the song's length from its start.
    const std::vector<int32_t> Clip = Rig.Samples("Song_Clip.wav", 2);
    EXPECT_NEAR(FirstSound(Clip), 384 * 196.875, 400);
    EXPECT_NEAR(Frames(Clip), TRenderRig::SongFrames, 200);
    const std::vector<uint8_t> Info = vntest::RiffChunk(Rig.Bytes("Song_Sine.wav"), "LISTINFO", 12);
    EXPECT_NE(std::string(Info.begin(), Info.end()).find("Demo Song (Sine)"), std::string::npos);
}

TEST(RenderRun, LatencyTrimStartsAndEndsTheTrackLaterByItsLatency)
{
    std::vector<int32_t> Plain, Trimmed;
    for (bool Trim : {false, true}) {
        TRenderRig Rig;
        Rig.BuildDemo();
        NameDemoTracks(Rig);
        TRenderOptions O = SplitOptions(RecordFormatInt24);
        O.PDCTrim = Trim;
        Rig.RenderToEnd(O);
        (Trim ? Trimmed : Plain) = Rig.Samples("Song_Bass.wav", 3);
    }
    const size_t Shift = 2 * TRenderRig::LatencyFrames;
    ASSERT_EQ(Plain.size(), Trimmed.size());
    ASSERT_GT(Plain.size(), Shift);
    // The latency effect delays the bass (which starts softly).
    EXPECT_NEAR(FirstSound(Plain), TRenderRig::LatencyFrames, 8);
    EXPECT_LT(FirstSound(Trimmed), 8);
    EXPECT_TRUE(std::equal(Plain.begin() + ptrdiff_t(Shift), Plain.end(), Trimmed.begin()));
    // The last 512 frames come from after the song's end.
    EXPECT_NE(std::vector<int32_t>(Trimmed.end() - ptrdiff_t(Shift), Trimmed.end()),
              std::vector<int32_t>(Shift, 0));
}

// A song of one note a bar, the last ringing half a bar past the song's end.
struct TRingingSongRig : TRenderRig {
    TRingingSongRig()
    {
        auto& Notes = Song().PatternTable[1].NoteRecChan;
        Notes = std::make_unique<TNoteRecChannel>();
        Notes->AddNoteEvent(288, PianoRollItemID, 192, 60, 0, DefaultNoteLevels);
    }
};

TEST(RenderRun, TheWrapTailPutsTheRingingAtTheStartWithTheSongsLength)
{
    std::vector<int32_t> Cut, Wrapped;
    for (int32_t Tail : {RenderTail_Cut, RenderTail_Wrap}) {
        TRingingSongRig Rig;
        TRenderOptions O = WAVOptions(RecordFormatInt24);
        O.TailMode = Tail;
        Rig.RenderToEnd(O);
        (Tail == RenderTail_Wrap ? Wrapped : Cut) = Rig.Samples("Song.wav", 3);
    }
    const int32_t NoteStart = int32_t(std::lround(288 * 196.875));
    EXPECT_NEAR(FirstSound(Cut), NoteStart, 200);
    EXPECT_EQ(FirstSound(Wrapped), 0);
    EXPECT_NEAR(Frames(Wrapped), TRenderRig::SongFrames, 200);
    EXPECT_NEAR(Frames(Cut), TRenderRig::SongFrames, 200);
}

TEST(RenderRun, CancellingInThePreRollDeletesTheFiles)
{
    TRingingSongRig Rig;
    TRenderOptions O = WAVOptions();
    O.TailMode = RenderTail_Wrap;
    O.SplitMixerTracks = true;
    // The cancel comes while the last bar is played without capturing.
    Rig.RoutineLinks.OnFetchASIOInputs = [&] {
        if (Rig.Routine.RenderState == RenderState_PreRoll && Rig.Engine.MixTick > 10)
            Rig.Render.Cancel();
    };
    Rig.RenderToEnd(O);
    EXPECT_TRUE(std::filesystem::is_empty(Rig.Folder.Folder));
    EXPECT_FALSE(Rig.Engine.Rendering);
}

TEST(RenderRun, StoppingARenderInProgressEndsItCancelledWithItsThreadGone)
{
    TRenderRig Rig;
    Rig.Render.StartRendering(Rig.Out(), WAVOptions());
    ASSERT_TRUE(Rig.Render.Rendering());
    Rig.Render.StopRendering();
    EXPECT_FALSE(Rig.Render.Rendering());
    EXPECT_EQ(Rig.Render.LastEnd(), TRenderEnd::Cancelled);
    EXPECT_FALSE(Rig.Engine.Rendering);
    EXPECT_EQ(Rig.Mix().MixBufferLength, 4096);
}

TEST(RenderRun, AFailureInTheRenderThreadRestoresTheEngineAndIsShown)
{
    TRenderRig Rig;
    int32_t Slices = 0;
    Rig.RoutineLinks.OnFetchASIOInputs = [&] {
        if (++Slices == 100)
            throw Exception(u"Plugin crashed");
    };
    Rig.RenderToEnd(WAVOptions());
    EXPECT_EQ(Rig.Boxes(), std::vector<std::string>{"Warning|Export failed: \r\rPlugin crashed"});
    EXPECT_FALSE(Rig.Engine.Rendering);
    EXPECT_EQ(Rig.Mix().MixBufferLength, 4096);
    EXPECT_EQ(Rig.RenderLinks.Calls.back(), "Idle");
    // What was rendered until then is kept.
    EXPECT_GT(Frames(Rig.Samples("Song.wav", 3)), 0);
}

TEST(RenderRun, AFileThatCannotBeCreatedStopsTheStartAndDeletesTheOthers)
{
    TRenderRig Rig;
    NameDemoTracks(Rig);
    std::filesystem::create_directory(Rig.Folder.Path("Song_Sine.wav"));
    Rig.Render.StartRendering(Rig.Out(), SplitOptions(RecordFormatInt24));
    EXPECT_FALSE(Rig.Render.Rendering());
    const std::vector<std::string> Boxes = Rig.Boxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("Song_Sine.wav"), std::string::npos) << Boxes[0];
    EXPECT_FALSE(Rig.Exists("Song_Мастер.wav"));
    EXPECT_FALSE(Rig.Engine.Rendering);
}

} // namespace
