/*
 * Exercises the link lists against a fake set of links, so that each expected result follows from
 * a few settable fields. Links are built with a control id, a target id and sometimes a formula,
 * then looked up, resolved, copied, deleted or applied. List 0 holds MIDI links and list 1
 * internal ones, and several tests put the same ids in both to show which list a call reads.
 * Lookups by control id need a sorted list, hence the Sort calls after adding.
 */
#include "engine/midi/RemoteControlLists.h"

#include "engine/midi/LinkFormulas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the program around the lists: it answers from its public fields and records what
// is written to targets. With the defaults no channel is selected and none of the targets used
// here counts as touched.
class TFakeLinks : public TRemoteControlLinks {
public:
    int32_t FirstSelectedChannel() override { return Selected; }
    int32_t CurrentFXTrack() override { return Track; }
    // Two distinct values, so a test can tell that 0x20005 was the target read and not another
    // one.
    double GetEventValue(int32_t ID) override { return ID == 0x20005 ? 0.25 : 0.75; }
    int32_t FindGenericMappingID(int32_t ControlID) override { return ControlID == 77 ? 0x1234 : NoLinkTarget; }
    void MappingsChanged() override { ++Changes; }
    bool IsTargetTouched(int32_t ID) override { return ID == Touched; }
    void SetTargetValue(int32_t ID, int32_t Value) override { Sets.push_back({ID, Value, 0}); }
    void SmoothTarget(int32_t ID, int32_t Value, int32_t Speed) override { Sets.push_back({ID, Value, Speed}); }
    // One write to a target. SetTargetValue records speed 0, so a direct write differs from a
    // smoothed one when whole vectors are compared.
    struct TSet {
        int32_t ID, Value, Speed;
        bool operator==(const TSet&) const = default;
    };
    std::vector<TSet> Sets;
    int32_t Touched = -1;
    int32_t Selected = -1;
    int32_t Track = 0;
    int Changes = 0;
};

// Dummy serves as a tag that tells apart links with equal control ids.
std::unique_ptr<TRemoteControl> Link(int32_t ControlID, int32_t EventID, int32_t Dummy = 0)
{
    auto L = NewRemoteControl(RC_MIDILink);
    L->ControlID = ControlID;
    L->EventID = EventID;
    L->Dummy = Dummy;
    return L;
}

constexpr int32_t OmniChannelItem = (OmniChannel << 16) + 3;
// The track sits in steps of 4194304 above 0x20000000; this id holds 127 there, since 0x20000000 +
// 127 * 4194304 is 0x3FC00000.
constexpr int32_t OmniTrackVolume = 0x3FC00000 + 0x1FC0;

} // namespace

TEST(RemoteControlLists, NewLinksStartPlain)
{
    auto L = NewRemoteControl(RC_InternalLink);
    EXPECT_EQ(L->MapFormulaEval, nullptr);
    // The OR is zero only if all three fields are zero.
    EXPECT_EQ(L->ControlID | L->Dummy | L->EventID, 0);
    EXPECT_EQ(L->Flags, RC_InternalLink);
    EXPECT_EQ(L->SmoothSpeed, 469);
    EXPECT_EQ(L->ListIndex(), 1);
}

TEST(RemoteControlLists, FindByControlIDGivesTheFirstOfItsLinks)
{
    TRemoteControlList List;
    EXPECT_EQ(List.FindByControlID(7), NoLinkTarget);
    // Dummy takes the count before each add, so the ids 9, 7, 5, 7 carry the tags 0, 1, 2, 3.
    // Sorted they are 5, 7, 7, 9 with the tags 2, 1, 3, 0.
    for (int32_t ID : {9, 7, 5, 7})
        List.Add(Link(ID, 0, List.Count()));
    List.Sort();
    std::vector<int32_t> Order;
    for (int32_t I = 0; I < List.Count(); ++I)
        Order.push_back(List[I].Dummy);
    EXPECT_EQ(Order, (std::vector<int32_t>{2, 1, 3, 0})) << "a stable sort keeps equal ids in their order";
    const struct {
        // The absent ids lie between two entries, below the first and above the last, which covers
        // each way a search in a sorted list can miss.
        int32_t ID, Index;
    } Cases[] = {{5, 0}, {7, 1}, {9, 3}, {8, NoLinkTarget}, {4, NoLinkTarget}, {10, NoLinkTarget}};
    for (const auto& C : Cases)
        EXPECT_EQ(List.FindByControlID(C.ID), C.Index) << C.ID;
}

