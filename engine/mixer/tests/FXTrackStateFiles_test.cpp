// Mixer track state files: a track saved and opened into another track, plugin presets and channel
// states opened into a track, damaged files refused with the output resumed.
#include "PresetRig.h"
#include "Units/base/MessageBoxHook.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/FXTrackStateFiles.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t FXStateEQLevel = 0x1FD0;

// Each track owns a range of 0x400000 ids, so Item must stay below 1 << 22 or it lands in the next
// track's range. Track 3 with item 0x1FD0 gives 0x20C01FD0, track 7 gives 0x21C01FD0.
int32_t FXStateTrackID(int32_t Track, int32_t Item) { return 0x20000000 + (Track << 22) + Item; }

struct TFXStateRig : TPresetRig {
    // Stored event values are reached without a rig and so outlive it; they are reset here and
    // again in the destructor to keep one test's values out of the next. Tracks 3 and 7 get every
    // slot, empty, so tests can index PluginsT freely.
    TFXStateRig()
    {
        ResetStoredEventValues();
        for (int32_t Track : {3, 7})
            for (int32_t I = 0; I < FXSlotCount; ++I)
                AddSlot(Track, I, u"");
    }
    ~TFXStateRig() { ResetStoredEventValues(); }
    TFXTrackStateLinks FXLinks;
    // Declared after FXLinks because it is constructed from it, and members are built in order of
    // declaration.
    TFXTrackStateFiles Files{Model, FXLinks};
    TPresetSampleWork Samples{*this};
};

