/*
 * Loads and previews small generated files to check when samples are decoded, kept, drawn and
 * played. The decode cache has a single owner, R.Work.CacheOwner, so reprocessing one channel is
 * cheap until another channel takes its place or the file changes. Previews go through one
 * PreviewChannel, which queues a voice and holds its sample between calls. The recorder in R.Links
 * counts decodes and waveforms and collects hints.
 */
#include "SampleLoadRig.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PreviewCache.h"
#include "engine/mixer/MixRoutine.h"

#include <gtest/gtest.h>

namespace {

TEST(PreviewCache, ReprocessingDecodesAFileOnce)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("a.wav"), 44100, 2000, TestTone);
    WriteTestWAV(R.T.Path("b.wav"), 44100, 3000, TestTone);
    TPublicChannel& A = R.Rig.Add();
    TPublicChannel& B = R.Rig.Add();
    LoadPublicChannelSample(R.Work, A, R.T.Path16("a.wav"), 0);
    LoadPublicChannelSample(R.Work, B, R.T.Path16("b.wav"), 0);
    // The two loads decode as well; counting starts after them.
    R.Links.Decodes = 0;

    A.FXReverseSample = true;
    UpdateSample(R.Work, A);
    A.FXReverseSample = false;
    UpdateSample(R.Work, A);
    // The first update decodes and fills the cache. The second reuses that data although the
    // reverse switch changed, so what is cached must be the sound before effects.
    EXPECT_EQ(R.Links.Decodes, 1);
    EXPECT_EQ(A.WAVSample->Length, 2000);
    EXPECT_EQ(R.Work.CacheOwner, &A);

    UpdateSample(R.Work, B);  // another channel in between
    UpdateSample(R.Work, A);
    // B takes over the cache with decode 2, which forces A to decode again as number 3.
    EXPECT_EQ(R.Links.Decodes, 3);

    LoadPublicChannelSample(R.Work, A, R.T.Path16("b.wav"), 0);  // a new file for the channel
    // The load was decode 4 and dropped the cached sound of a.wav; otherwise the next update would
    // bring the old file back. That update is decode 5.
    EXPECT_EQ(R.Work.CacheOwner, nullptr);
    UpdateSample(R.Work, A);
    EXPECT_EQ(R.Links.Decodes, 5);
    EXPECT_EQ(A.WAVSample->Length, 3000);

    R.Work.ChannelDestroyed(A);
    // A was the owner again after the update, so its pointer must be cleared when the channel
    // goes.
    EXPECT_EQ(R.Work.CacheOwner, nullptr);
}

TEST(PreviewCache, OwnPreviewsDrawShortOrInMemoryFilesOnly)
{
    struct TCase {
        int32_t Frames;
        bool FastPreview;
        int32_t Waveforms;
    };
    // Fast preview leaves the file out of memory. At 9 seconds it then gets no waveform, at 7
    // seconds it does; held in memory, the 9 second file is drawn too.
    const TCase Cases[] = {{44100 * 9, true, 0}, {44100 * 9, false, 1}, {44100 * 7, true, 1}};
    for (const TCase& Case : Cases) {
        TSampleLoadRig R;
        R.Links.FastPreview = Case.FastPreview;
        WriteTestWAV(R.T.Path("p.wav"), 44100, Case.Frames, TestTone);
        PreviewFile(R.Work, R.T.Path16("p.wav"));
        TChannel& P = *R.Work.PreviewChannel;
        EXPECT_EQ(P.WAVSample->Length, Case.Frames);
        EXPECT_EQ(P.WAVSample->IsInRAM(), !Case.FastPreview) << Case.Frames;
        EXPECT_EQ(R.Links.Waveforms, Case.Waveforms) << Case.Frames << " " << Case.FastPreview;
        ASSERT_EQ(R.Voices.Queue().Count(), 1);  // 12 beats of the preview channel
        EXPECT_EQ(R.Voices.Queued(0).Channel, &P);
        EXPECT_EQ(R.Voices.Queued(0).End - R.Voices.Queued(0).Start, 12 * R.Rig.SongRig.Song.TicksPerBeat);
        EXPECT_EQ(P.CutNum, PreviewCutGroups);
        EXPECT_FALSE(P.Pitchable);
    }
}

TEST(PreviewCache, ANewFileStartsFromTheDefaultVolumeEnvelope)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("a.wav"), 44100, 2000, TestTone);
    WriteTestWAV(R.T.Path("b.wav"), 44100, 2000, TestTone);
    R.Work.DefaultVolumeEnvelope.Enabled = true;
    R.Work.DefaultVolumeEnvelope.Attack = 1234;
    // Looks the envelope up on each use, so no reference is kept across a PreviewFile call.
    auto VolEnv = [&]() -> TEnvelope& { return R.Work.PreviewChannel->WAVSample->Envelopes.VolEnv(); };

    PreviewFile(R.Work, R.T.Path16("a.wav"));
    EXPECT_TRUE(VolEnv().Enabled);
    EXPECT_EQ(VolEnv().Attack, 1234);
    // A value unlike the default shows whether the next preview resets the envelope.
    VolEnv().Attack = 5;
    PreviewFile(R.Work, R.T.Path16("a.wav"));  // held already: left as it is
    EXPECT_EQ(VolEnv().Attack, 5);
    PreviewFile(R.Work, R.T.Path16("b.wav"));
    EXPECT_EQ(VolEnv().Attack, 1234);
}

TEST(PreviewCache, ALoadWhileTheSongPlaysCutsThePreviewShort)
{
    for (const bool Playing : {false, true}) {
        TSampleLoadRig R;
        WriteTestWAV(R.T.Path("p.wav"), 44100, 1000, TestTone);
        WriteTestWAV(R.T.Path("a.wav"), 44100, 1000, TestTone);
        PreviewFile(R.Work, R.T.Path16("p.wav"));
        R.Rig.SongRig.Song.PlayState = Playing ? PlayState_Playing : 0;
        LoadPublicChannelSample(R.Work, R.Rig.Add(), R.T.Path16("a.wav"), 0);
        ASSERT_EQ(R.Voices.Queue().Count(), 1);
        // The preview's voice stays in the queue in both runs; while playing, its end is pulled
        // back to its start, leaving no length.
        EXPECT_EQ(R.Voices.Queued(0).End == R.Voices.Queued(0).Start, Playing);
    }
}

TEST(PreviewCache, TextHintShowsSixLines)
{
    TSampleLoadRig R;
    // Seven lines have text; the blank ones are skipped and don't count towards the six. The
    // temporary stream closes at the end of the statement, so the file is complete before it is
    // read.
    std::ofstream(R.T.Path("read me.txt")) << "one\r\n\r\ntwo\nthree\n\nfour\nfive\nsix\nseven\n";
    PreviewTextFileHint(R.Work, R.T.Path16("read me.txt"));
    std::ofstream(R.T.Path("notes.rtf")) << "{\\rtf1\\ansi first\\par second\\par}";
    PreviewTextFileHint(R.Work, R.T.Path16("notes.rtf"));
    PreviewTextFileHint(R.Work, R.T.Path16("missing.txt"));
    // Three calls but two hints: the missing file shows nothing.
    ASSERT_EQ(R.Links.Hints.size(), 2u);
    EXPECT_EQ(R.Links.Hints[0], u"^`one\rtwo\rthree\rfour\rfive\rsix^");
    EXPECT_EQ(R.Links.Hints[1].substr(0, 2), u"^`");
    EXPECT_NE(R.Links.Hints[1].find(u"first\rsecond"), std::u16string::npos) << Utf16ToUtf8(R.Links.Hints[1]);
}

} // namespace