TEST(RemoteControlLists, OmniTargetsFollowTheSelection)
{
    TFakeLinks Links;
    const auto Plain = Link(1, 0x20005), OmniChan = Link(1, OmniChannelItem), OmniTrack = Link(1, OmniTrackVolume);
    EXPECT_EQ(Plain->GetCurrentEventID(Links), 0x20005);
    EXPECT_EQ(OmniChan->GetCurrentEventID(Links), NoLinkTarget) << "no channel selected";
    Links.Selected = 6;
    Links.Track = 5;
    // The omni part is replaced by the selected channel and the item stays: channel 6, item 3
    // gives 0x60003.
    EXPECT_EQ(OmniChan->GetCurrentEventID(Links), 6 * 65536 + 3);
    EXPECT_EQ(OmniTrack->GetCurrentEventID(Links), 0x20000000 + 5 * 4194304 + 0x1FC0);
}

TEST(RemoteControlLists, FindLinkedEventIDSkipsLinksWithoutTarget)
{
    TFakeLinks Links;
    TRemoteControlLists Lists(Links);
    // Added before the plain link with the same control id, so it comes first after the sort and
    // is passed over only while it resolves to no target.
    Lists.Add(0, Link(10, OmniChannelItem));
    Lists.Add(0, Link(10, 0x20005));
    auto Formula = Link(11, 0x30001);
    Formula->MapFormulaEval = CompileLinkFormula(u"1-Input");
    Lists.Add(0, std::move(Formula));
    Lists.Add(0, Link(11, 0x20005));
    Lists.Add(1, Link(12, 0x20005));
    Lists.Sort();
    EXPECT_EQ(Lists.FindLinkedEventID(10, false), 0x20005);
    Links.Selected = 2;
    // With channel 2 selected the omni link has a target, and being first it now wins over
    // 0x20005.
    EXPECT_EQ(Lists.FindLinkedEventID(10, false), 2 * 65536 + 3);
    EXPECT_EQ(Lists.FindLinkedEventID(11, false), 0x30001);
    // With true the lookup passes over the link that has a formula and takes the next one of
    // control 11.
    EXPECT_EQ(Lists.FindLinkedEventID(11, true), 0x20005);
    EXPECT_EQ(Lists.FindLinkedEventID(12, false), NoLinkTarget) << "internal links are not controls";
    EXPECT_EQ(Lists.FindLinkedEventID(77, false), 0x1234) << "the generic mappings answer last";
    EXPECT_EQ(Lists.GetLinkedValue(11, true), 0.25);
    // Control 13 has neither a link nor a generic mapping, and the value is then -1, outside the 0
    // to 1 that the fake's values lie in.
    EXPECT_EQ(Lists.GetLinkedValue(13, true), -1);
}

TEST(RemoteControlLists, GetRemoteControlsComparesOmniTargetsInTheirOmniForm)
{
    TRemoteControlList List;
    List.Add(Link(1, 0x20005));
    List.Add(Link(2, OmniChannelItem));
    List.Add(Link(3, OmniTrackVolume));
    // The formula is set on the link inside the list, so the copy taken further down has one to
    // share.
    List[0].MapFormulaEval = CompileLinkFormula(u"Input*0.5");
    const struct {
        int32_t EventID;
        std::vector<int32_t> Controls;
    } Cases[] = {
        {0x20005, {1}},
        {9 * 65536 + 3, {2}},                      // any channel's item 3
        {0x20000000 + 4 * 4194304 + 0x1FC0, {3}},  // any track's volume
        {0x20000000 + 4 * 4194304 + 0x10, {}},     // a low mixer item has no omni form
        {0x30003, {2}},
        {0x7FFF0003, {}},
    };
    for (const auto& C : Cases) {
        TRemoteControlList Found;
        List.GetRemoteControls(C.EventID, Found, false);
        std::vector<int32_t> Controls;
        for (int32_t I = 0; I < Found.Count(); ++I)
            Controls.push_back(Found[I].ControlID);
        EXPECT_EQ(Controls, C.Controls) << std::hex << C.EventID;
    }
    TRemoteControlList Copies;
    // With true the matching links are also marked in the source list, while the loop above passed
    // false.
    List.GetRemoteControls(0x20005, Copies, true);
    EXPECT_EQ(List[0].Flags & RC_Marked, RC_Marked);
    EXPECT_EQ(List[1].Flags & RC_Marked, 0);
    ASSERT_EQ(Copies.Count(), 1);
    EXPECT_EQ(Copies[0].MapFormulaEval, List[0].MapFormulaEval);
    EXPECT_EQ(List[0].MapFormulaEval->RefCount, 1) << "the copy shares the formula";
    Copies.Clear();
    // RefCount counts the sharers beyond the first owner: 1 while the copy lives, 0 once only the
    // original holds the formula.
    EXPECT_EQ(List[0].MapFormulaEval->RefCount, 0);
}

