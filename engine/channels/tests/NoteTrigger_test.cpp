/*
 * Follows a note from its packed levels word to a trigger in the voice engine's queue and on to a
 * playing voice. NoteOn and the previews queue triggers, Tick lets the engine start them, and
 * note-offs and slides then act on what is queued or running. The cut numbers tie these steps
 * together, since a note-off finds its note through them. Tests therefore look at the queue before
 * Tick and at the voices after it.
 */
#include "NoteRig.h"
#include "engine/channels/ChannelPreview.h"
#include "engine/channels/RecEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// X is the velocity / 100. The curve gives 0 at 0 and exactly (11 - 1) / 10 = 1 at 1; velocity 128
// comes to about 2.05.
double NoteLevelCurve(double X) { return (std::pow(11.0, X) - 1) / 10; }

TEST(NoteLevelsWord, EachByteToItsLevel)
{
    struct TCase {
        uint32_t Word;
        float Pan, Vol, FCut, FRes;
    };
    // From the lowest byte up the word holds pan, velocity, mod X and mod Y. Pan is centred on
    // 0x40, so 0x7F gives 63 / 64; the mods are centred on 0x80, so 0xFF gives 127 / 128 and 0
    // gives -1.
    const TCase Cases[] = {
        {DefaultNoteLevels, 0, 1.0f, 0, 0},
        {0x80800040, 0, 0, 0, 0},                                  // velocity 0 is silent
        {0x80808040, 0, float(NoteLevelCurve(1.28)), 0, 0},            // velocity 128
        {0x80806400, -1, 1.0f, 0, 0},                              // hard left
        {0x8080647F, 63.0f / 64, 1.0f, 0, 0},
        {0x00FF6440, 0, 1.0f, 127.0f / 128, -1},                   // mod X up, mod Y down
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Word);
        const TLevelParams L = LevelsFromWord(62, C.Word);
        EXPECT_FLOAT_EQ(L.Pan, C.Pan);
        EXPECT_NEAR(L.Vol, C.Vol, 2e-6);
        // Pitch is in hundredths of a semitone.
        EXPECT_EQ(L.Pitch, 6200);
        EXPECT_FLOAT_EQ(L.FCut, C.FCut);
        EXPECT_FLOAT_EQ(L.FRes, C.FRes);
    }
    EXPECT_EQ(LevelsFromWord(60, DefaultNoteLevels).Vol, 1.0f);  // exactly unity, not the curve's rounding
}

// C refers to the sampler inside Rig, so Rig has to be declared first.
struct NoteTriggerTest : ::testing::Test {
    TNoteRig Rig;
    TPublicChannel& C = Rig.C;

    // A sampler that plays its unlooped sample to the end, in cut group 3.
    void MakeOneShot()
    {
        C.WAVSample->Looped = false;
        C.WAVSample->LoopRegion.SampleStart = -1;
        C.CutNum = C.CutByNum = 3;
    }
};

TEST_F(NoteTriggerTest, LiveNoteQueuesAnOpenTriggerAtTheMixTick)
{
    Rig.Engine().MixTick = 17;
    C.IsSyncedPreview = true;
    NoteOn(Rig.Engine(), C, 64, 0x80806440, 2, 5);
    ASSERT_EQ(Rig.QueueCount(), 1);
    const TVoiceTrigger& T = Rig.Newest();
    EXPECT_EQ(T.Start, 17);
    EXPECT_EQ(T.End, OpenNoteEnd);
    // Each note takes 32 numbers, and 128 notes fill the 4096 of an input channel. A channel's
    // 0x11000 is 17 such blocks. The result is negative, which keeps live notes apart from the
    // positive numbers of the cut groups.
    EXPECT_EQ(T.CutNum, -(64 * 32) - C.ChanIndex * 0x11000 - 2 * 4096 - 0x33000);
    EXPECT_EQ(T.CutByNum, T.CutNum);
    // The 5 is passed in by the caller; the preview flag is added because the channel has
    // IsSyncedPreview set.
    EXPECT_EQ(T.Flags, 5u | TF_SyncedPreview);
    EXPECT_EQ(T.FinePitch, 0);
    EXPECT_EQ(T.SourceID, -1);
}

