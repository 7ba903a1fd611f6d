// The spare state: swapped with the current one, kept in this run's temporary folder, and a failed
// save or load leaves the plugin as it was.
#include "PresetRig.h"

#include <gtest/gtest.h>

namespace {

TEST(PluginSpareState, FlipSwapsAndFlippingTwiceRestores)
{
    TPresetRig R;
    TPluginRack& Slot = R.AddSlot(4, 0, u"Keep");
    Slot.Spare_Flip();  // nothing without a spare
    EXPECT_TRUE(R.Links.Loads.empty());

    // The bytes include a zero, a 255 and a carriage return with line feed, so a save that stopped
    // at a zero or went through text mode would not bring them back equal.
    const std::vector<uint8_t> Before = {0, 1, 2, 255, 13, 10};
    R.Keeper(Slot).State = Before;
    Slot.Spare_To();
    ASSERT_TRUE(Slot.Spare_Has());
    const std::u16string Spare = Slot.SpareFileName;
    // rfind with a start of 0 can match only at the very beginning, so this is a prefix test for
    // the temporary folder.
    EXPECT_EQ(Spare.rfind(GetTempFolder(), 0), 0u);
    EXPECT_TRUE(SafeFileExists(Spare));

    const std::vector<uint8_t> After = {42};
    R.Keeper(Slot).State = After;
    // The flip loads the six bytes and leaves {42} in the spare file, so the second flip has {42}
    // to bring back under the same file name.
    Slot.Spare_Flip();
    EXPECT_EQ(R.Keeper(Slot).State, Before);
    Slot.Spare_Flip();
    EXPECT_EQ(R.Keeper(Slot).State, After);
    EXPECT_EQ(Slot.SpareFileName, Spare);
    EXPECT_FALSE(SafeFileExists(Spare + u"~"));
    EXPECT_TRUE(TakeShownMessageBoxes().empty());

    Slot.Spare_Destroy();
    EXPECT_FALSE(Slot.Spare_Has());
    EXPECT_FALSE(SafeFileExists(Spare));
}

TEST(PluginSpareState, FailuresShowTheirBoxAndKeepTheState)
{
    struct TCase {
        bool FailSave, FailLoad;
        std::u16string Message;
    };
    const TCase Cases[] = {
        {true, false, u"An error occurred while saving the spare state."},
        {false, true, u"An error occurred while loading the spare state."},
    };
    for (const TCase& Case : Cases) {
        TPresetRig R;
        TPluginRack& Slot = R.AddSlot(4, 0, u"Keep");
        R.Keeper(Slot).State = {1, 2};
        Slot.Spare_To();
        // From here the spare holds {1, 2} and the plugin {3}, so a half-done flip would show as a
        // changed state.
        R.Keeper(Slot).State = {3};
        R.Links.FailSave = Case.FailSave;
        R.Links.FailLoad = Case.FailLoad;
        Slot.Spare_Flip();
        EXPECT_EQ(R.Keeper(Slot).State, std::vector<uint8_t>{3});
        const auto Boxes = TakeShownMessageBoxes();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, u"Error");
        EXPECT_EQ(Boxes[0].Message, Case.Message);
        EXPECT_FALSE(SafeFileExists(Slot.SpareFileName + u"~"));

        // The spare is still there to flip to once the failure is gone.
        R.Links.FailSave = R.Links.FailLoad = false;
        Slot.Spare_Flip();
        EXPECT_EQ(R.Keeper(Slot).State, (std::vector<uint8_t>{1, 2}));
    }
}

TEST(PluginSpareState, AFailedFirstSaveLeavesNoSpare)
{
    TPresetRig R;
    TPluginRack& Slot = R.AddSlot(4, 0, u"Keep");
    R.Links.FailSave = true;
    Slot.Spare_To();
    EXPECT_FALSE(Slot.Spare_Has());
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u);
}

TEST(PluginSpareState, TheSlotTakesItsSpareAlong)
{
    // Kept outside the block because the slot that holds the name is destroyed with the rig at the
    // closing brace.
    std::u16string Spare;
    {
        TPresetRig R;
        TPluginRack& Slot = R.AddSlot(4, 0, u"Keep");
        Slot.Spare_To();
        Spare = Slot.SpareFileName;
        ASSERT_TRUE(SafeFileExists(Spare));
    }
    // The slot was destroyed without a call to Spare_Destroy, so its own end has to remove the
    // file.
    EXPECT_FALSE(SafeFileExists(Spare));
}

} // namespace
