// The project picker in the program's graph: its tiles of the demo project, previews by
// hovering, and the project put back as it was, or with the chosen pattern, when it closes.
#include <gtest/gtest.h>

#include "Units/host/engine/PlugList.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/SongPatterns.h"
#include "engine/mixer/MixRoutine.h"
#include "platform/win/Keyboard.h"
#include "testing/TempFolder.h"

namespace {

class ProjectPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rig.BuildDemo(Files);
        E().Patterns().UpdateAllPatternLengths();
        // Stopped in song mode at tick 500, on an empty pattern.
        E().Song().CurPatNum = 3;
        E().Song().SongMode = true;
        E().Song().SongPos = 500;
    }
    TEngineObjects& E() { return Rig.E; }
    TPlugList& Open(bool Shift = false)
    {
        List = std::make_unique<TPlugList>(1, -10, *PlugListLinks);
        List->OpenProjectPicker(-1, PlugListLinks->ReadProjectTiles(nullptr, 1), {1920, 1080, 1, true, true}, Shift);
        List->Shown = true;
        return *List;
    }
    int32_t Tile(int32_t Type, int32_t Tag) const
    {
        for (int32_t i = 0; i < int32_t(List->PlugItems.size()); ++i)
            if (List->PlugItems[i]->ItemType == Type && List->PlugItems[i]->Tag == Tag)
                return i;
        return -1;
    }
    void HoverAndPress(int32_t Index, TMouseButton Button, bool Press)
    {
        const TRect& R = List->PlugItems[Index]->ZoneR;
        List->MouseMove((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
        if (Press)
            List->MouseDown(Button, 0, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
    void ExpectAsBefore(int32_t PatNum)
    {
        EXPECT_EQ(E().Song().CurPatNum, PatNum);
        EXPECT_TRUE(E().Song().SongMode);
        EXPECT_EQ(E().Song().SongPos, 500);
        EXPECT_EQ(E().Song().PlayState, PlayState_Stopped);
    }

    vntest::TTempFolder Files;
    TEngineRig Rig;
    std::unique_ptr<TPlugList> List;
};

} // namespace

TEST_F(ProjectPicker, TilesForThePatternsInUseTheFirstFreeOneAndTheChannels)
{
    TPlugList& L = Open();
    ASSERT_GE(Tile(itPattern, 1), 0);
    EXPECT_EQ(L.PlugItems[Tile(itPattern, 1)]->Category, u"1 bar");
    ASSERT_GE(Tile(itPattern, 2), 0);
    EXPECT_EQ(L.PlugItems[Tile(itPattern, 2)]->Category, u"Find first empty");
    EXPECT_EQ(Tile(itPattern, 3), -1);
    // Pattern 1's notes starting at tick 0 lie across its left edge, below the top row.
    const TDIB& Picture = *L.PlugItems[Tile(itPattern, 1)]->Bitmap;
    int32_t NoteRows = 0;
    for (int32_t Y = 1; Y < Picture.Height(); ++Y)
        NoteRows += Picture.ReadPixel(0, Y) != Picture.ReadPixel(0, 0);
    EXPECT_GT(NoteRows, 0);
    EXPECT_LT(NoteRows, Picture.Height() / 4);
    for (int32_t C = 0; C < 3; ++C)
        EXPECT_GE(Tile(itChannel, C), 0) << C;
    EXPECT_EQ(L.CurCat()->ItemType, itAllCategory);
}

TEST_F(ProjectPicker, HoveringAPatternPlaysItAndEscPutsTheProjectBack)
{
    TPlugList& L = Open();
    EXPECT_TRUE(L.EnablePreview);
    HoverAndPress(Tile(itPattern, 1), TMouseButton::mbLeft, false);
    EXPECT_EQ(E().Song().CurPatNum, 1);
    EXPECT_FALSE(E().Song().SongMode);
    EXPECT_EQ(E().Song().PlayState, PlayState_Playing);
    // The sampler and the bass play in it; the audio clip channel does not.
    EXPECT_EQ(L.PlugItems[Tile(itChannel, 0)]->MarkNum, 1);
    EXPECT_EQ(L.PlugItems[Tile(itChannel, 1)]->MarkNum, 1);
    EXPECT_EQ(L.PlugItems[Tile(itChannel, 2)]->MarkNum, 0);
    L.KeyDown(VK_ESCAPE, 0);
    ExpectAsBefore(3);
}

TEST_F(ProjectPicker, AChosenPatternStaysCurrent)
{
    Open();
    HoverAndPress(Tile(itPattern, 1), TMouseButton::mbLeft, true);
    EXPECT_TRUE(List->Closing());
    ExpectAsBefore(1);
}

TEST_F(ProjectPicker, WhileTheSongPlaysNothingPreviewsUnlessShiftWasHeld)
{
    E().Play(true);
    TPlugList& L = Open();
    EXPECT_FALSE(L.EnablePreview);
    HoverAndPress(Tile(itPattern, 1), TMouseButton::mbLeft, false);
    EXPECT_EQ(E().Song().CurPatNum, 3);
    EXPECT_TRUE(E().Song().SongMode);
    L.Close();
    EXPECT_TRUE(Open(true).EnablePreview);
    HoverAndPress(Tile(itPattern, 1), TMouseButton::mbLeft, false);
    EXPECT_EQ(E().Song().CurPatNum, 1);
    EXPECT_FALSE(E().Song().SongMode);
    List->Close();
    EXPECT_TRUE(E().Song().SongMode);
    EXPECT_EQ(E().Song().PlayState, PlayState_Playing);
    E().Stop();
}

TEST_F(ProjectPicker, HoveringAChannelSelectsItAloneUntilThePickerCloses)
{
    TChannelRack& Rack = E().Rack();
    Rack.ChanList.GetChannel(0)->Selected = true;
    Rack.ChanList.GetChannel(2)->Selected = true;
    Open();
    HoverAndPress(Tile(itChannel, 1), TMouseButton::mbLeft, false);
    EXPECT_FALSE(Rack.ChanList.GetChannel(0)->Selected);
    EXPECT_TRUE(Rack.ChanList.GetChannel(1)->Selected);
    // The bass plays in pattern 1, not in the empty one.
    EXPECT_EQ(List->PlugItems[Tile(itPattern, 1)]->MarkNum, 1);
    EXPECT_EQ(List->PlugItems[Tile(itPattern, 2)]->MarkNum, 0);
    List->KeyDown(VK_ESCAPE, 0);
    EXPECT_TRUE(Rack.ChanList.GetChannel(0)->Selected);
    EXPECT_FALSE(Rack.ChanList.GetChannel(1)->Selected);
    EXPECT_TRUE(Rack.ChanList.GetChannel(2)->Selected);
    // A chosen channel stays selected alone.
    Open();
    HoverAndPress(Tile(itChannel, 1), TMouseButton::mbRight, true);
    EXPECT_TRUE(List->Closing());
    EXPECT_FALSE(Rack.ChanList.GetChannel(0)->Selected);
    EXPECT_TRUE(Rack.ChanList.GetChannel(1)->Selected);
}
