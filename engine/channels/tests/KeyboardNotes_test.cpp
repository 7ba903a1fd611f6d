/*
 * Drives the keyboard-note code with presses (positive velocity) and releases (negative velocity),
 * then checks what came of them. A press first shows up as a queued trigger, read through
 * Rig.Newest(), and a tick of the voices turns it into a playing voice, so tests read the trigger
 * before the tick and the voice after it. Recording tests look at the song's recorded notes and
 * its score log instead. GoogleTest builds a new fixture for each test, so pedals, links and
 * switches set in one do not reach the next.
 */
#include "NoteRig.h"
#include "engine/channels/RecEvents.h"

#include <gtest/gtest.h>

namespace {

struct KeyboardNotesTest : ::testing::Test {
    // Rig must stay the first member: members are initialised in declaration order, and the two
    // references below bind to parts of it.
    TNoteRig Rig;
    TPublicChannel& C = Rig.C;
    TKeyboardNotes& Keys = Rig.Keys;

    void Key(int32_t Note, int32_t Velocity)
    {
        Keys.MIDINoteOn(C, Note, Velocity);
        Rig.Voices.Tick();
    }
    // Counts voices that still play at this key; the pitch is in hundredths of a key, so 60
    // matches 6000. A released voice may remain in the list, which is why the state is tested too.
    int32_t PlayingAt(int32_t Note)
    {
        int32_t N = 0;
        for (int32_t I = 0; I < Rig.VoiceCount(); ++I)
            N += Rig.Voice(I).MixState == MS_Playing && Rig.Voice(I).Levels.InitLevels.Pitch == float(Note * 100);
        return N;
    }
    TNoteRecChannel& Recorded() { return Rig.Song().RecNoteEvents; }
};

TEST_F(KeyboardNotesTest, PlainKeysPlayWithDefaultLevelsAndRelease)
{
    // Only the 7 of 0x17 reaches the trigger's Flags; the 0x10 bit is dropped.
    Rig.InputLinks.NoteColor = 0x17;
    Keys.MIDINoteOn(C, 60, 33);  // no link: the velocity is not used
    const TVoiceTrigger& T = Rig.Newest();
    EXPECT_EQ(T.Levels.Vol, 1.0f);
    EXPECT_EQ(T.Flags, 7u);
    EXPECT_EQ(T.CutByNum, ComputeNoteCutBy(C, 60, -1));
    Rig.Voices.Tick();
    // With no release link the velocity of 10 is ignored and the release is the default 64, or 64
    // / 128 = 0.5.
    Key(60, -10);
    EXPECT_EQ(PlayingAt(60), 0);
    EXPECT_FLOAT_EQ(Rig.Voice(0).RelVelocity, 0.5f);
}

TEST_F(KeyboardNotesTest, VelocityLinksSetTheirLevel)
{
    struct TCase {
        int32_t VelTo, Velocity;
        TLevelParams Expected;
    };
    // Velocity is divided by 128 first. Pan 32 gives 0.25, and 0.25 x 2 - 1 = -0.5. The Mod
    // targets go through a 0 to 255 value centred on 128: 128 gives 255, and (255 - 128) / 128 =
    // 127 / 128, while 64 gives (64 - 128) / 128 = -0.5.
    const TCase Cases[] = {
        {VelTo_Velocity, 64, {0, VelocityToVolume(64), 6000, 0, 0}},
        {VelTo_Velocity, 300, {0, VelocityToVolume(128), 6000, 0, 0}},  // clamped to 128
        {VelTo_Pan, 32, {-0.5f, 1, 6000, 0, 0}},
        {VelTo_ModX, 128, {0, 1, 6000, 127.0f / 128, 0}},
        {VelTo_ModY, 32, {0, 1, 6000, 0, -0.5f}},  // 0.25 x 255 rounds to 64
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.VelTo * 1000 + K.Velocity);
        Rig.ClearQueue();
        // Link 0 acts on presses; link 1, used after the loop, acts on releases.
        Keys.KbVelTo[0].VelTo = K.VelTo;
        Keys.MIDINoteOn(C, 60, K.Velocity);
        const TLevelParams& L = Rig.Newest().Levels;
        EXPECT_FLOAT_EQ(L.Pan, K.Expected.Pan);
        EXPECT_FLOAT_EQ(L.Vol, K.Expected.Vol);
        EXPECT_FLOAT_EQ(L.FCut, K.Expected.FCut);
        EXPECT_FLOAT_EQ(L.FRes, K.Expected.FRes);
    }
    // The release link scales the note-off's velocity; the open curve window follows the key.
    Rig.InputLinks.Edited = &Keys.KbVelTo[1].VelMap;
    Keys.KbVelTo[1].VelTo = VelTo_Velocity;
    // The last case's trigger has to become voice 0 before the release, which is read back from
    // that voice.
    Rig.Voices.Tick();
    Key(60, -32);
    EXPECT_FLOAT_EQ(Rig.Voice(0).RelVelocity, 32.0f / 128);
    EXPECT_EQ(Rig.InputLinks.Calls.back(), "SetVelMapLocator 0.250000");
}

