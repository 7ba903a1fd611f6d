// Solo, filter groups on insertion, folding and selection, layers and their children, and the
// mixer track of a channel.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/channels/ChanListSelection.h"
#include "engine/channels/tests/ChanListFixture.h"
#include "Units/base/AllTools_Color.h"

namespace {

class ChanListTable : public ::testing::Test, public TChanListFixture {
protected:
    // Compares the whole text, including the " locked" suffix: a call made under the mixer lock is
    // not found by its bare name.
    bool Called(const std::string& Call) const
    {
        return std::find(ListLinks.Calls.begin(), ListLinks.Calls.end(), Call) != ListLinks.Calls.end();
    }
    // Channels A..D in groups Drums, Unsorted, Drums, Unsorted.
    int32_t TwoGroups()
    {
        // Channels start in Unsorted, group 0, and only A and C are moved. The returned index of
        // Drums is 1 as long as no other group was added before.
        AddChannels(u"ABCD");
        const int32_t Drums = Rack.FilterGroups.FindOrAdd(u"Drums");
        Chan(0).SetFilterNum(Drums);
        Chan(2).SetFilterNum(Drums);
        return Drums;
    }
};

TEST_F(ChanListTable, SoloKeepsOnlyTheChannelOrEnablesAllAgain)
{
    struct TCase {
        const char* Muted;  // channels muted before, by index
        int32_t Soloed;
        bool InGroup;
        const char* After;
    };
    // Each digit of Muted is a channel index, and After uses lower case for muted channels. In the
    // third case B is soloed within its group, so only D is muted and A and C are left alone.
    const TCase Cases[] = {
        {"", 1, false, "aBcd"},
        {"023", 1, false, "ABCD"}, // already the only enabled one: all play again
        {"", 1, true, "ABCd"},     // within Unsorted (B, D); the Drums stay as they are
        {"", 0, true, "ABcD"},
        {"2", 0, true, "ABCD"},    // A already alone in the Drums: they all play again
    };
    for (const TCase& Case : Cases) {
        // Each case starts from an empty rack. The list is cleared before the channels it points
        // to, and the group names go too, so that TwoGroups sets up the same groups again.
        Rack.ChanList.Clear();
        Rack.OwnedChannels.clear();
        Rack.FilterGroups.Names.clear();
        TwoGroups();
        for (const char* M = Case.Muted; *M; ++M)
            Chan(*M - '0').SetMuteButton(false);
        Chan(Case.Soloed).Solo(Case.InGroup);
        EXPECT_EQ(ChannelNames(), Case.After) << "muted " << Case.Muted << ", solo " << Case.Soloed;
        // The mute button shows the enabled state, so solo must change both together in every
        // channel, not just in the soloed one.
        for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
            EXPECT_EQ(Chan(I).MuteBtnDown, Chan(I).ChanEnabled);
    }
}

TEST_F(ChanListTable, ChannelKeysMuteSoloAndUnmuteByNumber)
{
    AddChannels(u"ABC");
    ToggleChannelMuteAt(Rack, 1);
    EXPECT_EQ(ChannelNames(), "AbC");
    SoloChannelAt(Rack, 2);
    EXPECT_EQ(ChannelNames(), "abC");
    // Index 7 names no channel in a rack of three. The call just has to return here, as
    // UnmuteAllChannels then enables every channel anyway.
    SoloChannelAt(Rack, 7);
    UnmuteAllChannels(Rack);
    EXPECT_EQ(ChannelNames(), "ABC");
}

TEST_F(ChanListTable, IsSoloCountsTheGroupOnlyWhenAsked)
{
    TwoGroups();
    Chan(1).SetMuteButton(false);
    Chan(3).SetMuteButton(false);
    // With B, C and D muted, A is the only enabled channel both in the rack and in the Drums, so
    // both questions are answered with yes.
    Chan(2).SetMuteButton(false);
    EXPECT_TRUE(Chan(0).IsSolo(false));
    EXPECT_TRUE(Chan(0).IsSolo(true));
    Chan(0).SetMuteButton(false);
    EXPECT_FALSE(Chan(0).IsSolo(false)) << "a muted channel is no solo";
}

TEST_F(ChanListTable, NewChannelGoesAfterTheShownGroupOrIntoUnsortedAtTheEnd)
{
    const int32_t Drums = TwoGroups();
    EXPECT_EQ(Rack.FilterGroups.Names, (std::vector<std::u16string>{u"Unsorted", u"Drums"}));
    Rack.ShownFilterGroup = Drums;
    // ShownFilterGroup is set directly here, so the filtered list has to be rebuilt by hand before
    // the insertion relies on it.
    Rack.RebuildFilteredChanList();
    // A and C are the Drums shown, so the new channel lands right after C at index 3 and takes
    // their group, while D moves to 4. Its event ID must follow the place: 3 << 16.
    InsertChannel(Rack, InsertAfterShownGroup, true).SetName(u"N");
    EXPECT_EQ(ChannelNames(), "ABCND");
    EXPECT_EQ(Chan(3).FilterNum, Drums);
    EXPECT_EQ(Chan(3).RECEventID, 3 << 16);
    EXPECT_TRUE(Called("RearrangeRack 3"));

    Rack.ShownFilterGroup = AllFilterGroups;
    Rack.RebuildFilteredChanList();
    InsertChannel(Rack, InsertAfterShownGroup, false).SetName(u"O");
    EXPECT_EQ(ChannelNames(), "ABCNDO");
    EXPECT_EQ(Chan(5).FilterNum, Rack.FilterGroups.IndexOf(UnsortedFilterGroup));
    EXPECT_FALSE(Chan(5).Zipped);
}

TEST_F(ChanListTable, FoldingDeselectsAndDeselectingEndsHeldNotes)
{
    AddChannels(u"AB");
    EXPECT_TRUE(Chan(0).Select(true));
    // Folding a selected channel also deselects it, and losing the selection is what ends its held
    // notes.
    Chan(0).Zip(true);
    EXPECT_TRUE(Chan(0).Zipped);
    EXPECT_EQ(ChannelNames(), "AB");
    EXPECT_TRUE(Called("AllNotesOff 0"));

    ListLinks.Calls.clear();
    // B was not selected, so nothing changes and no notes are ended.
    Chan(1).Select(false);
    EXPECT_FALSE(Called("AllNotesOff 1")) << "only a channel that stops being selected";
    Chan(1).SetFilterNum(Rack.FilterGroups.FindOrAdd(u"Bass"));
    // Group 0 is Unsorted and B has just moved to Bass, so it is not among the shown channels and
    // Select refuses it by returning false.
    Rack.ShownFilterGroup = 0;
    EXPECT_FALSE(Chan(1).Select(true)) << "a channel outside the shown group";
}

TEST_F(ChanListTable, SwitchToFilterShowsTheChannelsGroup)
{
    const int32_t Drums = TwoGroups();
    Chan(0).SwitchToFilter(true);
    EXPECT_EQ(Rack.ShownFilterGroup, AllFilterGroups) << "all groups shown stay shown";
    Rack.ShownFilterGroup = 0;
    // Now a single group is shown, so the filter moves to A's group and the filtered list is
    // rebuilt to hold A and C.
    Chan(0).SwitchToFilter(true);
    EXPECT_EQ(Rack.ShownFilterGroup, Drums);
    EXPECT_EQ(Rack.FilteredChanList.Count(), 2);
}

TEST_F(ChanListTable, DeletingHoldsTheMixerLockAroundTheRenumbering)
{
    AddChannels(u"ABC");
    ListLinks.Calls.clear();
    DeleteChannelAt(Rack, 1);
    // The queued messages and the play position are dealt with under the mixer lock, the redrawing
    // after its release. Browser updates are suspended around the locked part, so they do not run
    // while the channels are being renumbered.
    EXPECT_EQ(ListLinks.Calls, (std::vector<std::string>{"SuspendBrowserUpdates", "HandleQueuedVisualMessages locked",
                                                         "ResyncPlayPosition locked", "ResumeBrowserUpdates",
                                                         "RearrangeRack", "UpdatePRView"}));
    EXPECT_EQ(ChannelNames(), "AC");
    EXPECT_EQ(GUILayoutCounter, 1);
    EXPECT_EQ(Rack.OwnedChannels.size(), 2u);
    DeleteChannelAt(Rack, 5);
    EXPECT_EQ(ChannelNames(), "AC") << "an index past the list changes nothing";
}

TEST_F(ChanListTable, ClipKindsBecomeClipsAndFreeingEndsThem)
{
    AddChannels(u"AB");
    Chan(1).SetType(ChanType_AutoClip, false);
    EXPECT_TRUE(Chan(1).IsPLClip);
    Chan(1).SetType(ChanType_Sampler, false);
    EXPECT_FALSE(Chan(1).IsPLClip);
    Chan(0).SetType(ChanType_AudioClip, false);
    ListLinks.Calls.clear();
    // An audio clip channel has to end its clip state before it is freed, and that must happen
    // while the mixer lock is still held.
    DeleteChannelAt(Rack, 0);
    EXPECT_TRUE(Called("SetPLClip 0 off locked"));
}

TEST_F(ChanListTable, AnUndoneRecordingTakesTheChannelsOfItsFile)
{
    AddChannels(u"ABC");
    Chan(0).WAVSample->SampleFileName = u"/rec/take.wav";
    Chan(2).WAVSample->SampleFileName = u"/rec/take.wav";
    // Two channels use the file, and removing A moves C from index 2 to 1. A loop that deletes
    // while counting has to allow for that shift, or C could be passed over.
    DeleteChannelsUsingFile(Rack, u"/rec/take.wav");
    EXPECT_EQ(ChannelNames(), "B");
}

TEST_F(ChanListTable, LayerTakesTheOtherSelectedChannelsButNoLayer)
{
    AddChannels(u"LABM");
    Chan(0).SetType(ChanType_Layer, false);
    Chan(3).SetType(ChanType_Layer, false);
    for (int32_t I = 1; I < 4; ++I)
        Chan(I).Select(true);
    // L takes A and B in rack order. M was selected as well but is a layer itself, so it is not
    // taken, and it ends up unselected.
    Chan(0).LayerWithSelected();
    EXPECT_EQ(Chan(0).LayerList, (std::vector<TChannel*>{&Chan(1), &Chan(2)}));
    EXPECT_EQ(ChannelNames(), "L[A][B]M");
    EXPECT_TRUE(Called("ValidateChannels"));
}

TEST_F(ChanListTable, ALayerGivesItsChildrenBackSelectedUnfoldedAndShown)
{
    const int32_t Drums = TwoGroups();
    Chan(1).SetType(ChanType_Layer, false);
    Chan(1).LayerList = {&Chan(0), &Chan(3)};
    Chan(0).Zip(true);
    // With false the filter changes even though all groups were shown. Drums is now the shown
    // group, which hides D, a child in Unsorted.
    Chan(0).SwitchToFilter(false);
    Chan(2).Select(true);
    ListLinks.Calls.clear();
    // Showing all groups comes before selecting, since a channel outside the shown group refuses
    // selection. A is unfolded too, and C loses its selection because it is no child.
    Chan(1).SelectChildren();
    EXPECT_EQ(Rack.ShownFilterGroup, AllFilterGroups) << "D was hidden by the filter";
    EXPECT_FALSE(Chan(0).Zipped);
    EXPECT_TRUE(Chan(0).Selected);
    EXPECT_TRUE(Chan(3).Selected);
    EXPECT_FALSE(Chan(2).Selected);
    EXPECT_TRUE(Called("RearrangeRack"));

    Chan(2).SwitchToFilter(false);
    // The only child now is C, which belongs to the shown Drums, so there is no reason to widen
    // the filter.
    Chan(1).LayerList = {&Chan(2)};
    Chan(1).SelectChildren();
    EXPECT_EQ(Rack.ShownFilterGroup, Drums) << "no child hidden: the filter stays";
    EXPECT_TRUE(Chan(2).Selected);
    EXPECT_FALSE(Chan(0).Selected);
}

TEST_F(ChanListTable, SplitChildrenGivesConsecutiveNotesUpTo119)
{
    AddChannels(u"LABC");
    Chan(0).SetType(ChanType_Layer, false);
    Chan(0).WAVSample->MiddleNote = 118;
    Chan(0).LayerList = {&Chan(1), &Chan(2), &Chan(3)};
    Chan(0).SplitChildren();
    for (int32_t I = 1; I < 4; ++I) {
        // Counting starts at the layer's own middle note of 118: the children get 118, 119 and
        // again 119, because the note stops there. The lowest and highest key are both that note,
        // so a child answers to one key.
        const int32_t Note = std::min(117 + I, 119);
        EXPECT_EQ(Chan(I).WAVSample->MiddleNote, Note);
        EXPECT_EQ(Chan(I).LayerMinKey, Note);
        EXPECT_EQ(Chan(I).LayerMaxKey, Note);
    }
}

TEST_F(ChanListTable, OnlyPlayingKindsAreRoutedToTheMixer)
{
    AddChannels(u"ABC");
    // A layer and an automation clip are not routed to a mixer track; a channel left at the type
    // it was inserted with is.
    Chan(1).SetType(ChanType_Layer, false);
    Chan(2).SetType(ChanType_AutoClip, false);
    EXPECT_TRUE(Chan(0).IsRoutedToMixer());
    EXPECT_FALSE(Chan(1).IsRoutedToMixer());
    EXPECT_FALSE(Chan(2).IsRoutedToMixer());
}

TEST_F(ChanListTable, AnUnnamedTrackTakesTheChannelsLookAtTheDefaultBrightness)
{
    AddChannels(u"AB");
    Chan(0).SetName(u"Lead");
    Chan(0).IconIndex = 12;
    Chan(0).SetColor(0x3030C8);
    Chan(0).AutoFXTrack(Mixer, 5);
    EXPECT_EQ(Mixer.Track(5).Name, u"Lead");
    EXPECT_EQ(Mixer.Track(5).IconIndex, 12);
    float H, S, L, TrackH, TrackS, TrackL;
    ColorToHSL(uint32_t(Chan(0).Color), H, S, L);
    ColorToHSL(uint32_t(Mixer.Track(5).Color), TrackH, TrackS, TrackL);
    // The track takes the channel's hue, but its luminance is held near that of the default track
    // colour, within 12 steps. Equal colours are therefore not expected.
    EXPECT_NEAR(TrackH, H, 0.02);
    EXPECT_NEAR(int32_t(ColorLuminance(uint32_t(Mixer.Track(5).Color))), int32_t(ColorLuminance(DefaultFXTrackColor)), 12);

    Chan(1).AutoFXTrack(Mixer, 5);
    EXPECT_EQ(Mixer.Track(5).Name, u"Lead") << "a named track keeps its look";
}

TEST_F(ChanListTable, TargetTrackAndOldBassSynthSettings)
{
    AddChannels(u"A");
    Chan(0).SetTargetFXTrack(7);
    EXPECT_EQ(Chan(0).TargetFXTrack(), 7);
    Chan(0).TranslateKV720();
    EXPECT_EQ(Chan(0).Monophonic, 1);
    EXPECT_EQ(Chan(0).PortaTime, 1024);
    // The cut number must be non-zero and equal to the number it is cut by, which puts the channel
    // in a cut group with itself.
    EXPECT_NE(Chan(0).CutNum, 0);
    EXPECT_EQ(Chan(0).CutByNum, Chan(0).CutNum);
}

} // namespace