// Saves track 3 and loads the file into track 7. The mixer fields get distinctive values, and slot
// 1 stays empty between two filled ones to show that plugins return to their own slots instead of
// closing up.
TEST(FXTrackStateFiles, ATrackOpensIntoAnotherTrack)
{
    TFXStateRig R;
    TFXTrack& From = R.Hosting.FXTracks[3];
    From.Name = u"Vocals";
    From.Color = 0x203040;
    From.DelayMS = 12.5f;
    From.DelayPost = false;
    From.ReverseStereo = true;
    From.EnablePlugins = false;
    GivePresetKeeper(*From.PluginsT[0], u"Comp", 4);
    GivePresetKeeper(*From.PluginsT[2], u"Verb", 4);
    TPresetRig::Keeper(*From.PluginsT[0]).State = {1, 2, 3};
    TPresetRig::Keeper(*From.PluginsT[2]).State = {9};
    // Written under track 3's id and read back below under track 7's, so the load has to move
    // event ids to the target track.
    StateSetEventValue(FXStateTrackID(3, FXStateEQLevel), 450, EV_Write);

    const std::u16string File = R.File("Vocals.bst");
    R.Files.SaveMixStateMenuClick(3, File);
    EXPECT_EQ(R.Files.LastMixStateFileName, File);
    ASSERT_TRUE(IsStateFileOfFormat(File, sfFXTrack));

    EXPECT_EQ(R.Files.LoadFXTrackState(7, File), StateLoadOK);
    const TFXTrack& To = R.Hosting.FXTracks[7];
    EXPECT_EQ(To.Name, u"Vocals");
    EXPECT_EQ(To.Color, 0x203040);
    EXPECT_FLOAT_EQ(To.DelayMS, 12.5f);
    EXPECT_FALSE(To.DelayPost);
    EXPECT_TRUE(To.ReverseStereo);
    EXPECT_FALSE(To.EnablePlugins);
    ASSERT_TRUE(To.PluginsT[0]->IsValid());
    EXPECT_EQ(To.PluginsT[0]->OrigPluginName, u"Comp");
    EXPECT_EQ(TPresetRig::Keeper(*To.PluginsT[0]).State, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(To.PluginsT[1]->IsValid());
    EXPECT_EQ(TPresetRig::Keeper(*To.PluginsT[2]).State, std::vector<uint8_t>{9});
    EXPECT_EQ(StateSetEventValue(FXStateTrackID(7, FXStateEQLevel), 0, EV_Read), 450);
    EXPECT_EQ(R.Engine.Suspends, R.Engine.Resumes);
    // Without this, the balance above would also hold as 0 == 0 if the output had not been
    // suspended at all.
    EXPECT_GE(R.Engine.Suspends, 1);
    // A track state fills its slots itself; the links for single presets and for channels stay
    // unused.
    EXPECT_TRUE(R.Samples.Links.SlotPresets.empty());
    EXPECT_TRUE(R.Samples.Links.Channels.empty());
}

// Slot 0 of track 7 is taken, so the preset must be asked for in slot 1. The track's name stays
// empty, as a plugin preset carries no track settings over.
TEST(FXTrackStateFiles, APluginPresetLandsInTheTracksFirstFreeSlot)
{
    TFXStateRig R;
    GivePresetKeeper(*R.Hosting.FXTracks[7].PluginsT[0], u"Comp", 4);
    GivePresetKeeper(*R.Hosting.FXTracks[3].PluginsT[0], u"Comp", 4);
    const std::u16string Preset = R.File("Comp.bst");
    TStateTarget Target;
    Target.Plugin = R.Hosting.FXTracks[3].PluginsT[0];
    ASSERT_EQ(SaveStateFile(Preset, sfPlugin, Target, false, R.Model), 0);

    R.Files.OpenMixStateMenuClick(7, Preset);
    EXPECT_EQ(R.Files.LastMixStateFileName, Preset);
    // A reference to the live list, so the last check sees whether the load into the full track
    // has added a second request.
    const auto& Presets = R.Samples.Links.SlotPresets;
    ASSERT_EQ(Presets.size(), 1u);
    EXPECT_EQ(Presets[0].Track, 7);
    EXPECT_EQ(Presets[0].Slot, 1);
    EXPECT_EQ(Presets[0].FileName, Preset);
    EXPECT_EQ(Presets[0].Mode, -2);  // an effect state
    EXPECT_EQ(R.Hosting.FXTracks[7].Name, u"");
    EXPECT_EQ(R.Engine.Suspends, R.Engine.Resumes);

    // A track with every slot taken keeps its plugins.
    for (int32_t I = 1; I < FXSlotCount; ++I)
        GivePresetKeeper(*R.Hosting.FXTracks[7].PluginsT[I], u"Comp", 4);
    R.Files.LoadFXTrackState(7, Preset);
    EXPECT_EQ(Presets.size(), 1u);
}

// The channel state adds a second channel next to the source and routes that one to track 7, yet
// the load still returns StateFormatMismatch, because the file holds no track state. Callers can't
// read that result as "nothing happened".
TEST(FXTrackStateFiles, AChannelStateBecomesAChannelRoutedToTheTrack)
{
    TFXStateRig R;
    TPublicChannel& Source = *R.Samples.Links.AddChannel(-1);
    const std::u16string State = R.File("Lead.bst");
    TStateTarget Target;
    Target.Channel = &Source;
    ASSERT_EQ(SaveStateFile(State, sfChannel, Target, false, R.Model), 0);

    EXPECT_EQ(R.Files.LoadFXTrackState(7, State), StateFormatMismatch);
    const auto& Links = R.Samples.Links;
    ASSERT_EQ(Links.Channels.size(), 2u);
    EXPECT_EQ(Links.ChannelStates, std::vector<std::u16string>{State});
    ASSERT_EQ(Links.ChannelTracks.size(), 1u);
    EXPECT_EQ(Links.ChannelTracks[0].first, Links.Channels[1].get());
    EXPECT_EQ(Links.ChannelTracks[0].second, 7);
    EXPECT_TRUE(Links.SlotPresets.empty());
    EXPECT_EQ(R.Engine.Suspends, R.Engine.Resumes);
}

TEST(FXTrackStateFiles, DamagedFilesAreRefusedAndTheOutputResumed)
{
    TFXStateRig R;
    GivePresetKeeper(*R.Hosting.FXTracks[3].PluginsT[0], u"Comp", 4);
    TPresetRig::Keeper(*R.Hosting.FXTracks[3].PluginsT[0]).State = {5, 6, 7, 8};
    R.Hosting.FXTracks[3].Name = u"Bus";
    const std::u16string File = R.File("Bus.bst");
    ASSERT_EQ(R.Files.SaveFXTrackState(3, File), 0);
    const std::string Bytes = R.ReadFile("Bus.bst");

    // Cuts and flipped bytes spread over the whole file.
    const size_t Stride = Bytes.size() / 40 + 1;
    // The stride exceeds a fortieth of the size, so there are at most 40 cuts and 40 flips; 1000
    // bytes give a stride of 26 and 39 of each. The + 1 keeps it above zero for tiny files, where
    // the loops would not end.
    std::vector<std::string> Damaged;
    for (size_t N = 0; N < Bytes.size(); N += Stride)
        Damaged.push_back(Bytes.substr(0, N));
    for (size_t I = 0; I < Bytes.size(); I += Stride) {
        std::string B = Bytes;
        // XOR with 0xFF inverts all eight bits, so the byte differs whatever it held.
        B[I] = char(B[I] ^ 0xFF);
        Damaged.push_back(B);
    }
    for (const std::string& B : Damaged) {
        R.WriteFile("damaged.bst", B);
        // The result is left unchecked, since a flipped byte inside a value may still load. What
        // must hold after each file is that every suspend got its resume.
        R.Files.LoadFXTrackState(7, R.File("damaged.bst"));
        ASSERT_EQ(R.Engine.Suspends, R.Engine.Resumes);
    }
    // Cut inside the header: the reader's refusal.
    R.WriteFile("damaged.bst", Bytes.substr(0, 10));
    EXPECT_EQ(R.Files.LoadFXTrackState(7, R.File("damaged.bst")), StateNotAStream);
}

TEST(FXTrackStateFiles, AStateThatCannotBeSavedSaysSo)
{
    TFXStateRig R;
    // Taking the boxes also empties the list, so this drops any left by earlier tests and the
    // count below covers this save alone.
    TakeShownMessageBoxes();
    const std::u16string File = R.File("no such folder/Vocals.bst");
    R.Files.SaveMixStateMenuClick(3, File);
    const std::vector<TShownMessageBox> Shown = TakeShownMessageBoxes();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, u"Error");
    EXPECT_EQ(Shown[0].Message, u"The mixer track state could not be saved to \"" + File + u"\".");
    // The file name is remembered even though the save failed.
    EXPECT_EQ(R.Files.LastMixStateFileName, File);

    R.Files.SaveMixStateMenuClick(3, R.File("Vocals.bst"));
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(FXTrackStateFiles, DraggedStatesGetFreshNames)
{
    TFXStateRig R;
    R.Hosting.FXTracks[3].Name = u"Vox";
    EXPECT_EQ(R.Files.MixStateDragFileName(R.Hosting, 3), R.File("Data/Patches/Sliced beats/Vox.bst"));
    // An empty file is enough to occupy the name: the second call then moves on to Vox_2.
    R.WriteFile("Data/Patches/Sliced beats/Vox.bst", "");
    EXPECT_EQ(R.Files.MixStateDragFileName(R.Hosting, 3), R.File("Data/Patches/Sliced beats/Vox_2.bst"));
}

} // namespace