TEST_F(KeyboardNotesTest, ColourBitCarriesTheGroupAndTheVelocity)
{
    // The key sits in the low bits and the colour group from bit 16 up. With the colour bit set,
    // the velocity counts even though no link is set.
    Keys.MIDINoteOn(C, int32_t(NoteHasColorBit | 5u << 16 | 60u), 90);
    EXPECT_EQ(Rig.Newest().Flags, 5u);
    EXPECT_FLOAT_EQ(Rig.Newest().Levels.Vol, VelocityToVolume(90));
    EXPECT_EQ(Rig.Newest().Levels.Pitch, 6000);
}

TEST_F(KeyboardNotesTest, HoldKeepsReleasedKeysAndARepressReleasesTheOldVoice)
{
    Keys.MIDIHold(C, 1);
    Key(60, 100);
    Key(60, -100);
    EXPECT_EQ(PlayingAt(60), 1);
    Key(60, 100);  // the old voice goes, a new one starts
    // Both voices are listed, but the first is already released, so only one counts as playing.
    EXPECT_EQ(Rig.VoiceCount(), 2);
    EXPECT_EQ(PlayingAt(60), 1);
    Key(62, 100);
    Key(62, -100);
    Key(60, -100);
    EXPECT_EQ(Rig.PlayingVoices(), 2);
    // Lifting the pedal releases both keys at once: no tick follows before the check.
    Keys.MIDIHold(C, 0);
    EXPECT_EQ(Rig.PlayingVoices(), 0);
    for (int32_t I = 0; I < Rig.VoiceCount(); ++I)
        EXPECT_FLOAT_EQ(Rig.Voice(I).RelVelocity, 0.5f);  // release 64
}

TEST_F(KeyboardNotesTest, SostenutoHoldsOnlyKeysDownBeforeIt)
{
    Key(60, 100);
    // Mode 2 catches the keys that are down at the moment of the call, so key 60 has to be pressed
    // before it and key 64 after it.
    Keys.MIDIHold(C, 2);
    Key(64, 100);
    Key(64, -100);
    EXPECT_EQ(PlayingAt(64), 0);  // pressed after: released normally
    Key(60, -100);
    EXPECT_EQ(PlayingAt(60), 1);  // held by the pedal
    Keys.MIDIHold(C, 0);
    EXPECT_EQ(PlayingAt(60), 0);
}

TEST_F(KeyboardNotesTest, UnrecordedBitPlaysButRecordsNothing)
{
    // Recording is on and waiting for a key, so the bit alone must keep the note out of the
    // recording, out of the score log and from starting playback.
    Rig.Recording.Switches.Flags = RecordNotes;
    Rig.InputLinks.Waiting = true;
    Keys.MIDINoteOn(C, int32_t(NoteUnrecordedBit | 60u), 100);
    EXPECT_EQ(Rig.QueueCount(), 1);
    EXPECT_EQ(Rig.Newest().Levels.Pitch, 6000);
    EXPECT_EQ(Recorded().Count(), 0);
    EXPECT_EQ(Rig.Song().ScoreLogNotes.Count(), 0);
    EXPECT_TRUE(Rig.InputLinks.Calls.empty());
    EXPECT_FALSE(C.NoMoreNotes);
}

TEST_F(KeyboardNotesTest, WaitingRecordingStartsOnTheFirstKey)
{
    Rig.Recording.Switches.Flags = RecordNotes;
    Rig.InputLinks.Waiting = true;
    Rig.InputLinks.Precount = true;
    Keys.MIDINoteOn(C, 60, 100);
    EXPECT_EQ(Rig.InputLinks.Calls, std::vector<std::string>{"StartPlaybackFromInput"});
    EXPECT_TRUE(C.NoMoreNotes);
    EXPECT_EQ(Rig.QueueCount(), 0);  // the precount swallows the starting note
}

TEST_F(KeyboardNotesTest, RecordingOpensAndClosesNotes)
{
    Rig.Recording.Switches.Flags = RecordNotes;
    Rig.Recording.Switches.BlendRecording = true;
    Keys.MIDINoteOn(C, 60, 100);
    ASSERT_EQ(Recorded().Count(), 1);
    // A note whose key is still down carries HeldNoteLength as a marker until the release gives it
    // a real length.
    EXPECT_EQ(Recorded().Note(0).Length, HeldNoteLength);
    EXPECT_EQ(Recorded().Note(0).ID, C.RECEventID + PianoRollItemID);
    EXPECT_FALSE(C.NoMoreNotes);  // blending keeps the old notes playing
    // The release follows the press directly, so the recorded length comes out as the song's
    // minimum instead of zero.
    Keys.MIDINoteOn(C, 60, -100);
    EXPECT_EQ(Recorded().Note(0).Length, Rig.Song().MinNoteLength);
    EXPECT_EQ(Rig.Song().ScoreLogNotes.Count(), 1);
    EXPECT_NE(Rig.Song().ScoreLogNotes.Note(0).Length, HeldNoteLength);
}

