/*
 * Drops a plugin state file on a mixer slot, a channel or a track and checks what
 * LoadPluginStateFile asks of the rack and mixer. TStateLinks stands in for both and logs its
 * requests as short strings in Calls, so one comparison covers the requests, their arguments and
 * their order. TStateRig wires that recorder to a rack and a sample engine. A table test runs
 * through the kinds, and a second test follows a drop on a named channel.
 */
#include "SampleLoadRig.h"
#include "engine/channels/PluginStateFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives three digits for 0 to 999, so 7 becomes 007. A negative value would yield characters below
// '0', hence the negated Mode and the replaced save track below.
std::u16string Num(int32_t V) { return std::u16string(1, char16_t(u'0' + V / 100)) +
                                       char16_t(u'0' + V / 10 % 10) + char16_t(u'0' + V % 10); }

class TStateLinks : public TRecordingSampleLinks {
public:
    explicit TStateLinks(TChannelRig& Rig) : FRig(Rig) {}
    int32_t ReadChannelState(TChannel& C, const std::u16string&, int32_t&) override
    {
        // No file is parsed here. Setting the type imitates the effect of a state file, which the
        // second test relies on.
        Calls.push_back(u"state");
        C.ChanType = ChanType_Generator;
        return ChannelStateRead;
    }
    void LoadTrackState(int32_t Track, const std::u16string&) override { Calls.push_back(u"track state " + Num(Track)); }
    int32_t FirstFreeSlot(int32_t) override { return FreeSlot; }
    void SetSlotPreset(int32_t Track, int32_t Slot, const std::u16string& File, int32_t Mode) override
    {
        // Modes arrive negative, so 002 in a log line means Mode -2. Dropping the folder keeps the
        // expected strings independent of where the saved state is written.
        Calls.push_back(u"preset " + Num(Track) + u" " + Num(Slot) + u" " + Num(-Mode) + u" " +
                        File.substr(File.find_last_of(u'/') + 1));
    }
    bool RoutedToMixer(TChannel&) override { return true; }
    void SetChannelTrack(TChannel&, int32_t Track) override { Calls.push_back(u"channel track " + Num(Track)); }
    void SelectOnlyChannel(TChannel&) override { Calls.push_back(u"select channel"); }
    void SelectMixerTrack(int32_t Track) override { Calls.push_back(u"select track " + Num(Track)); }
    void SaveTargetState(TChannel*, int32_t Track, int32_t, const std::u16string& File) override
    {
        // 999 marks a negative track, meaning that the state saved is a channel's and not a mixer
        // slot's.
        Calls.push_back(u"save " + Num(Track < 0 ? 999 : Track) + u" " + File.substr(File.find_last_of(u'/') + 1));
    }
    std::u16string SlotName(int32_t, int32_t) override { return u"My EQ"; }
    void SetSlotName(int32_t, int32_t, const std::u16string& Name) override { Calls.push_back(u"name " + Name); }
    void CloseSlotPlugin(int32_t, int32_t) override { Calls.push_back(u"close"); }
    TPublicChannel* AddChannel(int32_t) override
    {
        Calls.push_back(u"new channel");
        return &FRig.Add();
    }
    int32_t FreeSlot = -1;

private:
    TChannelRig& FRig;
};

struct TStateRig {
    // Members are built in this order and each later one takes references from those above, so the
    // order must stay.
    TVoiceRig Voices;
    TChannelRig& Rig = Voices.Rack;
    TStateLinks Links{Rig};
    TSampleWork Work{Voices.Engine, Rig.Rack, Links};
};

TEST(PluginStateFiles, EachKindGoesWhereItBelongs)
{
    struct TCase {
        int32_t Kind, SlotTrack, Track, FreeSlot;
        bool OnChannel;
        std::vector<std::u16string> Calls;
    };
    const std::u16string Saved = u"Plugin state.bst";
    // Kind 80 shows the longest path: the slot's state is saved, its plugin closed, x.bst loaded
    // with mode -1, the saved state put back with mode -3, and the old slot name restored last.
    const TCase Cases[] = {
        {64, 7, -1, -1, false, {u"track state 007", u"select track 007"}},
        {64, -1, -1, -1, true, {u"track state 012", u"select track 012"}},  // the channel's target track
        {48, -1, 3, 4, false, {u"preset 003 004 002 x.bst"}},
        {50, -1, 3, -1, false, {}},  // no free slot
        {49, -1, 104, -1, false, {}},  // not a generator's track
        {32, 5, -1, -1, false, {u"new channel", u"state", u"channel track 005", u"select channel", u"select track 005"}},
        {80, 9, -1, -1, false,
         {u"save 009 " + Saved, u"close", u"preset 009 000 001 x.bst", u"preset 009 000 003 " + Saved, u"name My EQ"}},
        {7, 9, 9, 1, true, {}},
    };
    for (const TCase& Case : Cases) {
        TStateRig R;
        R.Links.FreeSlot = Case.FreeSlot;
        TStateDropTarget Target;
        Target.SlotTrack = Case.SlotTrack;
        Target.Slot = 0;
        if (Case.OnChannel) {
            Target.Channel = &R.Rig.Add();
            Target.Channel->SetTargetFXTrack(12);
        }
        LoadPluginStateFile(R.Work, u"/states/x.bst", Case.Kind, Target, Case.Track);
        EXPECT_EQ(R.Links.Calls, Case.Calls) << Case.Kind;
        // The flag has to be down again even for the cases that make no calls.
        EXPECT_FALSE(R.Work.RestoringState);
    }
}

TEST(PluginStateFiles, PluginStateOverAChannelKeepsItsName)
{
    TStateRig R;
    TPublicChannel& C = R.Rig.Add();
    C.SetName(u"Lead");
    TStateDropTarget Target;
    Target.Channel = &C;
    LoadPluginStateFile(R.Work, u"/states/x.bst", StateKind_Plugin, Target, -1);
    EXPECT_EQ(C.ChanType, ChanType_Generator);  // the state files made it one again (fake)
    EXPECT_EQ(C.GetValidName(0), u"Lead");
    // The first read is the dropped file, the second the state saved just before it.
    EXPECT_EQ(R.Links.Calls, (std::vector<std::u16string>{u"save 999 Plugin state.bst", u"state", u"state"}));
}

} // namespace