TEST_F(NoteTriggerTest, CutNumbersOfLiveNotes)
{
    TChannel Plain(Rig.Voices.Rack.Rack);
    TPublicChannel& Second = Rig.Voices.AddSampler();
    // 60 * 32 = 1920, and input channel -1 adds 4096 instead of taking any away. A plain channel
    // starts from another base than a public one.
    EXPECT_EQ(ComputeNoteCutBy(Plain, 60, -1), -1920 + 4096 - 0x22000);
    EXPECT_EQ(ComputeNoteCutBy(C, 60, -1), -1920 + 4096 - 0x33000);
    EXPECT_EQ(ComputeNoteCutBy(Second, 60, -1), -1920 - 0x11000 + 4096 - 0x33000);
    // Neighbouring notes and input channels never share a block.
    EXPECT_EQ(ComputeNoteCutBy(C, 61, -1) + 32, ComputeNoteCutBy(C, 60, -1));
    EXPECT_LT(ComputeNoteCutBy(C, 127, 0) + 31, ComputeNoteCutBy(C, 0, -1) - 31);
}

TEST_F(NoteTriggerTest, NoteOffReleasesOnlyItsOwnNote)
{
    NoteOn(Rig.Engine(), C, 60, DefaultNoteLevels, -1, 0);
    NoteOn(Rig.Engine(), C, 62, DefaultNoteLevels, -1, 0);
    // Until this tick the notes are queued triggers; the engine now turns them into voices.
    Rig.Voices.Tick();
    ASSERT_EQ(Rig.VoiceCount(), 2);
    NoteOff_String(Rig.Engine(), C, 60, 32, -1);
    EXPECT_EQ(Rig.PlayingVoices(), 1);
    for (int32_t I = 0; I < 2; ++I) {
        if (Rig.Voice(I).MixState != MS_Playing) {
            // Release velocity is stored as a fraction of 128: 32 / 128 = 0.25.
            EXPECT_FLOAT_EQ(Rig.Voice(I).RelVelocity, 0.25f);
        }
    }
    // A negative release velocity keeps the voice's own.
    NoteOff_String(Rig.Engine(), C, 62, -1, -1);
    EXPECT_EQ(Rig.PlayingVoices(), 0);
    for (int32_t I = 0; I < 2; ++I) {
        // The voice is found by its pitch, as the order of the voices is not assumed.
        if (Rig.Voice(I).Levels.InitLevels.Pitch == 6200) {
            EXPECT_FLOAT_EQ(Rig.Voice(I).RelVelocity, 0.5f);
        }
    }
}

TEST_F(NoteTriggerTest, NoteOffShortensAQueuedNote)
{
    NoteOn(Rig.Engine(), C, 60, DefaultNoteLevels, -1, 0);
    NoteOff_String(Rig.Engine(), C, 60, 64, -1);
    // The note has not started yet, so the release pulls its open end back to its start.
    EXPECT_EQ(Rig.Newest().End, Rig.Newest().Start);
}

