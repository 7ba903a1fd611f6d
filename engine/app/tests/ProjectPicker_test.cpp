// The project picker in the program's graph: its tiles of the demo project, previews by
// hovering, and the project put back as it was, or with the chosen pattern, when it closes.
#include <gtest/gtest.h>

#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/host/engine/PlugList.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/Transport.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/channels/SongPatterns.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/win/CodePage.h"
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
        E().Transport().SetPlayStartMarker(240);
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
        EXPECT_EQ(E().Transport().PlayStartMarker, 240);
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
    EXPECT_NE(E().Transport().PlayStartMarker, 240);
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

TEST_F(ProjectPicker, AChannelsTileIsItsButtonWithTheTrackItIsRoutedTo)
{
    E().Mixer().SetFXTrackName(demo::BassTrack, u"Low end");
    TPublicChannel& Sampler = *E().Rack().ChanList.GetChannel(0);
    WriteTestWAV(Files.Path("Tone.wav"), 44100, 4410, TestTone); // half of full scale
    LoadPublicChannelSample(E().SampleWork(), Sampler, Files.Path16("Tone.wav"), 0);
    ASSERT_EQ(Sampler.WAVSample->Length, 4410);
    Sampler.FThumbnail = std::make_shared<TDIB>(120, 96, 32, true); // the plugin's, halved to lie beside
    Sampler.FThumbnail->FillRect(Sampler.FThumbnail->GetRect(), 0xFF00C000, 256);
    TPlugList& L = Open();
    EXPECT_EQ(L.PlugItems[Tile(itChannel, 1)]->Tip, u"routed to Low end");
    EXPECT_EQ(L.PlugItems[Tile(itChannel, 0)]->Tip, u"routed to Канал: " + Utf8ToUtf16(std::to_string(demo::SineTrack)));

    // The bass has no sample: its button is the plain rounded face, lighter at the top.
    const TDIB& Bass = *L.PlugItems[Tile(itChannel, 1)]->Bitmap;
    ASSERT_EQ(Bass.Width(), 200);
    ASSERT_EQ(Bass.Height(), 40);
    EXPECT_EQ(Bass.ReadPixel(0, 0) >> 24, 0u); // a rounded corner
    const uint32_t Top = Bass.ReadPixel(100, 3), Bottom = Bass.ReadPixel(100, 36);
    EXPECT_EQ(Top >> 24, 255u);
    EXPECT_GT(Top & 0xFF, Bottom & 0xFF);
    EXPECT_EQ(Bass.ReadPixel(100, 20), Bass.ReadPixel(101, 20));

    // The tone's waveform lightens the middle half of the button; the thumbnail stands beside
    // it, 48 high.
    const TDIB& Picture = *L.PlugItems[Tile(itChannel, 0)]->Bitmap;

    EXPECT_EQ(Picture.Width(), 200 + 4 + 60);
    EXPECT_EQ(Picture.Height(), 48);
    // The button stands 4 rows down; the wave reaches 8 rows either way of its middle.
    EXPECT_GT(int32_t(Picture.ReadPixel(100, 4 + 20) & 0xFF), int32_t(Picture.ReadPixel(100, 4 + 6) & 0xFF) + 20);
    EXPECT_EQ(Picture.ReadPixel(200 + 4 + 30, 24), 0xFF00C000u);
}

TEST_F(ProjectPicker, AChannelsButtonCarriesItsNameAndIcon)
{
    TFontUnitScope Fonts;
    TPublicChannel& Bass = *E().Rack().ChanList.GetChannel(1);
    const auto Picture = [&] {
        TPlugItems Tiles = PlugListLinks->ReadProjectTiles(FindFontPreset("P_Large"), 1);
        for (auto& I : Tiles)
            if (I->ItemType == itChannel && I->Tag == 1)
                return std::move(I->Bitmap);
        return std::unique_ptr<TDIB>();
    };
    // Pixels that differ from the bare face in the same row, at x 150 (between name and icon).
    const auto Inked = [](const TDIB& P, int32_t From, int32_t To) {
        int32_t Count = 0;
        for (int32_t X = From; X < To; ++X)
            for (int32_t Y = 8; Y < 32; ++Y)
                Count += P.ReadPixel(X, Y) != P.ReadPixel(150, Y);
        return Count;
    };
    Bass.IconIndex = 0;
    const auto Plain = Picture();
    ASSERT_TRUE(Plain);
    EXPECT_GT(Inked(*Plain, 6, 60), 0);    // the name
    EXPECT_EQ(Inked(*Plain, 177, 194), 0); // no icon
    Bass.IconIndex = 3;
    EXPECT_GT(Inked(*Picture(), 177, 194), 0);
}