TEST_F(KeyboardNotesTest, ScoreLogIsTrimmed)
{
    // No recording switch is set here: the score log fills regardless.
    for (int32_t I = 0; I < 2000; ++I) {
        Keys.MIDINoteOn(C, 60, 100);
        Keys.MIDINoteOn(C, 60, -100);
    }
    const int32_t Bytes = Rig.Song().ScoreLogNotes.Count() * int32_t(sizeof(TNoteEvent));
    // It may grow by the gap before it is cut back to the newest notes that fit.
    EXPECT_LE(Bytes, 32768 + 2048);
    // Only whole notes are kept, so the cut may fall short of 32768 bytes by up to one note.
    EXPECT_GE(Bytes, 32768 - int32_t(sizeof(TNoteEvent)));
}

TEST_F(KeyboardNotesTest, StepEditClosesNotesAtTheAdvancedPositionAndMerges)
{
    Rig.Recording.Switches.StepEdit = true;
    Rig.Song().StoppedPos = 96;
    // Runs when the last key comes up, and the notes are closed after it. Both therefore last 120
    // - 96 = 24 ticks, even key 60, which was released while the position was still 96.
    Rig.Recording.OnStepEditKeysReleased = [this] { Rig.Song().StoppedPos += 24; };
    Keys.MIDINoteOn(C, 60, 100);
    Keys.MIDINoteOn(C, 64, 100);
    Keys.MIDINoteOn(C, 60, -100);
    EXPECT_EQ(Rig.Song().StoppedPos, 96);  // a key is still down
    Keys.MIDINoteOn(C, 64, -100);
    EXPECT_EQ(Rig.Song().StoppedPos, 120);
    // Once closed, the notes have moved from the recording channel into the current pattern.
    EXPECT_EQ(Recorded().Count(), 0);
    const TNoteRecChannel& Pattern = Rig.Patterns.GetPatNoteRecChan(Rig.Song().CurPatNum, false);
    ASSERT_EQ(Pattern.Count(), 2);
    for (int32_t I = 0; I < 2; ++I) {
        EXPECT_EQ(Pattern.Note(I).Time, 96);
        EXPECT_EQ(Pattern.Note(I).Length, 24);
    }
}

TEST_F(KeyboardNotesTest, MIDIInputRecordsOnlyWithTheOption)
{
    Rig.Recording.Switches.Flags = RecordNotes;
    Keys.MIDINoteOn_Internal(C, 62, 90, 3);
    EXPECT_EQ(Recorded().Count(), 0);
    EXPECT_EQ(Rig.Newest().CutByNum, ComputeNoteCutBy(C, 62, 3));
    EXPECT_FLOAT_EQ(Rig.Newest().Levels.Vol, VelocityToVolume(90));
    Keys.RecAutoBox = true;
    Keys.MIDINoteOn_Internal(C, 62, 90, 3);
    ASSERT_EQ(Recorded().Count(), 1);
    EXPECT_EQ(Recorded().Note(0).Pitch(), 0x400078);
    EXPECT_EQ(Recorded().Note(0).Levels.Velocity, 90);
    // Turns the queued triggers into voices; without it PlayingAt would be 0 whether or not the
    // release worked.
    Rig.Voices.Tick();
    Keys.MIDINoteOn_Internal(C, 62, -40, 3);
    EXPECT_EQ(Recorded().Note(0).Release, 40);
    EXPECT_EQ(PlayingAt(62), 0);
}

TEST_F(KeyboardNotesTest, AllNotesOffEndsEveryKeyboardNote)
{
    Rig.Recording.Switches.Flags = RecordNotes;
    Key(60, 100);
    Key(67, 100);
    Keys.MIDINoteOn_Internal(C, 50, 100, 2);  // another input channel's block stays
    Rig.Voices.Tick();
    Keys.MIDIAllNotesOff(C);
    EXPECT_EQ(Rig.PlayingVoices(), 1);
    EXPECT_EQ(PlayingAt(50), 1);
    // Stopping the voices is not enough: a note left at HeldNoteLength would stay open in the
    // recording or the log.
    for (int32_t I = 0; I < Recorded().Count(); ++I)
        EXPECT_NE(Recorded().Note(I).Length, HeldNoteLength);
    for (int32_t I = 0; I < Rig.Song().ScoreLogNotes.Count(); ++I)
        EXPECT_NE(Rig.Song().ScoreLogNotes.Note(I).Length, HeldNoteLength);
}

} // namespace