TEST_F(NoteTriggerTest, OneShotCutOnlyForUnloopedSamplesWithACutGroup)
{
    struct TCase {
        const char* Name;
        int32_t Type, CutNum, CutByNum;
        bool Looped, VolumeEnvelope, OneShot;
    };
    const TCase Cases[] = {
        {"sampler with both groups", ChanType_Sampler, 3, 4, false, false, true},
        {"cut-by group only", ChanType_Sampler, 0, 4, false, false, true},
        {"audio clip", ChanType_AudioClip, 3, 3, false, false, true},
        {"no group", ChanType_Sampler, 0, 0, false, false, false},
        {"looped", ChanType_Sampler, 3, 3, true, false, false},
        {"volume envelope", ChanType_Sampler, 3, 3, false, true, false},
        {"bass synth", ChanType_KV720, 3, 3, false, false, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TPublicChannel& Ch = Rig.Voices.AddSampler();
        // Each channel is made as a sampler and changed afterwards, so the synth case has a sample
        // to set up too.
        Ch.ChanType = K.Type;
        Ch.CutNum = K.CutNum;
        Ch.CutByNum = K.CutByNum;
        Ch.WAVSample->Looped = K.Looped;
        Ch.WAVSample->LoopRegion.SampleStart = K.Looped ? 0 : -1;
        Ch.WAVSample->Envelopes.Env[etVolume].Enabled = K.VolumeEnvelope;
        TVoiceTrigger T{};
        EXPECT_EQ(OneShotCut(Ch, T), K.OneShot);
        if (K.OneShot) {
            // A cut group takes 32 numbers, as a live note does: group 3 becomes 96.
            EXPECT_EQ(T.CutNum, K.CutNum << 5);
            EXPECT_EQ(T.CutByNum, K.CutByNum << 5);
        }
    }
    // A looped flag with no loop start still plays one shot.
    MakeOneShot();
    C.WAVSample->Looped = true;
    TVoiceTrigger T{};
    EXPECT_TRUE(OneShotCut(C, T));
}

TEST_F(NoteTriggerTest, OneShotVoiceIgnoresItsNoteOff)
{
    MakeOneShot();
    NoteOn(Rig.Engine(), C, 60, DefaultNoteLevels, -1, 0);
    // The trigger carries its group's number, 96, in place of the note's negative one. The
    // note-off searches by the note's own number and so passes this voice by.
    EXPECT_EQ(Rig.Newest().CutByNum, 3 << 5);
    Rig.Voices.Tick();
    ASSERT_EQ(Rig.VoiceCount(), 1);
    NoteOff_String(Rig.Engine(), C, 60, 64, -1);
    EXPECT_EQ(Rig.PlayingVoices(), 1);
}

// A note of channel 1 by its ID. SpecialFlags 2 comes back in the low bits of the trigger's flags.
TNoteEvent SongNote(int32_t Length, int32_t ItemKind = PianoRollItemID)
{
    TNoteEvent N{};
    N.ID = 0x10000 | ItemKind;
    N.Length = Length;
    N.NoteNum = 67;
    N.PitchOfs = DefaultPitchOfs;
    N.Release = DefaultRelease;
    N.SpecialFlags = 2;
    N.Levels.SetWord(DefaultNoteLevels);
    return N;
}

TEST_F(NoteTriggerTest, SongNotes)
{
    struct TCase {
        const char* Name;
        int32_t CutNum, CutByNum, Length, ItemKind;
        int32_t End, TrigCut, TrigCutBy;
    };
    // The note plays at tick 40, shifted by 8.
    const TCase Cases[] = {
        {"fixed length", 2, 5, 30, PianoRollItemID, 78, 2 << 5, 5 << 5},
        {"length 0 is open and cuts its own channel", 2, 2, 0, PianoRollItemID, OpenNoteEnd, 2 << 5, 2 << 5},
        {"fixed length on a self-cutting channel", 2, 2, 30, PianoRollItemID, 78, 2 << 5, 0},
        {"slide note", 2, 2, 30, 0x4008, 30, SlideCutNum, 0},
    };
    C.FinalShiftTime = 8;
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Rig.ClearQueue();
        C.CutNum = K.CutNum;
        C.CutByNum = K.CutByNum;
        TriggerVoice(Rig.Engine(), C, 40, SongNote(K.Length, K.ItemKind), 9);
        ASSERT_EQ(Rig.QueueCount(), 1);
        const TVoiceTrigger& T = Rig.Newest();
        EXPECT_EQ(T.Start, 48);
        EXPECT_EQ(T.End, K.End);
        EXPECT_EQ(T.CutNum, K.TrigCut);
        EXPECT_EQ(T.CutByNum, K.TrigCutBy);
        EXPECT_EQ(T.SourceID, 9);
        EXPECT_EQ(T.Flags, 2u | TF_Song);
        EXPECT_EQ(T.Levels.Pitch, 6700);
    }
}

TEST_F(NoteTriggerTest, SongNoteAtTheMixTickStartsAtOnce)
{
    Rig.Engine().MixTick = 40;
    TriggerVoice(Rig.Engine(), C, 40, SongNote(24), 9);
    EXPECT_EQ(Rig.QueueCount(), 0);
    ASSERT_EQ(Rig.VoiceCount(), 1);
    EXPECT_EQ(Rig.Voice(0).SourceID, 9);
    // A slide is queued even then: voice start slides the group instead.
    TriggerVoice(Rig.Engine(), C, 40, SongNote(24, 0x4008), 9);
    EXPECT_EQ(Rig.QueueCount(), 1);
}

TEST_F(NoteTriggerTest, RelativeSlideWithNoPlayingVoiceIsTakenFromNote60)
{
    TLevelParams Goal{0, 1, 6400, 0, 0};
    SlideTo(Rig.Engine(), C, Goal, 0, 12, 1);
    // With no voice to measure from, the goal is taken against note 60 and overwritten with the
    // difference: 6400 - 6000 = 400.
    EXPECT_EQ(Goal.Pitch, 400);
}

