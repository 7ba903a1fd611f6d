// Stepping through a plugin's programs and preset files, hybrid loads and preset files of other
// kinds.
#include "PresetRig.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// A slot "Stepper" with programs A, B, C and the preset files "a" and "b" (one spelt upper case).
struct TStepperRig : TPresetRig {
    // The base rig is built first, so AddSlot can already be called while Slot is being bound.
    TStepperRig() : Slot(AddSlot(2, 0, u"Stepper"))
    {
        MakeDirs(Slot.GetPresetsPath());
        for (const char16_t* Name : {u"A", u"B", u"C"})
            Slot.PresetNameT.Add(Name);
        // Saved while the keeper still holds its starting state {1}. The other file gets {7, 7},
        // so the state found after a load tells which file was read.
        Links.SavePluginState(Slot, Slot.GetPresetsPath() + u"b.bst");
        Keeper(Slot).State = {7, 7};
        Links.SavePluginState(Slot, Slot.GetPresetsPath() + u"a.BST");
        Keeper(Slot).State = {1};
        // Emptied so that the tests count only the loads they cause themselves.
        Links.Loads.clear();
    }
    TPluginRack& Slot;
};

// Programs and files share one numbering: 0 to 2 are A, B and C, 3 is file a and 4 is file b, five
// in all.
TEST(PluginPresets, StepsThroughProgramsThenFilesAndWraps)
{
    TStepperRig R;
    const std::u16string Folder = R.File("Data/Patches/Plugin presets/Effects/Stepper/");
    ASSERT_EQ(R.Slot.GetPresetsPath(), Folder);
    TStringList Files;
    R.Slot.ListFilePresets(Files);
    // The listing drops the extension in either case and puts a before b, although b was saved
    // first.
    ASSERT_EQ(Files.Count(), 2);
    EXPECT_EQ(Files.Strings(0), u"a");
    EXPECT_EQ(Files.Strings(1), u"b");

    // From none, forward then back again, back from none, forward past the end.
    R.Slot.IncCurrentPresetNum(+1);
    // One step on from -1 is 0. The hint counts from one, hence 1 / 5.
    EXPECT_EQ(R.Slot.CurrentPresetNum, 0);
    EXPECT_EQ(R.Keeper(R.Slot).Programs, std::vector<int32_t>{0});
    EXPECT_EQ(R.Project.PluginLinks.Hints.back(), u"^^(Internal)  1 / 5^A");

    // Stepping back from -1 wraps to the last entry, 4, which is a file and so goes through the
    // state loader.
    R.Slot.CurrentPresetNum = -1;
    R.Slot.IncCurrentPresetNum(-1);
    EXPECT_EQ(R.Slot.CurrentPresetNum, 4);
    ASSERT_EQ(R.Links.Loads.size(), 1u);
    EXPECT_EQ(R.Links.Loads[0], Folder + u"b.bst");
    EXPECT_EQ(R.Keeper(R.Slot).State, (std::vector<uint8_t>{1}));  // b was saved with the first state
    EXPECT_EQ(R.Project.PluginLinks.Hints.back(), u"^^  5 / 5^b");
    EXPECT_EQ(R.Slot.CurrentPresetFileName, Folder + u"b.bst");

    // 4 - 1 = 3, the first number after the three programs, so file a is loaded under its spelling
    // on disk.
    R.Slot.IncCurrentPresetNum(-1);
    EXPECT_EQ(R.Links.Loads.back(), Folder + u"a.BST");
    EXPECT_EQ(R.Keeper(R.Slot).State, (std::vector<uint8_t>{7, 7}));

    // 4 + 1 passes the end and wraps to program 0. Programs gains a second 0, and the file name is
    // cleared because a program is now current.
    R.Slot.CurrentPresetNum = 4;
    R.Slot.IncCurrentPresetNum(+1);
    EXPECT_EQ(R.Slot.CurrentPresetNum, 0);
    EXPECT_EQ(R.Keeper(R.Slot).Programs, (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(R.Slot.CurrentPresetFileName.empty());
}

TEST(PluginPresets, NoProgramsAndNoFilesHideTheButtons)
{
    TPresetRig R;
    TPluginRack& Slot = R.AddSlot(1, 0, u"Bare");
    Slot.CreateEditorForm();
    // A stale number must fall back to -1 once the count turns out to be zero.
    Slot.CurrentPresetNum = 3;
    Slot.CheckNumPresets();
    EXPECT_EQ(Slot.NumPresets(), 0);
    EXPECT_EQ(Slot.CurrentPresetNum, -1);
    EXPECT_FALSE(R.Links.ButtonsVisible);
    // With nothing to step through, the number stays -1 and no hint is shown.
    Slot.IncCurrentPresetNum(+1);
    EXPECT_EQ(Slot.CurrentPresetNum, -1);
    EXPECT_TRUE(R.Project.PluginLinks.Hints.empty());

    // Files alone count as one.
    R.WriteFile("Data/Patches/Plugin presets/Effects/Bare/x.bst", "");
    // The count is taken afresh, so the file written since the last check is found. An empty file
    // will do, as counting goes by the listing.
    Slot.CheckNumPresets();
    EXPECT_EQ(Slot.NumPresets(), 1);
    EXPECT_TRUE(R.Links.ButtonsVisible);
}

TEST(PluginPresets, HybridLoadMixesAtMostTheFirst32768Values)
{
    // Each call builds its own rig, so two runs differ in nothing but the seed.
    auto Restored = [](uint32_t Seed) {
        TPresetRig R;
        TPluginRack& Slot = R.AddSlot(1, 0, u"Many", 40000);
        Slot.PresetNameT.Add(u"Init");
        Slot.DoHybridize = true;
        R.Links.Seed = Seed;
        // An empty file name with number 0 selects the program "Init".
        Slot.SetPreset_Name(0, u"", u"  1 / 1");
        const int32_t First = Slot.GetRECEventID_Plugin();
        // Of the 40000 parameters only offsets 0 to 32767 are read, and the writes below must stay
        // under the same limit.
        EXPECT_EQ(R.Links.Reads.size(), 32768u);
        EXPECT_EQ(R.Links.Reads.back(), First + 32767);
        std::set<int32_t> IDs;
        for (const TPresetValueWrite& W : R.Links.Writes) {
            EXPECT_EQ(W.Flags, 989);
            EXPECT_EQ(W.Value, 1000 + (W.ID - First));  // its remembered value
            EXPECT_LT(W.ID - First, 32768);
            IDs.insert(W.ID);
        }
        EXPECT_TRUE(Slot.DidHybridize);
        EXPECT_EQ(R.Project.PluginLinks.Hints.back(), u"^^(Internal)  1 / 1^Init (hybrid)");
        return IDs;
    };
    const std::set<int32_t> First = Restored(5);
    // About half the values are put back: between 15729 and 17039 of 32768 pass. The choice
    // repeats for an equal seed and changes with another.
    EXPECT_NEAR(double(First.size()) / 32768, 0.5, 0.02);
    EXPECT_EQ(Restored(5), First);
    EXPECT_NE(Restored(6), First);
}

TEST(PluginPresets, StateFileLoadsAreHybridThroughTheReader)
{
    TPresetRig R;
    TPluginRack& Slot = R.AddSlot(1, 0, u"Keep");
    const std::u16string File = R.File("warm.bst");
    R.Keeper(Slot).State = {4, 5};
    ASSERT_EQ(R.Links.SavePluginState(Slot, File), 0);
    // Emptied so that {4, 5} can come only from the file.
    R.Keeper(Slot).State = {};
    Slot.DoHybridize = true;
    // Number -1 with a file name loads that file instead of a program.
    Slot.SetPreset_Name(-1, File, u"  2 / 2");
    EXPECT_EQ(R.Keeper(Slot).State, (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(R.Links.Reads.size(), 4u);
    EXPECT_EQ(R.Project.PluginLinks.Hints.back(), u"^^  2 / 2^warm (hybrid)");

    // Without hybrid the values are left as the state set them.
    Slot.DoHybridize = false;
    // Drops what the hybrid load wrote, so anything found afterwards would come from the plain
    // load.
    R.Links.Writes.clear();
    Slot.SetPreset_Name(-1, File, u"");
    EXPECT_TRUE(R.Links.Writes.empty());
    // The flag describes the latest load, so a plain one turns it off again.
    EXPECT_FALSE(Slot.DidHybridize);
}

TEST(PluginPresets, OtherFilesAreHandedOnOrIgnored)
{
    TPresetRig R;
    TPresetSampleWork Samples(R);
    TPluginRack& Slot = R.AddSlot(1, 0, u"Keep");
    TPluginRack& Other = R.AddSlot(1, 1, u"Other");
    const std::u16string Track = R.File("track.bst");
    TStateTarget Target;
    Target.FXTrack = 1;
    // Writes a state of another kind, a whole mixer track, under the usual extension.
    ASSERT_EQ(SaveStateFile(Track, sfFXTrack, Target, false, R.Model), 0);
    Slot.SetPreset_Name(-1, Track, u"");
    // A track state opens into the slot's own track.
    ASSERT_EQ(Samples.Links.TrackStates.size(), 1u);
    EXPECT_EQ(Samples.Links.TrackStates[0].first, 1);
    EXPECT_EQ(Samples.Links.TrackStates[0].second, Track);
    // The slot took no preset itself, so it keeps no file name.
    EXPECT_TRUE(Slot.CurrentPresetFileName.empty());

    // A missing file is ignored; the wirrow host reads its files itself.
    Slot.SetPreset_Name(-1, R.File("gone.bst"), u"");
    // The one load is the track file from above; the missing file adds none.
    EXPECT_EQ(R.Links.Loads.size(), 1u);
    Other.OrigPluginName = u"Wirrow";
    R.Links.Wirrowizing = true;
    // The path reaches the plugin as UTF-8 and the state loader is passed by, so the load count
    // stays at 1.
    Other.SetPreset_Name(-3, Track, u"");
    EXPECT_EQ(R.Keeper(Other).WirrowFile, Utf16ToUtf8(Track));
    EXPECT_EQ(R.Links.Loads.size(), 1u);
}

} // namespace
