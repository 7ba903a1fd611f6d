// The plugin picker's links in the program's graph: a preset chosen for a new channel, for a
// channel and for mixer slots, and a dragged tile posted to the main window.
#include "engine/app/EnginePlugListLinks.h"

#include <gtest/gtest.h>

#include "Units/host/engine/PlugListForm.h"
#include "engine/app/VisualUpdates.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/files/StateModel.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateFileSave.h"
#include "testing/TempFolder.h"

namespace {

// A channel preset whose sample is 441 frames long.
std::u16string TonePreset(TEngineObjects& E, const vntest::TTempFolder& Folder)
{
    WriteTestWAV(Folder.Path("Tone.wav"), 44100, 441, TestTone);
    // The source channel stays in the rack after the preset is saved, so a caller starting from a
    // new engine has two channels and counts on from there.
    TPublicChannel& Source = InsertChannel(E.Rack(), InsertAtEnd, false);
    LoadPublicChannelSample(E.SampleWork(), Source, Folder.Path16("Tone.wav"), 0);
    TStateTarget Saved;
    Saved.Channel = &Source;
    // A failed save is only recorded here, since gtest's ASSERT macros return without a value and
    // so can't be used in a function that returns one.
    EXPECT_EQ(SaveStateFile(Folder.Path16("Tone.bst"), sfChannel, Saved, false, E.Model()), 0);
    return Folder.Path16("Tone.bst");
}

// A channel without a sample counts as length 0, which can't be mistaken for the preset's 441. The
// index must name an existing channel, as the pointer is read unchecked; hence the channel counts
// asserted before new indices are used.
int32_t SampleLength(TEngineObjects& E, int32_t Channel)
{
    const TPublicChannel* C = E.Rack().ChanList.GetChannel(Channel);
    return C->WAVSample ? C->WAVSample->Length : 0;
}

} // namespace

TEST(EnginePlugListLinks, AChannelPresetGoesWhereTheTargetSays)
{
    vntest::TTempFolder Folder;
    TEngineObjects E;
    ASSERT_NE(PlugListLinks, nullptr);
    const std::u16string Preset = TonePreset(E, Folder); // channels: the first, the source
    TChannelRack& Rack = E.Rack();

    PlugListLinks->LoadIntoNewChannel(Preset, 0); // appended
    ASSERT_EQ(Rack.ChanList.Count(), 3);
    EXPECT_EQ(SampleLength(E, 2), 441);

    // Channel 0 is the selected one, so the insert lands at index 1 and moves the source to 2 and
    // the appended channel to 3.
    Rack.ChanList.GetChannel(0)->Selected = true;
    PlugListLinks->LoadIntoNewChannel(Preset, 1); // after the selected one
    ASSERT_EQ(Rack.ChanList.Count(), 4);
    EXPECT_EQ(SampleLength(E, 1), 441);

    // This relies on channel 0 still being selected after the insert above; the count stays at 4
    // because no channel is added.
    PlugListLinks->LoadIntoNewChannel(Preset, 2); // over the selected one
    EXPECT_EQ(Rack.ChanList.Count(), 4);
    EXPECT_EQ(SampleLength(E, 0), 441);

    // A fifth channel without the preset, at index 4, so the length read there can only come from
    // the load by index.
    InsertChannel(Rack, InsertAtEnd, false);
    PlugListLinks->LoadIntoChannel(4, Preset);
    EXPECT_EQ(SampleLength(E, 4), 441);
    PlugListLinks->LoadIntoChannel(99, Preset); // no such channel: nothing
    EXPECT_EQ(Rack.ChanList.Count(), 5);
}

TEST(EnginePlugListLinks, SlotTargetsOutsideTheMixerAreIgnored)
{
    TEngineObjects E;
    // The track number starts at bit 22 and the slot at bit 16: the first ID asks for track 200,
    // the second for slot 40 of track 1.
    for (const int32_t ID : {0x20000000 + (200 << 22), 0x20000000 + (1 << 22) + (40 << 16)})
        PlugListLinks->LoadIntoSlot(ID, u"/nowhere/None.bst");
    PlugListLinks->LoadIntoFreeEffectSlot(u"/nowhere/None.bst");
    // Slot 0 of the current track is still the first free one, so none of the three loads has
    // filled it.
    EXPECT_EQ(E.Mixer().FindFreeFXSlot(E.Mixer().CurrentFXTrack), 0);
}

TEST(EnginePlugListLinks, TheProgramInstallsItsLinksForItsLifetime)
{
    {
        // The inner scope destroys the engine before the last check, which needs the pointer
        // cleared by then.
        TEngineObjects E;
        EXPECT_NE(PlugListLinks, nullptr);
    }
    EXPECT_EQ(PlugListLinks, nullptr);
}

TEST(EnginePlugListLinks, ThePickerReadsTheSongsTempoAndTheDancingFigure)
{
    TEngineObjects E;
    E.Song().ProjectTempo = 70000; // thousandths of a BPM
    EXPECT_DOUBLE_EQ(PlugListLinks->SongTempo(), 70);
    EXPECT_FALSE(PlugListLinks->AnimationPluginLoaded()); // no generator plays it
}

TEST(EnginePlugListLinks, ReadingTheDatabaseShowsInTheHintBar)
{
    TEngineObjects E;
    // The list takes the links the engine installed, so the engine is declared first and,
    // destroyed in reverse order, outlives it.
    TPlugList List(0, -10, *PlugListLinks);
    List.OpenPluginPicker(-1, {u"/nowhere/", nullptr}, {1920, 1080, 1, false, true});
    // The whole sequence is compared, so a missing, extra or reordered hint fails too.
    EXPECT_EQ(E.VisualUpdates().Texts.Hints,
              (std::vector<std::u16string>{u"Scanning plugin database (generators)...",
                                           u"Scanning plugin database (effects)...", u""}));
}