TEST_F(NoteTriggerTest, RelativeSlideMovesEachVoiceByTheDifference)
{
    NoteOn(Rig.Engine(), C, 60, DefaultNoteLevels, -1, 0);
    NoteOn(Rig.Engine(), C, 64, DefaultNoteLevels, -1, 0);
    Rig.Voices.Tick();
    ASSERT_EQ(Rig.VoiceCount(), 2);
    const int32_t Group = Rig.Voice(0).LayerColorID;
    TLevelParams Goal{0, 1, 6700, 0, 0};
    SlideTo(Rig.Engine(), C, Goal, Group, 12, 1);
    EXPECT_EQ(Goal.Pitch, 300);  // from the highest, note 64
    for (int32_t I = 0; I < 2; ++I) {
        TMixVoice& V = Rig.Voice(I);
        // Both voices move by the same 300, to 6300 and 6700, which keeps the interval between
        // them.
        EXPECT_EQ(V.SlideToLevels.Pitch, V.Levels.InitLevels.Pitch + 300);
        // A slide length of 12 is stored as 13 steps.
        EXPECT_EQ(V.SlideStep, 13);
    }
    // Absolute: every voice of the group goes to the goal itself.
    TLevelParams Abs{0, 1, 5500, 0, 0};
    SlideTo(Rig.Engine(), C, Abs, Group, 6, 0);
    EXPECT_EQ(Abs.Pitch, 5500);
    EXPECT_EQ(Rig.Voice(0).SlideToLevels.Pitch, 5500);
    EXPECT_EQ(Rig.Voice(1).SlideToLevels.Pitch, 5500);
}

TEST_F(NoteTriggerTest, SyncedPreviewPlaysAScaleNoteForSynths)
{
    const int32_t Scale[] = {-5, -3, -1, 0, 2, 4, 5};
    // A second generator with the same seed predicts the draws, so this holds as long as each
    // preview draws exactly once.
    Tmt19937 Expected{20261216};  // the rig's seed
    TPublicChannel& Synth = Rig.Voices.Rack.Add(ChanType_KV720);
    Synth.WAVSample->MiddleNote = 130;  // kept within the keys
    Rig.Engine().MixTick = 5;
    for (int32_t I = 0; I < 6; ++I) {
        Rig.ClearQueue();
        Preview_Synced(Rig.Engine(), Synth, -1);
        ASSERT_EQ(Rig.QueueCount(), 1);
        const TVoiceTrigger& T = Rig.Newest();
        // The pitch stops at note 131: 130 + 5 would be 135, but 131 is played.
        EXPECT_EQ(T.Levels.Pitch, float(std::min(130 + Scale[Expected.Random(7)], 131) * 100));
        // Length -1 stands for the default of 12 * 96 = 1152 ticks, so the end is 1157.
        EXPECT_EQ(T.End, 5 + 12 * 96);
        EXPECT_EQ(T.Levels.Vol, 1.0f);
        EXPECT_EQ(T.CutNum, 0);
        EXPECT_EQ(T.CutByNum, 0);
    }
    // A sampler previews its middle note, for the given length, after its open voices end.
    Rig.ClearQueue();
    // Leaves an open voice running, which the preview below has to release first.
    NoteOn(Rig.Engine(), C, 50, DefaultNoteLevels, -1, 0);
    Rig.Voices.Tick();
    Rig.ClearQueue();
    Preview_Synced(Rig.Engine(), C, 48);
    EXPECT_EQ(Rig.PlayingVoices(), 0);
    EXPECT_EQ(Rig.Newest().Levels.Pitch, 6000);
    EXPECT_EQ(Rig.Newest().End, Rig.Engine().MixTick + 48);
}

TEST_F(NoteTriggerTest, PreviewPlaysAndStopsTheMiddleNote)
{
    C.WAVSample->MiddleNote = 57;
    Preview(Rig.Engine(), C);
    Rig.Voices.Tick();
    ASSERT_EQ(Rig.VoiceCount(), 1);
    EXPECT_EQ(Rig.Voice(0).Levels.InitLevels.Pitch, 5700);
    StopPreview(Rig.Engine(), C);
    EXPECT_EQ(Rig.PlayingVoices(), 0);
}

} // namespace