TEST(RemoteControlLists, RangeDeletionDropsInternalLinksAndTellsTheScripts)
{
    TFakeLinks Links;
    TRemoteControlLists Lists(Links);
    for (int32_t ID : {0x8000, 0x8005, 0x9000})
        Lists.Add(1, Link(ID, 1));
    // Its id lies inside the deleted range, yet it must survive because it is in the MIDI list.
    Lists.Add(0, Link(0x8001, 1));
    Lists.SetRemovalOnPluginClose(false);
    Lists.DeleteRemoteControlsInRange(0x8000, 0x8FFF);
    EXPECT_EQ(Lists.List(1).Count(), 3) << "a loading project keeps its links";
    EXPECT_EQ(Links.Changes, 0);
    Lists.SetRemovalOnPluginClose(true);
    Lists.DeleteRemoteControlsInRange(0x8000, 0x8FFF);
    ASSERT_EQ(Lists.List(1).Count(), 1);
    EXPECT_EQ(Lists.List(1)[0].ControlID, 0x9000);
    EXPECT_EQ(Lists.List(0).Count(), 1);
    // Two links went, 0x8000 and 0x8005, but the change is announced once for the whole call.
    EXPECT_EQ(Links.Changes, 1);
}

TEST(RemoteControlLists, ControlIDsSplitBackIntoTheirParts)
{
    const struct {
        // The id is (Port + 1) * 4194304 + Channel * 65536 + Number, so port -1 adds nothing. Port
        // 510 gives 511 * 4194304, the highest port step that still fits a positive 32-bit id.
        int32_t Port, Channel, Number, ID;
    } Cases[] = {{-1, 0, 7, 7}, {0, 0, 7, 4194304 + 7}, {2, 15, 256 + 60, 3 * 4194304 + 15 * 65536 + 316},
                 {510, 3, 255, 511 * 4194304 + 3 * 65536 + 255}};
    for (const auto& C : Cases) {
        EXPECT_EQ(MakeControlID(C.Port, C.Channel, C.Number), C.ID);
        int32_t Port = 0, Channel = 0, Number = 0;
        SplitControlID(C.ID, Port, Channel, Number);
        EXPECT_EQ(Port, C.Port);
        EXPECT_EQ(Channel, C.Channel);
        EXPECT_EQ(Number, C.Number);
    }
    // A port far out of range wraps as the 32-bit id does, without overflowing on the way.
    EXPECT_EQ(MakeControlID(0x7FFFFFFF, 0, 1), 1);
}

TEST(RemoteControlLists, InternalLinksMapTheSourceValueToTheirTargets)
{
    TFakeLinks Links;
    TRemoteControlLists Lists(Links);
    // The source value passes through the formula before it is written: 40000 * 0.5 gives 20000.
    auto Halved = Link(0x40, 0x20005);
    Halved->MapFormulaEval = CompileLinkFormula(u"Input*0.5");
    Lists.Add(1, std::move(Halved));
    auto Smoothed = Link(0x40, 0x20006);
    Smoothed->Flags |= RC_Smoothing;
    Smoothed->SmoothSpeed = -200;
    Lists.Add(1, std::move(Smoothed));
    Lists.Add(1, Link(0x40, OmniChannelItem)); // no channel selected: skipped
    Lists.Add(1, Link(0x40, 0x20007));
    Lists.Add(1, Link(0x41, 0x20008));
    Lists.Add(0, Link(0x40, 0x20009)); // a MIDI link is no source's
    Lists.Sort();
    // A touched target is left alone, so the link to 0x20007 must not show up among the writes.
    Links.Touched = 0x20007;
    Lists.ApplyValueToLinks(0x40, 40000);
    // The writes come in the order the links were added, which the stable sort keeps for equal
    // control ids.
    EXPECT_EQ(Links.Sets, (std::vector<TFakeLinks::TSet>{{0x20005, 20000, 0}, {0x20006, 40000, -200}}));
    Links.Sets.clear();
    Lists.ApplyValueToLinks(0x42, 40000);
    EXPECT_TRUE(Links.Sets.empty());
}

TEST(RemoteControlLists, HasLinksLooksInBothLists)
{
    TFakeLinks Links;
    TRemoteControlLists Lists(Links);
    Lists.Add(0, Link(1, OmniChannelItem));
    Lists.Add(1, Link(2, 0x20005));
    // Channel 7, item 3 matches through the omni link in list 0; the next check is met by the
    // plain link in list 1.
    EXPECT_TRUE(Lists.HasLinks(7 * 65536 + 3));
    EXPECT_TRUE(Lists.HasLinks(0x20005));
    EXPECT_FALSE(Lists.HasLinks(0x20006));
    EXPECT_EQ(Lists.List(0)[0].Flags & RC_Marked, 0) << "asking marks nothing";
}
